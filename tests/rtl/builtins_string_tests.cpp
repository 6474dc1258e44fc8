// The string built-ins, TRANSFORM with its pictures, and what they raise.
#include "builtin_cases.h"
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
        {"STR", {N(1.0 / 3.0, 2)}, S("         0.33")},  // the console's width
        {"STR", {N(1.5, 1), I(8), I(3)}, S("   1.500")},
        {"STRZERO", {I(-5), I(4)}, S("-005")},
        {"STRZERO", {I(42), I(6)}, S("000042")},
        {"STRZERO", {N(3.5, 1), I(6), I(2)}, S("003.50")},
        {"STRZERO", {I(12345), I(3)}, S("***")},
        {"STRZERO", {I(7)}, S("0000000007")},
        {"VAL", {S("  12")}, I(12)},
        {"VAL", {S("-2.50")}, N(-2.5, 2)},
        {"VAL", {S("1.2.3")}, N(1.2, 3)},  // decimals: every character after the first point
        {"VAL", {S(".5")}, N(0.5, 1)},
        {"VAL", {S("abc")}, I(0)},
        {"VAL", {S("")}, I(0)},
        {"VAL", {S("1e3")}, I(1)},
        {"VAL", {S("+7x")}, I(7)},
    };
    expect_calls(host, cases);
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
        {N(-0.5, 1), "9.99", "-.50"},  // the lone zero gives way to the sign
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
        {I(-4242), "@( 9999", "(4242)"},  // no blank to take: the parenthesis goes before
        {I(42), "@( 9999", "  42"},
        {N(1234.5, 1), "@E 9,999.99", "1.234,50"},
        {I(5), "@C 99", " 5 CR"},
        {I(-5), "@X 99", "-5 DB"},
        {I(42), "", "        42"},  // no template: as the console shows it
        {N(2.5, 2), "@B", "2.50         "},
        {I(-5), "@(", "(        5)"},
        // Strings.
        {S("hello"), "@!", "HELLO"},
        {S("hello"), "!XX", "Hel"},
        {S("hello"), "@! XX", "HE"},
        {S("5551234"), "@R 999-9999", "555-1234"},
        {S("5551234"), "999-9999", "555-234 "},  // without R the template's character takes a place
        {S("ab"), "@R XX-XX", "ab-  "},
        {S("abc"), "", "abc"},
        {S("x"), "AN", "x "},
        // Logicals, dates, NIL.
        {L(true), "", "T"},
        {L(false), "Y", "N"},
        {L(true), "[L]", "[T"},
        {Value::date(2451545), "", "01/01/00"},
        {nil, "999", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(console_text(c.value)) + " with \"" + c.picture + "\"");
        EXPECT_EQ(host.call("TRANSFORM", {c.value, S(c.picture)}), S(c.text));
    }
}

TEST_F(StringBuiltins, BadArgumentsAndHugeResults)
{
    const ErrorCase cases[] = {
        {"UPPER", {I(1)}, "argument error: argument 1 is not character"},
        {"AT", {S("a"), I(1)}, "argument error: argument 2 is not character"},
        {"PADL", {S("a")}, "argument error: argument 2 is not numeric"},
        {"STUFF", {S("a"), I(1), I(1)}, "argument error: argument 4 is not character"},
        {"TRANSFORM", {A({}), S("")}, "argument error: argument 1 is not"},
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
