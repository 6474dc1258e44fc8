// The Get's editing as Clipper's Get edits: numbers typed against the
// decimal point, each picture function and template character, dates and
// logicals, the word moves, @S scrolling, and what each shows. The
// expected values and buffers were written by hand from an independent
// Clipper-compatible compiler's runs of the same keys (where that compiler
// departs from Clipper's documentation the case says so).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run_program.h"

namespace {

using test_support::lines_of;
using test_support::run_statements;

struct EditCase {
    const char* value;    // the variable's value, as an expression
    const char* picture;  // "" for none
    const char* keys;     // the keys typed, as an expression (CHR() for the others)
    const char* result;   // the variable afterwards, as the program shows it
    const char* buffer;   // the buffer and :pos before the last Enter ("" when the typing left the Get first)
};

// Each case: the keys typed, then Ctrl+Q (a SETKEY that notes the buffer
// and the cursor's place) and Enter; then the variable. The type of the
// value decides how it is shown: a number by LTRIM(STR()), a string in
// quotes, a date by DTOS, a logical as .T./.F.
std::string edit_program(const std::vector<EditCase>& cases)
{
    std::string p = "LOCAL v, s, GetList := {}\n"
                    "SETKEY(17, {|| s := GETACTIVE():buffer + '|' + LTRIM(STR(GETACTIVE():pos))})\n";
    for (const EditCase& c : cases) {
        p += "v := " + std::string(c.value) + "\ns := ''\n";
        p += "KEYBOARD " + std::string(c.keys) + " + CHR(17) + CHR(13)\n";
        p += std::string("@ 1, 1 GET v") + (*c.picture ? std::string(" PICTURE '") + c.picture + "'" : "") + "\n";
        p += "READ\nCLEAR TYPEAHEAD\nREADINSERT(.F.)\n? Shown(v) + ' ' + s\n";
    }
    p += "FUNCTION Shown(v)\n"
         "DO CASE\n"
         "CASE VALTYPE(v) == 'N'\nRETURN LTRIM(STR(v))\n"
         "CASE VALTYPE(v) == 'C'\nRETURN '\"' + v + '\"'\n"
         "CASE VALTYPE(v) == 'D'\nRETURN DTOS(v)\n"
         "ENDCASE\n"
         "RETURN IIF(v, '.T.', '.F.')\n";
    return p;
}

void expect_edits(const std::vector<EditCase>& cases)
{
    const auto r = run_statements(edit_program(cases));
    ASSERT_EQ(r.status, 0) << r.output();
    const auto lines = lines_of(r.out);
    ASSERT_EQ(lines.size(), cases.size()) << r.output();
    for (size_t i = 0; i < cases.size(); ++i) {
        const EditCase& c = cases[i];
        const std::string expected = std::string(c.result) + (*c.buffer ? std::string(" ") + c.buffer : "");
        EXPECT_EQ(lines[i], expected) << "value " << c.value << ", picture '" << c.picture << "', keys " << c.keys;
    }
}

TEST(GetEditing, NumbersAreTypedAgainstTheDecimalPoint)
{
    expect_edits({
        // The first key clears the field; '.' puts the digits before it
        // against the point; the value gets the template's decimals.
        {"12.34", "999.99", "'12.5'", "12.50", " 12.50|6"},
        {"12.34", "999.99", "'.5'", "0.50", "  0.50|6"},
        {"12.34", "999.99", "'-.5'", "-0.50", "  -.50|6"},
        // Typing on passes over the point.
        {"12.34", "999.99", "'1234'", "123.40", "123.4 |6"},
        {"12.34", "999.99", "'12' + CHR(8)", "1.00", "1  .  |2"},
        // A cursor key first keeps the number: the key overwrites.
        {"12.34", "999.99", "CHR(4) + '7'", "72.34", " 72.34|3"},
        // Del closes up the digits before the point only.
        {"12.34", "999.99", "CHR(7)", "12.34", "12 .34|1"},
        // Without a picture a number edits in its own width and decimals.
        {"12.34", "", "'5'", "5.00", "5         .  |2"},
        {"5", "", "'12'", "12", "12        |3"},
        {"5", "999", "'-4'", "-4", "-4 |3"},
        {"-5", "999", "''", "-5", " -5|1"},
        {"-5", "999", "CHR(7)", "-5", "-5 |1"},
        // @Z shows zero as blanks, but edits it.
        {"0", "@Z 999", "''", "0", "  0|1"},
        {"0", "@Z 999", "'7'", "7", "7  |2"},
        // @E: comma for the point; the point as the thousands' mark.
        {"1234.5", "@E 9,999.99", "'12,5'", "12.50", "   12,50|8"},
        {"1234.5", "9,999.99", "'12345'", "1234.50", "1 234.5 |8"},
        // @X and @C keep their DB and CR out of the editing.
        {"-7", "@X 99.9", "''", "-7", " 7.0 DB|1"},
        // (The compiler the cases come from reads this back with four
        // decimals from the DB's places; the template has one.)
        {"-7", "@X 99.9", "'3'", "3.0", "3 .    |2"},
        {"7", "@C 99.9", "''", "7", " 7.0 CR|1"},
        // @( and @) put a negative number in parentheses.
        {"-7", "@( 999", "''", "-7", "( 7)|1"},
        {"-7", "@) 999", "''", "-7", " (7)|1"},
        {"-7", "@( 999", "'4'", "4", "4   |2"},
        // @B shows a number from the left, but not while it is edited.
        {"12", "@B 999", "''", "12", " 12|1"},
        // $ and * fill the leading places until a key is typed.
        {"3", "$$$.99", "''", "3", "$$3.00|1"},
        {"3", "***.99", "'4'", "4.00", "4  .  |2"},
        {"12.5", "##.#", "'-3'", "-3.0", "-3. |4"},
    });
}

TEST(GetEditing, TemplateCharactersAndFunctionsOfStrings)
{
    expect_edits({
        // @A takes letters only, as the documentation gives it (the
        // compiler the other cases come from takes digits too).
        {"'abc   '", "@A", "'a1b2'", "\"abc   \"", "abc   |3"},
        {"'abc   '", "@!", "'xy'", "\"XYC   \"", "XYC   |3"},
        {"'abc   '", "AAA", "'1z'", "\"zbc   \"", "zbc|2"},
        {"'abc   '", "NN9", "'a?3'", "\"a3c   \"", "a3c|3"},
        {"'abc   '", "999", "'1a-'", "\"1bc   \"", "1bc|2"},
        // Typing into the last place leaves the Get: no buffer noted.
        {"'abc   '", "###", "'1 -'", "\"1 -   \"", ""},
        // A shorter template edits its places; the rest of the value stays.
        {"'abc   '", "!!XX", "'zzzz'", "\"ZZzz  \"", ""},
        // @K clears the field at the first key, unless a cursor key came.
        {"'abc   '", "@K", "'q'", "\"q     \"", "q     |2"},
        {"'abc   '", "@K", "CHR(4) + 'q'", "\"aqc   \"", "aqc   |3"},
        // @R's literals are passed over and kept out of the value.
        {"'5551234567'", "@R (999) 999-9999", "'12'", "\"1251234567\"", "(125) 123-4567|4"},
        {"'5551234567'", "@R (999) 999-9999", "CHR(6) + '9'", "\"5551234569\"", ""},
        {"'ab'", "YY", "'yn'", "\"YN\"", ""},
        // Ctrl+Right and Ctrl+Left go to the start of the next and of
        // this or the previous word; End after the last character.
        {"'hello world foo '", "", "CHR(2) + 'W'", "\"hello World foo \"", "hello World foo |8"},
        {"'hello world foo '", "", "CHR(6) + CHR(26) + 'F'", "\"hello world Foo \"", "hello world Foo |14"},
        {"'hello world foo '", "", "CHR(2) + CHR(2) + CHR(26) + 'W'", "\"hello World foo \"", "hello World foo |8"},
        {"'hello world foo '", "", "CHR(6) + '!'", "\"hello world foo!\"", ""},
        {"'hello world foo '", "@S5", "CHR(6)", "\"hello world foo \"", "hello world foo |16"},
        // Ctrl+T deletes the word right of the cursor.
        {"'abcdef'", "", "CHR(4) + CHR(20)", "\"a     \"", "a     |2"},
    });
}

TEST(GetEditing, LogicalsAndDates)
{
    expect_edits({
        {".T.", "", "'n'", ".F.", ""},
        {".T.", "Y", "'n'", ".F.", ""},
        {".T.", "Y", "'x'", ".T.", "Y|1"},
        {".F.", "L", "'t'", ".T.", ""},
        // A date takes digits in SET DATE's places; the year in the
        // century SET EPOCH gives.
        {"CTOD('12/31/26')", "", "'010203'", "19030102", ""},
        // @E: day before month.
        {"CTOD('12/31/26')", "@E", "'0203'", "19260302", "02/03/26|7"},
    });
}

// Ins (CHR(22)) inserts within the run of places up to the next literal;
// Backspace, Del, Ctrl+Backspace (CHR(127)), Ctrl+Y (CHR(25)).
TEST(GetEditing, InsertingAndDeleting)
{
    expect_edits({
        {"'5551234567'", "@R (999) 999-9999", "CHR(22) + '12' + CHR(22)", "\"1251234567\"", "(125) 123-4567|4"},
        {"'5551234567'", "@R (999) 999-9999", "CHR(4) + CHR(4) + CHR(4) + CHR(8) + CHR(8)", "\"5  1234567\"",
         "(5  ) 123-4567|3"},
        {"'5551234567'", "@R (999) 999-9999", "CHR(4) + CHR(4) + CHR(4) + CHR(7)", "\"55523 4567\"",
         "(555) 23 -4567|7"},
        {"'hello world foo '", "", "CHR(2) + CHR(127)", "\"world foo       \"", "world foo       |1"},
        {"'hello world foo '", "", "CHR(2) + CHR(2) + CHR(127)", "\"hello foo       \"", "hello foo       |7"},
        {"'hello world foo '", "", "CHR(2) + CHR(25)", "\"hello           \"", "hello           |7"},
        {"'hello world foo '", "", "CHR(22) + 'ab' + CHR(22)", "\"abhello world fo\"", "abhello world fo|3"},
        {"123.45", "999.99", "CHR(22) + '7' + CHR(22)", "7.00", "7  .  |2"},
        {"123.45", "999.99", "CHR(4) + CHR(22) + '7' + CHR(22)", "172.45", "172.45|3"},
        {"123.45", "999.99", "CHR(6) + CHR(8) + CHR(8)", "12.50", "12 .5 |3"},
        {"123.45", "999.99", "CHR(4) + CHR(25)", "1.00", "1  .  |2"},
        {"123.45", "@R 999.99", "'12'", "12.00", "12 .  |3"},
        {"5", "99", "'-'", "0", "- |2"},
        {"12.5", "99.9", "CHR(4) + CHR(4) + CHR(4) + '-'", "12", ""},
    });
}

// What the Gets show before, while and after they are edited.
TEST(GetEditing, WhatTheGetsShow)
{
    const auto r = run_statements(
        "LOCAL a := 0, b := 12, c := -7, d := 7, e := 'hello world foo ', f := CTOD('12/31/26'), g := .T., GetList := {}\n"
        "SET CENTURY ON\n"
        "@ 1, 0 GET a PICTURE '@Z 999'\n"
        "@ 2, 0 GET b PICTURE '@B 999'\n"
        "@ 3, 0 GET c PICTURE '@X 99.9'\n"
        "@ 4, 0 GET d PICTURE '@C 99.9'\n"
        "@ 5, 0 GET e PICTURE '@S5'\n"
        "@ 6, 0 GET f\n"
        "@ 7, 0 GET g PICTURE 'Y'\n"
        "SETKEY(17, {|| s += Screen(5, 0, 5) + '|' + LTRIM(STR(COL())) + ' '})\n"
        "PRIVATE s := ''\n"
        "KEYBOARD CHR(3)\n"
        "READ\n"
        "PRIVATE rows := {}\n"
        "FOR i := 1 TO 7\nAADD(rows, '[' + Screen(i, 0, 12) + ']')\nNEXT\n"
        "FOR i := 1 TO 7\n? rows[i]\nNEXT\n"
        "GetList := {}\n"
        "@ 5, 0 GET e PICTURE '@S5'\n"
        "KEYBOARD CHR(6) + CHR(17) + CHR(1) + CHR(2) + CHR(2) + CHR(17) + CHR(13)\n"
        "READ\n"
        "? '[' + s + ']'\n"
        "FUNCTION Screen(r, c, n)\n"
        "LOCAL t := SAVESCREEN(r, c, r, c + n - 1), k, o := ''\n"
        "FOR k := 1 TO LEN(t) STEP 2\no += SUBSTR(t, k, 1)\nNEXT\n"
        "RETURN o\n");
    ASSERT_EQ(r.status, 0) << r.output();
    const auto lines = lines_of(r.out);
    ASSERT_EQ(lines.size(), 8u) << r.output();
    EXPECT_EQ(lines[0], "[            ]");  // @Z: zero as blanks
    EXPECT_EQ(lines[1], "[12          ]");  // @B: from the left
    EXPECT_EQ(lines[2], "[ 7.0 DB     ]");
    EXPECT_EQ(lines[3], "[ 7.0 CR     ]");
    EXPECT_EQ(lines[4], "[hello       ]");  // @S5: five columns of sixteen
    EXPECT_EQ(lines[5], "[12/31/1926  ]");  // SET CENTURY's four-digit year
    EXPECT_EQ(lines[6], "[Y           ]");
    // While it is edited an @S Get scrolls to keep the cursor in view: End
    // shows the last columns with the cursor on the last, the third word's
    // start two columns from the right.
    EXPECT_EQ(lines[7], "[ foo |4 d foo|2 ]");
}

}  // namespace
