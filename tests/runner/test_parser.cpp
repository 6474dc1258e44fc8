// The statement parser: what each construct parses to, and where each fault is
// reported.
#include <gtest/gtest.h>

#include <string>

#include "case_names.h"
#include "host/interpreter.h"

namespace dosgfx {
namespace {

// Script sources go through parse_program one table row at a time, and the outcome is compared
// with what the row expects. A source that parses is checked by its whole tree, written out by
// to_string; one that must fail is checked by the position and message of the ScriptError it
// throws. The fixtures hold no state, so a new case is just a new row. The tests at the end build
// inputs too long for a table, to show that huge expressions end in an exception.
struct ParseCase {
    const char* source;
    const char* tree;
};

// GoogleTest finds this overload through the namespace of ParseCase, so it must stay beside the
// type. Without it a failing case would be shown as the raw bytes of the struct.
void PrintTo(const ParseCase& c, std::ostream* os)
{
    testing_names::print_source(c.source, os);
}

class ParsesTo : public testing::TestWithParam<ParseCase> {};

TEST_P(ParsesTo, Tree)
{
    const ParseCase& c = GetParam();
    Program p;
    try {
        p = parse_program(c.source);
    } catch (const ScriptError& e) {
        // FAIL returns from the test, so the tree of an empty Program is never compared after a
        // fault.
        FAIL() << c.source << " -> " << e.format("-e");
    }
    EXPECT_EQ(to_string(p), c.tree) << c.source;
}

// In the trees "_" marks an argument left out: f(,) has two of them, f(1,) has one after the 1,
// and f() has no arguments. Names come out in upper case, and empty statements, as in ";;", leave
// nothing behind. A '*' opens a comment only at the start of a statement; in "? 2 * 3" it
// multiplies.
INSTANTIATE_TEST_SUITE_P(Statements, ParsesTo, testing::Values(
    ParseCase{"? 1 + 2", "(QOUT (+ 1 2))"},
    ParseCase{"?", "(QOUT)"},
    ParseCase{"? 1, 2", "(QOUT 1 2)"},
    ParseCase{"? 1, , 2", "(QOUT 1 _ 2)"},
    ParseCase{"?? \"a\"", "(QQOUT \"a\")"},
    ParseCase{"??", "(QQOUT)"},
    ParseCase{"x := 5", "(:= X 5)"},
    ParseCase{"Abc = 'q'", "(:= ABC \"q\")"},  // '=' at the start of a statement assigns
    ParseCase{"f()", "(F)"},
    ParseCase{"f(1, , 3)", "(F 1 _ 3)"},
    ParseCase{"f(,)", "(F _ _)"},
    ParseCase{"f(1,)", "(F 1 _)"},
    ParseCase{"f( , 2)", "(F _ 2)"},
    ParseCase{"vesaMode(257, 0)", "(VESAMODE 257 0)"},
    ParseCase{"f(g(h(1), 2), k())", "(F (G (H 1) 2) (K))"},
    ParseCase{"? 1\n? 2", "(QOUT 1)\n(QOUT 2)"},
    ParseCase{"? 1; ? 2;; ? 3", "(QOUT 1)\n(QOUT 2)\n(QOUT 3)"},
    ParseCase{"? \"a;b\"; ? 'c//d'", "(QOUT \"a;b\")\n(QOUT \"c//d\")"},
    ParseCase{"\n\n  \n? 1\r\n", "(QOUT 1)"},
    ParseCase{"? 1 // note\n? 2 && more ? 3", "(QOUT 1)\n(QOUT 2)"},
    ParseCase{"* a comment line\n  * indented too\n? 2 * 3", "(QOUT (* 2 3))"},
    ParseCase{"? \"// not && a comment\"", "(QOUT \"// not && a comment\")"},
    ParseCase{"\xEF\xBB\xBF? 1", "(QOUT 1)"},             // a byte-order mark in front
    ParseCase{"? 1\r\n\x1A\x01garbage", "(QOUT 1)"}),     // Ctrl-Z ends a DOS text file
    DOSGFX_CASE_NAMES(source));

// Number text is normalised only in part: 0x101 becomes 1 * 256 + 1 = 257 and .25 gains its zero,
// but 1.50 keeps both decimals. Quotes inside a string are printed unescaped, so 'a"b' shows as
// "a"b".
INSTANTIATE_TEST_SUITE_P(Literals, ParsesTo, testing::Values(
    ParseCase{"? 12, 1.5, .25, 0x101, 0XfF, 007", "(QOUT 12 1.5 0.25 257 255 7)"},
    ParseCase{"? 1.50", "(QOUT 1.50)"},
    ParseCase{"? \"a'b\", 'a\"b', \"\"", "(QOUT \"a'b\" \"a\"b\" \"\")"},
    ParseCase{"? .T., .f., .Y., .n., NIL, nil", "(QOUT .T. .F. .T. .F. NIL NIL)"},
    ParseCase{"? {}, {1, {2, 3}}, {1, , 2}, {,}", "(QOUT {} {1 {2 3}} {1 _ 2} {_ _})"},
    ParseCase{"? a[2], a[1][2], f()[1]", "(QOUT ([] A 2) ([] ([] A 1) 2) ([] (F) 1))"}),
    DOSGFX_CASE_NAMES(source));

// From loosest to tightest the rows fix .OR., .AND., .NOT., comparisons, sums, products and signs.
// Equal operators group to the left: 8 - 2 - 1 must mean 5, where grouping to the right would give
// 7. Inside an expression '=' compares, and both <> and # print as !=.
INSTANTIATE_TEST_SUITE_P(Precedence, ParsesTo, testing::Values(
    ParseCase{"? 1 + 2 * 3", "(QOUT (+ 1 (* 2 3)))"},
    ParseCase{"? (1 + 2) * 3", "(QOUT (* (+ 1 2) 3))"},
    ParseCase{"? 8 - 2 - 1", "(QOUT (- (- 8 2) 1))"},
    ParseCase{"? 8 / 2 / 2", "(QOUT (/ (/ 8 2) 2))"},
    ParseCase{"? -2 * -x", "(QOUT (* (neg 2) (neg X)))"},
    ParseCase{"? - - 1, +1", "(QOUT (neg (neg 1)) (pos 1))"},
    ParseCase{"? 1 + 2 < 4", "(QOUT (< (+ 1 2) 4))"},
    ParseCase{"? a == b, a = b, a != b, a <> b, a # b", "(QOUT (== A B) (= A B) (!= A B) (!= A B) (!= A B))"},
    ParseCase{"? a < b, a <= b, a > b, a >= b", "(QOUT (< A B) (<= A B) (> A B) (>= A B))"},
    ParseCase{"? a .OR. b .AND. c", "(QOUT (.OR. A (.AND. B C)))"},
    ParseCase{"? .NOT. a == b", "(QOUT (not (== A B)))"},
    ParseCase{"? !a .and. !b", "(QOUT (.AND. (not A) (not B)))"},
    ParseCase{"? .not. .not. a", "(QOUT (not (not A)))"},
    ParseCase{"? a.AND.b.OR.c", "(QOUT (.OR. (.AND. A B) C))"},
    ParseCase{"? 1 < 2 == .T.", "(QOUT (== (< 1 2) .T.))"}),
    DOSGFX_CASE_NAMES(source));

// A doubled quote is no escape in the host language: 'it''s' is two strings
// in a row, a fault.
TEST(Parser, AdjacentStringsAreAFault)
{
    EXPECT_THROW(parse_program("? 'it''s'"), ScriptError);
}

// Lines and columns count from 1.
struct ErrorCase {
    const char* source;
    int line;
    int column;
    const char* message;  // a part of the message
};

void PrintTo(const ErrorCase& c, std::ostream* os)
{
    testing_names::print_source(c.source, os);
}

class FailsAt : public testing::TestWithParam<ErrorCase> {};

TEST_P(FailsAt, PositionAndMessage)
{
    const ErrorCase& c = GetParam();
    try {
        Program p = parse_program(c.source);
        FAIL() << "parsed: " << c.source << " -> " << to_string(p);
    } catch (const ScriptError& e) {
        // The parentheses around SourcePos keep the macro from taking the comma inside the braces
        // as an argument separator.
        EXPECT_EQ(e.pos(), (SourcePos{c.line, c.column})) << c.source << " -> " << e.format("-e");
        EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.source << " -> " << e.what();
    }
}

// A fault at the end of input is placed one column past the last character: "? 1 +" has five, so
// column 6. Unterminated strings and malformed numbers are reported where they begin, not where
// the trouble shows. A tab counts as one column, which puts the ')' after "\t? " at column 4.
// Columns run on across ';' and restart at a new line.
INSTANTIATE_TEST_SUITE_P(Faults, FailsAt, testing::Values(
    ErrorCase{"? 1 +", 1, 6, "expected a value, found end of input"},
    ErrorCase{"? (1 + 2", 1, 9, "expected ')'"},
    ErrorCase{"? 1 + 2)", 1, 8, "')'"},
    ErrorCase{"f(1, 2", 1, 7, "expected ',' or ')'"},
    ErrorCase{"f(1 2)", 1, 5, "expected ',' or ')', found number 2"},
    ErrorCase{"? {1, 2", 1, 8, "expected ',' or '}'"},
    ErrorCase{"? a[1", 1, 6, "expected ']'"},
    ErrorCase{"? 1\n? \"abc", 2, 3, "unterminated string"},
    ErrorCase{"? 'abc\n'", 1, 3, "unterminated string"},
    ErrorCase{"? 1 @ 2", 1, 5, "unexpected '@'"},
    ErrorCase{"? 1 $", 1, 5, "unexpected '$'"},
    ErrorCase{"? \x01", 1, 3, "character 01h"},
    ErrorCase{"? .X.", 1, 3, "unknown operator .X."},
    ErrorCase{"? 1 . 2", 1, 5, "unexpected '.'"},
    ErrorCase{"? 0x", 1, 3, "0x needs hexadecimal digits"},
    ErrorCase{"? 0x1G", 1, 3, "malformed number"},
    ErrorCase{"? 12abc", 1, 3, "malformed number"},
    ErrorCase{"? 1.2.3", 1, 3, "malformed number"},
    ErrorCase{"? 0x10000000000000", 1, 3, "too large"},
    ErrorCase{"x", 1, 1, "expected a statement"},
    ErrorCase{"1 + 2", 1, 3, "expected a statement"},
    ErrorCase{"x :=", 1, 5, "expected a value after the assignment"},
    ErrorCase{":= 1", 1, 1, "expected a variable name"},
    ErrorCase{"f() := 1", 1, 5, "only a variable can be assigned"},
    ErrorCase{"f(1) g(2)", 1, 6, "unexpected name g after the statement"},
    ErrorCase{"? 1 ? 2", 1, 5, "expected ',' or the end of the statement"},
    ErrorCase{"  ? 1\n\n\t? )", 3, 4, "unexpected ')'"},
    ErrorCase{"? 1; ? (", 1, 9, "expected a value"},
    ErrorCase{"x := 1 2", 1, 8, "unexpected number 2"},
    ErrorCase{"? .NOT.", 1, 8, "expected a value"},
    ErrorCase{"? - ", 1, 5, "expected a value"}),
    DOSGFX_CASE_NAMES(source));

TEST(Parser, DeepNestingIsRefusedNotOverflowed)
{
    // A parser that recursed without a limit would exhaust the stack here and take down the whole
    // test program.
    std::string deep = "? " + std::string(100000, '(') + "1" + std::string(100000, ')');
    try {
        parse_program(deep);
        FAIL() << "parsed";
    } catch (const ScriptError& e) {
        EXPECT_NE(std::string(e.what()).find("nested too deeply"), std::string::npos);
        // The column depends on where the limit strikes, so only the line is checked.
        EXPECT_EQ(e.pos().line, 1);
    }
    // Signs, .NOT., calls and arrays each nest in their own way. These inputs are also incomplete,
    // so a ScriptError is due in any case; the point is that it arrives as an exception.
    for (const char* unit : {"-", ".NOT. ", "f(", "{"}) {
        std::string s = "? ";
        for (int i = 0; i < 50000; ++i)
            s += unit;
        EXPECT_THROW(parse_program(s), ScriptError) << unit;
    }
    // Nesting well inside the limit is fine.
    EXPECT_NO_THROW(parse_program("? " + std::string(50, '(') + "1" + std::string(50, ')')));
}

TEST(Parser, LongOperatorChainsAreRefusedNotOverflowed)
{
    // Each operator of a chain adds a level to the tree without any nesting;
    // running or freeing a tree of 100,000 levels ran the stack out.
    for (const char* op : {"+", "*", " .AND. ", " .OR. ", " == "}) {
        // Left grouping makes each operator wrap the tree built so far: 1+1+1 becomes (+ (+ 1 1)
        // 1), one level deeper per operator.
        std::string s = "? 1";
        for (int i = 0; i < 100000; ++i)
            s += std::string(op) + "1";
        try {
            parse_program(s);
            FAIL() << "parsed a chain of " << op;
        } catch (const ScriptError& e) {
            EXPECT_NE(std::string(e.what()).find("expression too long"), std::string::npos) << e.what();
        }
    }
    // Subscripts deepen the tree in the same way, since a[1][1] wraps a[1].
    std::string subscripts = "? a";
    for (int i = 0; i < 100000; ++i)
        subscripts += "[1]";
    EXPECT_THROW(parse_program(subscripts), ScriptError);
    // A long but reasonable sum is fine.
    std::string sum = "? 1";
    for (int i = 0; i < 500; ++i)
        sum += "+1";
    EXPECT_NO_THROW(parse_program(sum));
}

TEST(Parser, ErrorFormatNamesFileLineAndColumn)
{
    try {
        parse_program("? 1\n? 2 +");
        FAIL();
    } catch (const ScriptError& e) {
        // The error carries no file name; the caller passes one to format. The second line, "? 2
        // +", has five characters, hence 2:6.
        EXPECT_EQ(e.format("prog.prg"), "prog.prg:2:6: expected a value, found end of input");
        EXPECT_EQ(e.format("-e"), "-e:2:6: expected a value, found end of input");
    }
}

}  // namespace
}  // namespace dosgfx
