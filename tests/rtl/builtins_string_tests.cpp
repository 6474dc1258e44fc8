// The string built-ins, TRANSFORM with its pictures, and what they raise.
#include <cmath>

#include "builtin_cases.h"
#include "host/date.h"
#include "host/host_fixture.h"

namespace hosttest {
namespace {

using namespace dosgfx;
using StringBuiltins = HostTest;

TEST_F(StringBuiltins, CutAndPaste)
{
    const CallCase cases[] = {
        {"LEN", {S(std::string("a\0b", 3))}, I(3)},
        {"LEN", {A({nil, nil})}, I(2)},
        {"SUBSTR", {S("abcdef"), I(2), I(3)}, S("bcd")},
        {"SUBSTR", {S("abcdef"), I(4)}, S("def")},
        {"SUBSTR", {S("abcdef"), I(-2)}, S("ef")},  // from the end
        {"SUBSTR", {S("abcdef"), I(-9)}, S("abcdef")},
        {"SUBSTR", {S("abcdef"), I(0), I(2)}, S("ab")},
        {"SUBSTR", {S("abcdef"), I(7)}, S("")},
        {"SUBSTR", {S("abcdef"), I(2), I(-1)}, S("")},
        {"SUBSTR", {S("abcdef"), I(5), I(99)}, S("ef")},
        {"LEFT", {S("abcdef"), I(2)}, S("ab")},
        {"LEFT", {S("abc"), I(9)}, S("abc")},
        {"LEFT", {S("abc"), I(-1)}, S("")},
        {"RIGHT", {S("abcdef"), I(2)}, S("ef")},
        {"RIGHT", {S("abc"), I(9)}, S("abc")},
        {"RIGHT", {S("abc"), I(0)}, S("")},
        {"AT", {S("cd"), S("abcdcd")}, I(3)},
        {"AT", {S("x"), S("abc")}, I(0)},
        {"AT", {S(""), S("abc")}, I(0)},
        {"AT", {S("cd"), S("abcdcd"), I(4)}, I(5)},  // from a start
        {"AT", {S("cd"), S("abcdcd"), I(4), I(5)}, I(0)},  // up to an end
        {"RAT", {S("cd"), S("abcdcd")}, I(5)},
        {"RAT", {S("abcdcdx"), S("abcdcd")}, I(0)},
        {"RAT", {S(""), S("abc")}, I(0)},
        {"STRTRAN", {S("a-b-c-d"), S("-")}, S("abcd")},
        {"STRTRAN", {S("a-b-c-d"), S("-"), S("+/")}, S("a+/b+/c+/d")},
        {"STRTRAN", {S("a-b-c-d"), S("-"), S("+"), I(2)}, S("a-b+c+d")},
        {"STRTRAN", {S("a-b-c-d"), S("-"), S("+"), I(2), I(1)}, S("a-b+c-d")},
        {"STRTRAN", {S("aaa"), S("aa"), S("b")}, S("ba")},  // occurrences do not overlap
        {"STRTRAN", {S("abc"), S(""), S("x")}, S("abc")},
        {"STUFF", {S("abcdef"), I(2), I(3), S("XY")}, S("aXYef")},
        {"STUFF", {S("abc"), I(2), I(0), S("XY")}, S("aXYbc")},  // insert only
        {"STUFF", {S("abc"), I(9), I(2), S("XY")}, S("abcXY")},  // past the end: appended
        {"STUFF", {S("abc"), I(2), I(99), S("")}, S("a")},
        {"REPLICATE", {S("ab"), I(3)}, S("ababab")},
        {"REPLICATE", {S("ab"), I(-3)}, S("")},
        {"REPLICATE", {S(""), I(1000000000)}, S("")},
        {"SPACE", {I(3)}, S("   ")},
        {"SPACE", {N(2.9, 1)}, S("  ")},
        {"STRTOHEX", {S(std::string("\x00\x1F\xAB", 3))}, S("001FAB")},
    };
    expect_calls(host, cases);
}

TEST_F(StringBuiltins, CaseBlanksAndCharacters)
{
    const CallCase cases[] = {
        {"UPPER", {S("abc\xE9z1")}, S("ABC\xE9Z1")},  // ASCII letters only
        {"LOWER", {S("ABC\xC9")}, S("abc\xC9")},
        {"TRIM", {S("  a b \t  ")}, S("  a b \t")},  // trailing spaces only
        {"RTRIM", {S("   ")}, S("")},
        {"LTRIM", {S(" \t a b  ")}, S("a b  ")},  // leading spaces and tabs
        {"ALLTRIM", {S(" \t a b  ")}, S("a b")},
        {"ALLTRIM", {S("")}, S("")},
        {"CHR", {I(65)}, S("A")},
        {"CHR", {I(256 + 66)}, S("B")},
        {"CHR", {I(0)}, S(std::string(1, '\0'))},
        {"ASC", {S("\xE9x")}, I(0xE9)},
        {"ASC", {S("")}, I(0)},
        {"ISALPHA", {S("b1")}, L(true)},
        {"ISALPHA", {S("1b")}, L(false)},
        {"ISALPHA", {S("")}, L(false)},
        {"ISDIGIT", {S("7x")}, L(true)},
        {"ISDIGIT", {S(" 7")}, L(false)},
        {"ISUPPER", {S("Ab")}, L(true)},
        {"ISUPPER", {S("aB")}, L(false)},
        {"ISLOWER", {S("aB")}, L(true)},
        {"ISLOWER", {S("\xE9")}, L(false)},
    };
    expect_calls(host, cases);
}

TEST_F(StringBuiltins, Padding)
{
    const CallCase cases[] = {
        {"PADL", {S("ab"), I(5)}, S("   ab")},
        {"PADR", {S("ab"), I(5)}, S("ab   ")},
        {"PADC", {S("ab"), I(5)}, S(" ab  ")},  // the odd blank on the right
        {"PADC", {S("ab"), I(6), S("*-")}, S("**ab**")},  // the fill's first character
        {"PADL", {S("abcdef"), I(3)}, S("abc")},  // too long: the first characters
        {"PADR", {S("abcdef"), I(3)}, S("abc")},
        {"PADC", {S("abcdef"), I(0)}, S("")},
        {"PADL", {S("ab"), I(-4)}, S("")},
        {"PADL", {I(42), I(5)}, S("   42")},  // numbers as STR gives them, without its blanks
        {"PADR", {N(1.5, 2), I(6), S(".")}, S("1.50..")},
        {"PADL", {Value::date(2451545), I(10)}, S("  01/01/00")},
        {"PADR", {L(true), I(2)}, S("")},  // nothing to pad
        {"PADR", {nil, I(2)}, S("")},
        {"PADC", {A({}), I(2)}, S("")},
    };
    expect_calls(host, cases);
}

TEST_F(StringBuiltins, NumbersToTextAndBack)
{
    const CallCase cases[] = {
        {"STR", {I(42)}, S("        42")},
        {"STR", {I(-42)}, S("       -42")},
        {"STR", {N(3.14159, 5), I(5)}, S("    3")},  // a width alone: no decimals
        {"STR", {N(3.14159, 5), I(6), I(2)}, S("  3.14")},
        {"STR", {N(2.675, 3), I(6), I(2)}, S("  2.68")},  // half away from zero
        {"STR", {N(-2.5, 1), I(4), I(0)}, S("  -3")},
        {"STR", {I(123456), I(3)}, S("***")},  // too wide
        {"STR", {N(1.0 / 3.0, 2)}, S("         0.33")},  // its own width
        {"STR", {N(1.5, 1), I(8), I(3)}, S("   1.500")},
        {"STRZERO", {I(-5), I(4)}, S("-005")},
        {"STRZERO", {I(42), I(6)}, S("000042")},
        {"STRZERO", {N(3.5, 1), I(6), I(2)}, S("003.50")},
        {"STRZERO", {I(12345), I(3)}, S("***")},
        {"STRZERO", {I(7)}, S("0000000007")},
        // VAL's width is the text's length, less the point and decimals.
        {"VAL", {S("  12")}, W(12, 4)},
        {"VAL", {S("-2.50")}, W(-2.5, 2, 2)},
        {"VAL", {S("1.2.3")}, W(1.2, 1, 3)},  // decimals: every character after the first point
        {"VAL", {S(".5")}, W(0.5, 1, 1)},     // room for the zero
        {"VAL", {S("-.5")}, W(-0.5, 2, 1)},   // and for the sign
        {"VAL", {S("abc")}, W(0, 3)},
        {"VAL", {S("")}, I(0)},  // the width of its size
        {"VAL", {S("1e3")}, W(1, 3)},
        {"VAL", {S("+7x")}, W(7, 3)},
    };
    expect_calls(host, cases);
}

// STR of numbers with widths of their own and of their size, as the
// language this runtime follows shows them (each case checked there).
TEST_F(StringBuiltins, StrShowsWidthsDigitsAndStars)
{
    struct Case {
        std::vector<Value> args;
        const char* text;
    };
    const Case cases[] = {
        // VAL: the text's length (ten at most), less point and decimals.
        {{host.call("VAL", {S("12")})}, "12"},
        {{host.call("VAL", {S(" ")})}, "0"},
        {{host.call("VAL", {S("1.")})}, " 1"},
        {{host.call("VAL", {S("1..")})}, "1.0"},
        {{host.call("VAL", {S("-1.")})}, " -1"},
        {{host.call("VAL", {S("")})}, "         0"},
        {{host.call("VAL", {S(" 1.5 ")})}, " 1.50"},
        {{host.call("VAL", {S("12345678901234")})}, "      12345678901234"},  // past ten: by size
        {{host.call("VAL", {S(std::string(15, ' ') + "7")})}, "         7"},
        {{host.call("VAL", {S("1234567890.12345")})}, "1234567890.12345"},
        // Computed numbers: 10 columns, 20 above 9999999999 or below -999999999.
        {{I(999999999)}, " 999999999"},
        {{I(1000000000)}, "1000000000"},
        {{I(10000000000)}, "         10000000000"},
        {{I(-999999999)}, "-999999999"},
        {{I(-1000000000)}, "         -1000000000"},
        {{N(10000000005.0, 1)}, "         10000000005.0"},
        // Sixteen significant digits, then zeros; no unit added by rounding.
        {{I(1000000000000000), I(20)}, "    1000000000000000"},
        {{N(0.1 + 0.2, 1), I(20), I(18)}, "0.300000000000000000"},
        {{N(1.0 / 3.0, 2), I(25), I(20)}, "   0.33333333333333330000"},
        {{N(1.0 / 3.0, 2), I(40), I(30)}, "        0.333333333333333300000000000000"},
        {{N(std::pow(2.0, 60), 2)}, " 1152921504606847000.00"},
        {{N(123456789.123456789, 9), I(20), I(9)}, " 123456789.123456800"},
        {{N(8.995, 3), I(10), I(2)}, "      9.00"},
        {{N(1.005, 3), I(10), I(2)}, "      1.01"},
        {{N(-0.4, 1), I(5), I(0)}, "    0"},
        {{N(-0.001, 3), I(10), I(2)}, "      0.00"},
        // Widths of 0 or less are 10; decimals fit inside a given width.
        {{I(-5), I(0)}, "        -5"},
        {{I(5), I(-1)}, "         5"},
        {{N(1.25, 2), I(0), I(1)}, "       1.3"},
        {{N(1.25, 2), I(5), I(-1)}, "    1"},
        {{N(1.25, 2), I(5), I(9)}, "*****"},
        {{I(12), I(3), I(1)}, "***"},
        // Too wide: asterisks only, the point too.
        {{I(123), I(2)}, "**"},
        {{N(1234.5, 1), I(6), I(2)}, "******"},
        {{N(std::pow(10.0, 25), 2)}, "***********************"},
        {{N(NAN, 2)}, "*************"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(host.call("STR", c.args), S(c.text));
    }
    // A width or decimals that is given but not a number is an argument error.
    const ErrorCase errors[] = {
        {"STR", {N(1.25, 2), Value(), I(1)}, "argument error: argument 2 is not numeric"},
        {"STR", {I(5), S("3")}, "argument error: argument 2 is not numeric"},
        {"STR", {I(5), I(3), L(true)}, "argument error: argument 3 is not numeric"},
    };
    expect_errors(host, errors);
}

// A number keeps the width it was made with through INT and ABS (of a
// positive integer), and loses it in arithmetic and ROUND.
TEST_F(StringBuiltins, WidthsFollowTheirNumbers)
{
    auto str = [&](const Value& v) { return host.call("STR", {v}).as_string(); };
    Value twelve = host.call("VAL", {S("12")});
    EXPECT_EQ(str(host.call("INT", {host.call("VAL", {S("12.5")})})), "12");
    EXPECT_EQ(str(host.call("ABS", {twelve})), "12");
    EXPECT_EQ(str(host.call("ABS", {host.call("VAL", {S("-12")})})), "        12");
    EXPECT_EQ(str(host.call("INT", {W(12345678901.5, 11, 1)})), "12345678901");
    EXPECT_EQ(str(host.call("ROUND", {W(12345678901.5, 11, 1), I(0)})), "         12345678902");
    EXPECT_EQ(str(host.call("ABS", {N(-5.25, 2)})), "         5.25");
}

TEST_F(StringBuiltins, TransformPictures)
{
    struct Case {
        Value value;
        const char* picture;
        const char* text;
    };
    const Case cases[] = {
        // Numbers in templates.
        {I(42), "9999", "  42"},
        {I(-42), "9999", " -42"},
        {N(3.14159, 5), "99.99", " 3.14"},
        {N(2.675, 3), "9.99", "2.68"},
        {N(0.5, 1), "999.99", "  0.50"},
        {N(-0.5, 1), "99.99", "-0.50"},
        {N(-0.5, 1), "9.99", "*.**"},  // no room for the sign and the zero
        {N(-0.001, 3), "9.99", "0.00"},  // rounded to zero: no sign
        {I(12345), "999", "***"},  // does not fit
        {I(-123), "999", "***"},  // no room for the sign
        {I(1234567), "9,999,999", "1,234,567"},
        {I(1234), "9,999,999", "    1,234"},  // commas only between digits
        {I(-1234), "9,999,999", "   -1,234"},
        {N(1234.5, 1), "$$,$$$.99", "$1,234.50"},
        {I(42), "*****", "***42"},
        {N(7.5, 1), "###", "  8"},
        {I(5), "Total: 999 units", "Total:   5 units"},
        // Number functions.
        {I(0), "@Z 999", "   "},
        {I(42), "@B 9999", "42  "},
        {I(-42), "@( 9999", "( 42)"},  // the parenthesis takes a leading blank
        {I(-4242), "@( 9999", "(242)"},  // no blank to take: the parenthesis takes a digit's
        {I(42), "@( 9999", "  42"},
        {N(1234.5, 1), "@E 9,999.99", "1.234,50"},
        {I(5), "@C 99", " 5 CR"},
        {I(-5), "@X 99", " 5 DB"},  // DB instead of the sign
        {I(42), "", "        42"},  // no template: as the console shows it
        {N(2.5, 2), "@B", "2.50         "},
        {I(-5), "@(", "(        5)"},
        // Strings.
        {S("hello"), "@!", "HELLO"},
        {S("hello"), "!XX", "Hel"},
        {S("hello"), "@! XX", "HE"},
        {S("5551234"), "@R 999-9999", "555-1234"},
        {S("5551234"), "999-9999", "555-234"},  // without R the template's character takes a place
        {S("ab"), "@R XX-XX", "ab-  "},
        {S("abc"), "", "abc"},
        {S("x"), "AN", "x"},  // no padding without R
        // Logicals, dates, NIL.
        {L(true), "", "T"},
        {L(false), "Y", "N"},
        {L(true), "[L]", "["},  // without R only the first character counts
        {L(true), "@R [L]", "[T]"},
        {Value::date(2451545), "", "01/01/00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(console_text(c.value)) + " with \"" + c.picture + "\"");
        EXPECT_EQ(host.call("TRANSFORM", {c.value, S(c.picture)}), S(c.text));
    }
}

// Every function and template character for each kind of value, each case
// as the language this runtime follows shows it (checked there), except
// that @( on a number whose digits fill the field puts the parenthesis in
// the first digit's place, as that language's own runtime did.
TEST_F(StringBuiltins, TransformAsTheLanguageShowsIt)
{
    struct Case {
        Value value;
        const char* picture;
        const char* text;
    };
    const Value new_year_eve = Value::date(julian_day(1999, 12, 31));
    const Value empty_date = Value::date(0);
    const Case cases[] = {
        {N(1234.567, 3), "999.99", "***.**"},
        {I(99999), "9.999", "*.***"},
        {I(12345678), "999,999.99", "*******.**"},
        {I(-7), "@X 99.9", " 7.0 DB"},
        {I(7), "@C 99.9", " 7.0 CR"},
        {I(-7), "@C 99.9", "-7.0"},
        {I(7), "@X 99.9", " 7.0"},
        {N(1234.5, 1), "9,999.99", "1,234.50"},
        {N(234.5, 1), "9,999.99", "  234.50"},
        {N(-234.5, 1), "9,999.99", " -234.50"},
        {N(1234.5, 1), "$,$$$.99", "1,234.50"},
        {N(34.5, 1), "$,$$$.99", "$$$34.50"},
        {N(34.5, 1), "*,***.99", "***34.50"},
        {I(-5), "999", " -5"},
        {I(-5), "@( 999", "( 5)"},
        {I(-5), "@) 999", " (5)"},
        {I(5), "@( 999", "  5"},
        {I(-123), "@( 999", "(23)"},
        {I(-123), "@) 999", "(23)"},
        {I(0), "@Z 999", "   "},
        {I(0), "@Z 9.99", "    "},
        {I(5), "@B 999", "5  "},
        {I(-5), "@B 999.9", "-5.0 "},
        {N(1234.5, 1), "@E 9,999.99", "1.234,50"},
        {N(1234.5, 1), "@E", "      1234,5"},
        {N(1234.5, 1), "", "      1234.5"},
        {N(-1234.5, 1), "@B", "-1234.5     "},
        {I(0), "@Z", "          "},
        {I(5), "@R 9-9", " -5"},
        {I(12), "99/99", "  /12"},
        {I(12), "9a9", "1a2"},
        {N(-0.5, 1), "9.9", "*.*"},
        {N(-0.5, 1), "99.9", "-0.5"},
        {N(0.5, 1), ".99", ".50"},
        {N(0.5, 1), "9", "1"},
        {N(-0.4, 1), "9", "0"},
        {N(12.5, 1), "999", " 13"},
        {I(5), "@X", "         5"},
        {I(-5), "@X", "         5 DB"},
        {I(-5), "@C", "        -5"},
        {I(5), "@C", "         5 CR"},
        {I(-5), "@X 999", "  5 DB"},
        {I(-5), "@X( 999", "( 5) DB"},
        {I(5), "@S3 99999", "   "},
        {I(123), "@Z 999", "123"},
        {I(1234), "9999999999", "      1234"},
        {I(-1234), "#####", "-1234"},
        {I(12), "NNN", "NNN"},
        {I(12), "XXX9", "XXX*"},
        {N(1234.5678, 4), "99.99", "**.**"},
        {I(-1234), "999", "***"},
        {I(1234), "999", "***"},
        {N(0.5, 1), "@Z 9.9", "0.5"},
        {I(12345), "@E 99,999", "12.345"},
        {N(12345.5, 1), "@E 99,999.9", "12.345,5"},
        {I(-3), "@(Z 999", "( 3)"},
        {I(1000000), "9,999,999", "1,000,000"},
        {I(100), "9,999,999", "      100"},
        {I(-100), "9,999,999", "     -100"},
        {I(100), "$,$$$,$$$", "$$$$$$100"},
        {I(100), "*,***,***", "******100"},
        {I(5), "@D 999", "  /  / 5"},
        {I(5), "@! 999", "  5"},
        {I(5), "@K 999", "  5"},
        {S("Hall"), "ZQA9!", "ZQll"},
        {S("ab"), "XXXXX", "ab"},
        {S("abcdef"), "XXX", "abc"},
        {S("abc"), "@R X-X-X", "a-b-c"},
        {S("abc"), "X-X-X", "a-c"},
        {S("abc"), "@!", "ABC"},
        {S("abc"), "!!!", "ABC"},
        {S("abc"), "!X", "Ab"},
        {S("hello world"), "@S5", "hello"},
        {S("hello"), "@S3 XXXXX", "hel"},
        {S("hello"), "@R! XX-XX", "HE-LL"},
        {S("19991231"), "@D", "19/91/31"},
        {S("ab"), "@D", "ab"},
        {S("1a2b"), "9999", "1a2b"},
        {S("1a2b"), "####", "1a2b"},
        {S("1a2b"), "AAAA", "1a2b"},
        {S("1a2b"), "NNNN", "1a2b"},
        {S("1a2b"), "LLLL", "1a2b"},
        {S("tyn"), "YYY", "YYN"},
        {S("ab"), "@Z", "  "},
        {S(""), "@Z", ""},
        {S("  "), "@Z XX", "  "},
        {S("abc"), "@B", "abc"},
        {S("abc"), "@(X", "abc"},
        {S("abc"), "@E", "ab/"},
        {S("1234"), "@E 99.99", "12/4"},
        {S("ab"), "@R XXXX", "ab  "},
        {S("abc"), "@R 99", "ab"},
        {S("abc"), "", "abc"},
        {S("a$b"), "$$$", "$$$"},
        {S("abc"), "***", "***"},
        {S("abc"), "...", "..."},
        {S("abc"), ",,,", ",,,"},
        {S("abcd"), "@!R X-X", "A-B"},
        {S("abcd"), "@S2", "ab"},
        {S("abcd"), "@S0", "abcd"},
        {S("abcd"), "@S", "abcd"},
        {S("ab"), "@K XXX", "ab"},
        {S("abcde"), "X9X", "abc"},
        {S("a"), "@R X-X-X", "a- - "},
        {L(true), "", "T"},
        {L(false), "", "F"},
        {L(true), "Y", "Y"},
        {L(false), "Y", "N"},
        {L(true), "L", "T"},
        {L(true), "X", "X"},
        {L(true), "@R Y!", "Y!"},
        {L(true), "#", "T"},
        {L(true), "9", "9"},
        {L(true), "YY", "Y"},
        {L(true), "!", "!"},
        {L(true), "@Z", " "},
        {L(false), "@Z", " "},
        {L(true), "@R AYB", "AYB"},
        {L(true), "AYB", "A"},
        {L(false), "@R L", "F"},
        {L(true), "N", "N"},
        {new_year_eve, "", "12/31/99"},
        {new_year_eve, "@D", "12/31/99"},
        {new_year_eve, "@E", "31/12/99"},
        {empty_date, "@Z", "        "},
        {new_year_eve, "99/99/99", "12/31/99"},
        {new_year_eve, "@B", "12/31/99"},
        {new_year_eve, "XX", "12/31/99"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(console_text(c.value)) + " with \"" + c.picture + "\"");
        EXPECT_EQ(host.call("TRANSFORM", {c.value, S(c.picture)}), S(c.text));
    }
    // The settings a picture follows: the date format (D, E and dates) and
    // SET FIXED for a number without digits in its template.
    host.call("SET", {I(4), S("dd/mm/yyyy")});
    EXPECT_EQ(host.call("TRANSFORM", {new_year_eve, S("")}), S("31/12/1999"));
    EXPECT_EQ(host.call("TRANSFORM", {new_year_eve, S("@E")}), S("12/31/1999"));  // day and month change places
    EXPECT_EQ(host.call("TRANSFORM", {I(5), S("@D")}), S("  /  /   5"));
    EXPECT_EQ(host.call("TRANSFORM", {S("12345678"), S("@D")}), S("12/45/78"));
    host.call("SET", {I(2), L(true)});
    EXPECT_EQ(host.call("TRANSFORM", {I(5), S("")}), S("               5"));
    EXPECT_EQ(host.call("TRANSFORM", {N(1.5, 1), S("@B")}), S("1.50         "));
}

TEST_F(StringBuiltins, BadArgumentsAndHugeResults)
{
    const ErrorCase cases[] = {
        {"UPPER", {I(1)}, "argument error: argument 1 is not character"},
        {"AT", {S("a"), I(1)}, "argument error: argument 2 is not character"},
        {"TRANSFORM", {A({}), S("")}, "argument error: argument 1 is not"},
        {"TRANSFORM", {Value(), S("999")}, "argument error: argument 1 is not"},
        {"TRANSFORM", {I(1), I(9)}, "argument error: argument 2 is not character"},
        {"SPACE", {N(1e12, 0)}, "memory exhausted: "},
        {"PADR", {S("a"), N(3e9, 0)}, "memory exhausted: "},
        {"REPLICATE", {S("abcd"), I(5000000)}, "memory exhausted: "},
        {"STRTRAN", {S(std::string(4000, 'a')), S("a"), S(std::string(5000, 'b'))}, "memory exhausted: "},
        {"STRZERO", {I(1), N(1e10, 0)}, "memory exhausted: "},
    };
    expect_errors(host, cases);
}

}  // namespace
}  // namespace hosttest
