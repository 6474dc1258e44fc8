// Faults of programs, each with the place, the kind, the operator or
// function, and the chain of calls that led there; and faults found before
// the program starts (syntax, unknown functions).
#include <gtest/gtest.h>

#include "runner/case_names.h"
#include "lang_fixture.h"

namespace dosgfx {
namespace {

// Each case feeds a short program to run_on_host and compares the whole error text and the whole
// console output with what the row expects, so a changed word, column or call line fails it. Both
// suites share one test body and differ only in their rows: the first holds faults of running
// code, the second mostly errors that stop a program from loading. Nothing is shared between
// cases, since each run builds its own machine, host and program. A row is usually checked by
// counting columns in its source, starting at 1.
struct ErrorCase {
    // run_on_host names this text t.prg, which is why the expected errors start with that name and
    // why code outside any PROCEDURE shows up as T in the call chain.
    const char* source;
    // Compared as a whole, line breaks included: the innermost call comes first, each further line
    // is indented by two spaces, and no line break follows the last one.
    const char* error;  // as `dosgfx run` prints it
    // Left out, it still checks something: the program must print nothing before it fails.
    const char* out = "";
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ErrorCase. Without it a failing case would be shown as the raw bytes of the struct, which are
// pointers and not the program's text.
void PrintTo(const ErrorCase& c, std::ostream* os)
{
    testing_names::print_source(c.source, os);
}

class Faults : public testing::TestWithParam<ErrorCase> {};

// The error is caught while the host still exists and the console is flushed afterwards, so lines
// printed before a fault reach r.out and can be checked beside the error.
TEST_P(Faults, PlaceKindAndCalls)
{
    const ErrorCase& c = GetParam();
    testing_lang::RunResult r = testing_lang::run_on_host(c.source);
    // Both checks are EXPECT, so a wrong error does not hide wrong output. The left side is a
    // std::string, so the text is compared and not the pointers.
    EXPECT_EQ(r.error, c.error) << c.source;
    EXPECT_EQ(r.out, c.out) << c.source;
}

INSTANTIATE_TEST_SUITE_P(WhileRunning, Faults, testing::Values(
    ErrorCase{"? 1 + \"a\"", "t.prg:1:5: type mismatch: numeric + character\n  called from T line 1\nError BASE/1081  Argument error: +"},
    ErrorCase{"x := 'a' * 2", "t.prg:1:10: type mismatch: character * numeric\n  called from T line 1\nError BASE/1083  Argument error: *"},
    ErrorCase{"? {1} + {2}", "t.prg:1:7: type mismatch: array + array\n  called from T line 1\nError BASE/1081  Argument error: +"},
    ErrorCase{"? -'a'", "t.prg:1:3: type mismatch: - character\n  called from T line 1\nError BASE/1080  Argument error: -"},
    ErrorCase{"? 2 ** 'a'", "t.prg:1:5: type mismatch: numeric ** character\n  called from T line 1\nError BASE/1088  Argument error: ^"},
    ErrorCase{"? 1 != 'a'", "t.prg:1:5: type mismatch: numeric != character\n  called from T line 1\nError BASE/1072  Argument error: <>"},
    ErrorCase{"? .NOT. 1", "t.prg:1:3: type mismatch: .NOT. numeric\n  called from T line 1\nError BASE/1077  Argument error: .NOT."},
    ErrorCase{"? 1 .AND. .T.", "t.prg:1:5: type mismatch: .AND. needs logical values, not numeric\n  called from T line 1\nError BASE/1078  Argument error: .AND."},
    ErrorCase{"? 'x' .OR. .T.", "t.prg:1:7: type mismatch: .OR. needs logical values, not character\n  called from T line 1\nError BASE/1079  Argument error: .OR."},
    ErrorCase{"? 1 < 'a'", "t.prg:1:5: type mismatch: numeric < character\n  called from T line 1\nError BASE/1073  Argument error: <"},
    ErrorCase{"? NIL < 1", "t.prg:1:7: type mismatch: NIL < numeric\n  called from T line 1\nError BASE/1073  Argument error: <"},
    ErrorCase{"? {1} = {1}", "t.prg:1:7: type mismatch: array = array\n  called from T line 1\nError BASE/1071  Argument error: ="},
    ErrorCase{"IF 1\nENDIF", "t.prg:1:4: type mismatch: a condition is numeric, not logical\n  called from T line 1\nError BASE/1066  Argument error: conditional"},
    // FOR compares its variable with the limit: that comparison's error.
    ErrorCase{"FOR i := 'a' TO 3\nNEXT", "t.prg:1:1: type mismatch: character > numeric\n  called from T line 1\nError BASE/1075  Argument error: >"},
    ErrorCase{"FOR i := 1 TO 3 STEP 'c'\nNEXT", "t.prg:1:1: type mismatch: character < numeric\n  called from T line 1\nError BASE/1073  Argument error: <"},
    ErrorCase{"? 'A' == 1", "t.prg:1:7: type mismatch: character == numeric\n  called from T line 1\nError BASE/1070  Argument error: =="},
    ErrorCase{"? 1\n  ? nope", "t.prg:2:5: undefined variable NOPE\n  called from T line 2\nError BASE/1003  Variable does not exist: NOPE", "         1\n"},
    ErrorCase{"a := {1}\n? a[2]", "t.prg:2:4: bound error: array index 2 out of range 1..1\n  called from T line 2\nError BASE/1132  Bound error: array access"},
    ErrorCase{"a := {1}\n? a[0]", "t.prg:2:4: bound error: array index 0 out of range 1..1\n  called from T line 2\nError BASE/1132  Bound error: array access"},
    ErrorCase{"a := {1}\na[-1] := 2", "t.prg:2:2: bound error: array index -1 out of range 1..1\n  called from T line 2\nError BASE/1133  Bound error: array assign"},
    ErrorCase{"a := {1}\n? a[LOG(0) * -1]", "t.prg:2:4: bound error: array index is not a finite number\n  called from T line 2\nError BASE/1132  Bound error: array access"},
    ErrorCase{"a := 5\n? a[1]", "t.prg:2:4: type mismatch: subscript of a numeric value\n  called from T line 2\nError BASE/1068  Argument error: array access"},
    ErrorCase{"a := {1}\n? a['1']", "t.prg:2:4: type mismatch: array index is character, not numeric\n  called from T line 2\nError BASE/1068  Argument error: array access"},
    ErrorCase{"? EVAL(5)", "t.prg:1:3: argument error: EVAL: argument 1 is not a block\n  called from T line 1\nError BASE/1004  No exported method: EVAL"},
    // A host function's error names the function once.
    ErrorCase{"? UPPER(1)", "t.prg:1:3: UPPER: argument error: argument 1 is not character\n  called from T line 1\nError BASE/1102  Argument error: UPPER"},
    // STRZERO is made of STR, whose error it raises.
    ErrorCase{"? STRZERO('a')", "t.prg:1:3: STRZERO: argument error: argument 1 is not numeric\n  called from T line 1\nError BASE/1099  Argument error: STR"},
    ErrorCase{"? LEN(5)", "t.prg:1:3: LEN: argument error: argument 1 is not character or an array\n  called from T line 1\nError BASE/1111  Argument error: LEN"},
    ErrorCase{"PROCEDURE Main\n   Show(3)\nRETURN\n\nPROCEDURE Show(n)\n   ? n + 'x'\nRETURN",
              "t.prg:6:8: type mismatch: numeric + character\n  called from SHOW line 6\n  called from MAIN line 2\nError BASE/1081  Argument error: +"},
    ErrorCase{"PROCEDURE Main\n   EVAL({|x| x[2]}, {})\nRETURN",
              "t.prg:2:15: bound error: array index 2 out of range 1..0\n  called from a block in MAIN line 2\n  called from MAIN line 2\nError BASE/1132  Bound error: array access"},
    // A fault inside a block that host code (ASORT) runs.
    ErrorCase{"PROCEDURE Main\n   ASORT({2, 1}, , , {|a, b| a[1] < b})\nRETURN",
              "t.prg:2:31: type mismatch: subscript of a numeric value\n  called from a block in MAIN line 2\n  called from MAIN line 2\nError BASE/1068  Argument error: array access"},
    ErrorCase{"FUNCTION Main\nRETURN Main()",
              "t.prg:2:8: stack overflow: calls nested more than 10000 deep (MAIN)\n  called from MAIN line 2 (and 9999 more times)"},
    ErrorCase{"BREAK 1", "t.prg:1:1: BREAK outside any BEGIN SEQUENCE\n  called from T line 1"}),
    DOSGFX_CASE_NAMES(source));

INSTANTIATE_TEST_SUITE_P(BeforeRunning, Faults, testing::Values(
    ErrorCase{"? 1 +", "t.prg:1:6: syntax error: expected a value, found end of the statement"},
    ErrorCase{"? 'abc", "t.prg:1:3: syntax error: unterminated string"},
    ErrorCase{"? 1\n? F(Missing(2)) + Other()",
              "t.prg:2:3: unknown function F\nt.prg:2:5: unknown function MISSING\nt.prg:2:19: unknown function OTHER"},
    ErrorCase{"IF .T.\n? 1", "t.prg:1:1: syntax error: this IF has no ENDIF"},
    ErrorCase{"DO WHILE .T.\nEND\nENDDO", "t.prg:3:1: syntax error: ENDDO without its opening statement"},
    ErrorCase{"EXIT", "t.prg:1:1: syntax error: EXIT outside a loop"},
    ErrorCase{"x", "t.prg:1:1: syntax error: expected a statement"},
    ErrorCase{"f() := 1", "t.prg:1:5: syntax error: only a variable can be assigned"},
    ErrorCase{"? a.b", "t.prg:1:4: syntax error: expected ',' or the end of the statement, found '.'"},
    ErrorCase{"? .X.", "t.prg:1:3: syntax error: unexpected '.'"},
    ErrorCase{"? 12abc", "t.prg:1:3: syntax error: malformed number"},
    ErrorCase{"? 0x", "t.prg:1:3: syntax error: 0x needs hexadecimal digits"},
    ErrorCase{"? &1", "t.prg:1:4: syntax error: expected a name or '(' after &, found number 1"},
    ErrorCase{"#include \"nothere.ch\"", "t.prg:1:10: syntax error: cannot open the header nothere.ch"},
    ErrorCase{"#ifdef X\n? 1", "t.prg:1:1: syntax error: #ifdef without #endif"},
    ErrorCase{"#define F(a) a\n? F(1, 2)", "t.prg:2:3: syntax error: macro F takes 1 arguments, not 2"},
    // A macro does not expand itself again: A + 1 names a variable A.
    ErrorCase{"#define A A + 1\n? A", "t.prg:2:3: undefined variable A\n  called from T line 2\nError BASE/1003  Variable does not exist: A"},
    ErrorCase{"PROCEDURE A\nPROCEDURE A", "t.prg:2:11: syntax error: routine A is defined twice (first at line 1)"},
    ErrorCase{"SET FORMAT TO x", "t.prg:1:5: syntax error: SET FORMAT is not supported"},
    ErrorCase{"? (1 + 2", "t.prg:1:9: syntax error: expected ')', found end of the statement"},
    ErrorCase{"? 1 + 2)", "t.prg:1:8: syntax error: expected ',' or the end of the statement, found ')'"},
    ErrorCase{"QOUT(1 2)", "t.prg:1:8: syntax error: expected ',' or ')' between arguments, found number 2"},
    ErrorCase{"? {1, 2", "t.prg:1:8: syntax error: expected ',' or '}' between elements, found end of the statement"},
    ErrorCase{"? a[1", "t.prg:1:6: syntax error: expected ']', found end of the statement"},
    ErrorCase{"? 1 $", "t.prg:1:6: syntax error: expected a value, found end of the statement"},
    ErrorCase{"? \x01", "t.prg:1:3: syntax error: unexpected character 01h"},
    ErrorCase{"? 1.2.3", "t.prg:1:3: syntax error: malformed number"},
    ErrorCase{"x :=", "t.prg:1:5: syntax error: expected a value after the assignment"},
    ErrorCase{":= 1", "t.prg:1:1: syntax error: unexpected ':='"},
    ErrorCase{"QOUT(1) QOUT(2)", "t.prg:1:9: syntax error: unexpected name QOUT after the statement"},
    ErrorCase{"  ? 1\n\n\t? )", "t.prg:3:4: syntax error: unexpected ')'"},
    ErrorCase{"? e:(1)", "t.prg:1:4: syntax error: expected a message's name after ':'"},
    // A host without work areas has no field functions.
    ErrorCase{"? FIELD->Name", "t.prg:1:3: unknown function __DBFIELDGET"}),
    DOSGFX_CASE_NAMES(source));

}  // namespace
}  // namespace dosgfx
