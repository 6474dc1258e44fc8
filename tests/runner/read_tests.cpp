// GET and READ as a program uses them, with scripted keys: what each
// reader key does to the variables, VALID, WHEN and RANGE, SET CONFIRM,
// pictures with literals, and the screen the Gets leave.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run_program.h"

namespace {

using test_support::lines_of;
using test_support::run_statements;

// Three Gets, a READ, then the variables and UPDATED() on one line.
const std::string three_gets =
    "LOCAL c := 'abc   ', n := 30, d := 'xy'\n"
    "@ 2, 2 GET c PICTURE '@!'\n"
    "@ 3, 2 GET n PICTURE '999'\n"
    "@ 4, 2 GET d\n"
    "READ\n"
    "? '[' + c + ']', LTRIM(STR(n)), '[' + d + ']', UPDATED()\n";

TEST(Read, TheReadersKeysEditTheVariables)
{
    struct Case {
        const char* what;
        std::string program;
        const char* keys;
        const char* shown;
    };
    const Case cases[] = {
        {"Enter through, nothing typed", three_gets, "Enter,Enter,Enter", "[abc   ] 30 [xy] .F."},
        {"typing overwrites, @! makes capitals", three_gets, "\"zz\",Enter,Enter,Enter", "[ZZC   ] 30 [xy] .T."},
        {"a number starts afresh at the first key", three_gets, "Enter,\"7\",Enter,Enter", "[abc   ] 7 [xy] .T."},
        {"Esc leaves the variable as it was", three_gets, "\"zz\",Esc", "[abc   ] 30 [xy] .F."},
        {"PgDn ends the READ keeping what was typed", three_gets, "\"q\",PgDn", "[QBC   ] 30 [xy] .T."},
        {"Up goes back to the Get before", three_gets, "Enter,Up,\"k\",Enter,Enter,Enter", "[KBC   ] 30 [xy] .T."},
        {"Ins inserts", three_gets, "Right,Ins,\"-\",Enter,Enter,Enter", "[A-BC  ] 30 [xy] .T."},
        {"Del and Backspace", three_gets, "Del,Right,Backspace,Enter,Enter,Enter", "[C     ] 30 [xy] .T."},
        {"Ctrl+Y clears to the end", three_gets, "Right,Ctrl+Y,Enter,Enter,Enter", "[A     ] 30 [xy] .T."},
        {"typing past the end goes on to the next Get", three_gets, "Enter,Enter,\"uvw\",Enter", "[abc   ] 30 [uv] .T."},
        {"Enter at the last Get ends the READ", three_gets, "Down,Down,Enter", "[abc   ] 30 [xy] .F."},
    };
    for (const Case& c : cases) {
        const auto r = run_statements(c.program, {"--keys", c.keys});
        ASSERT_EQ(r.status, 0) << c.what << "\n" << r.output();
        const auto lines = lines_of(r.out);
        ASSERT_FALSE(lines.empty()) << c.what;
        EXPECT_EQ(lines.back(), c.shown) << c.what;
    }
}

TEST(Read, ValidWhenRangeAndConfirm)
{
    struct Case {
        const char* what;
        std::string program;
        const char* keys;
        const char* shown;
    };
    const Case cases[] = {
        {"VALID keeps the Get until it is true",
         "LOCAL a := 'x', b := 'y'\n@ 1, 1 GET a VALID a != 'x'\n@ 2, 1 GET b\nREAD\n? a, b",
         "Enter,\"q\",\"r\"", "q r"},
        {"WHEN .F. passes the Get by", "LOCAL a := 'x', b := 'y'\n@ 1, 1 GET a WHEN .F.\n@ 2, 1 GET b\nREAD\n? a, b",
         "\"r\",Enter", "x r"},
        {"RANGE refuses a number outside it",
         "LOCAL n := 50\n@ 1, 1 GET n PICTURE '99' RANGE 10, 60\nREAD\n? n", "\"5\",Enter,\"20\"", "20"},
        // More typing at the end overwrites the last place, as Clipper's
        // Get does.
        {"SET CONFIRM ON stays at the end",
         "LOCAL a := 'ab', b := 'cd'\nSET CONFIRM ON\n@ 1, 1 GET a\n@ 2, 1 GET b\nREAD\n? a, b",
         "\"xyz\",Enter,\"q\",Enter", "xz qd"},
        {"@R keeps the template's literals out of the value",
         "LOCAL t := '123456'\n@ 1, 1 GET t PICTURE '@R 999-999'\nREAD\n? t", "\"98\",Enter", "983456"},
        {"@ SAY GET puts the Get after the text",
         "LOCAL a := 'ab'\n@ 1, 1 SAY 'Name' GET a\nREAD\n? SUBSTR(SAVESCREEN(1, 6, 1, 7), 1, 1) + SUBSTR(SAVESCREEN(1, 6, 1, 7), 3, 1)",
         "Enter", "ab"},
        {"READ SAVE keeps the list", "LOCAL a := 'ab'\n@ 1, 1 GET a\nREAD SAVE\n? LEN(GetList)\nCLEAR GETS\n? LEN(GetList)",
         "Enter", "0"},
    };
    for (const Case& c : cases) {
        const auto r = run_statements(c.program, {"--keys", c.keys});
        ASSERT_EQ(r.status, 0) << c.what << "\n" << r.output();
        const auto lines = lines_of(r.out);
        ASSERT_FALSE(lines.empty()) << c.what;
        EXPECT_EQ(lines.back(), c.shown) << c.what;
    }
}

TEST(Read, GetObjectsAnswerTheirMessages)
{
    const auto r = run_statements(
        "LOCAL x := 12, o := GETNEW(3, 4, {|v| IIF(PCOUNT() == 0, x, x := v)}, 'x', '999')\n"
        "? o:ClassName, o:row, o:col, o:name, o:picture, o:type, VALTYPE(o:buffer)\n"
        "o:setFocus()\n?? ' [' + o:buffer + ']'\no:killFocus()\n"
        "o:varPut(77)\n? x, o:varGet()\n"
        "o:cargo := 'mine'\n? o:cargo\n"
        "? o:nosuch");
    EXPECT_EQ(r.status, 1);
    const auto lines = lines_of(r.out);
    ASSERT_EQ(lines.size(), 3u) << r.output();
    EXPECT_EQ(lines[0], "GET          3          4 x 999 N U [ 12]");
    EXPECT_EQ(lines[1], "77         77");
    EXPECT_EQ(lines[2], "mine");
    EXPECT_NE(r.err.find("Error BASE/1004  No exported method: NOSUCH"), std::string::npos) << r.err;
}

}  // namespace
