// The evaluator on a small table of functions of its own: values, operators,
// calls with skipped arguments, and where run-time faults are reported.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "host/host.h"
#include "case_names.h"
#include "host/interpreter.h"

namespace dosgfx {
namespace {

// A symbol table that records every call. F returns its argument count, ID
// its first argument, BOOM throws the host's error, LIST builds an array of
// its arguments.
struct Recorder {
    // One call as the interpreter handed it over. The arguments are copied, so a test can still
    // read them after the run has ended.
    struct Call {
        std::string name;
        std::vector<Value> args;
    };
    // Calls in the order they reached the table. An inner call stands before the call that takes
    // its result.
    std::vector<Call> calls;

    // Builds the two functions an interpreter needs: one that answers whether a name exists, and
    // one that makes the call. The second holds a pointer to this Recorder, so the Recorder must
    // stay in place and outlive the interpreter. The tests declare it first, which also destroys
    // it last.
    CallTarget target()
    {
        return CallTarget{
            [](std::string_view name) {
                static const std::set<std::string, std::less<>> known = {"F", "ID", "BOOM", "LIST", "QOUT", "QQOUT", "STOP"};
                return known.contains(name);
            },
            [this](std::string_view name, const std::vector<Value>& args) -> Value {
                // Recorded before any throw below, so a call that fails still counts in calls.
                calls.push_back({std::string(name), args});
                // The exception carries neither a position nor the function's name. The
                // interpreter adds both, which is why the fault table expects "BOOM: memory
                // exhausted" at the column of the call.
                if (name == "BOOM")
                    throw HostError("memory exhausted");
                if (name == "STOP")
                    throw StopRun{};
                // ID() with no arguments gives NIL instead of reading the first element of an
                // empty vector.
                if (name == "ID")
                    return args.empty() ? Value::nil() : args[0];
                if (name == "LIST")
                    return Value::array(args);
                // F, QOUT and QQOUT end here. Skipped arguments are counted too: F(,) returns 2
                // and F() returns 0.
                return Value::integer(static_cast<int64_t>(args.size()));
            }};
    }
};

// Runs the expression as the right side of an assignment in a fresh interpreter and reads the
// variable back. The value is returned as a copy because the pointer belongs to an interpreter
// that is gone after the return. A fault in the expression leaves as an exception.
Value eval(const std::string& expr)
{
    Recorder r;
    Interpreter in(r.target());
    in.run(parse_program("result := " + expr));
    const Value* v = in.variable("result");
    return v ? *v : Value::nil();
}

// An expression with its value and the kind of number it must yield. The value alone cannot tell
// an integer 4 from a double 4.0, so the kind has its own field.
struct NumberCase {
    const char* expr;
    double value;
    bool integer;
    int decimals;  // checked for doubles only
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as
// NumberCase. Failures then show the expression instead of raw bytes.
void PrintTo(const NumberCase& c, std::ostream* os)
{
    testing_names::print_source(c.expr, os);
}

class Arithmetic : public testing::TestWithParam<NumberCase> {};

TEST_P(Arithmetic, ValueAndDisplayKind)
{
    const NumberCase& c = GetParam();
    Value v = eval(c.expr);
    ASSERT_TRUE(v.is_number()) << c.expr;
    EXPECT_DOUBLE_EQ(v.as_double(), c.value) << c.expr;
    EXPECT_EQ(v.as_number().integer, c.integer) << c.expr;
    if (!c.integer) {
        EXPECT_EQ(v.as_number().decimals, c.decimals) << c.expr;
    }
}

// Decimals follow the operator: 1.50 + 1 keeps max(2, 0) = 2, while 1.5 * 1.25 adds 1 + 2 = 3.
// Division yields an integer only for integer operands that divide evenly, so 8 / 2 is an integer
// but 3.0 / 1.5 is a double with two decimals. In the last case 2^52 * 4 = 2^54.
INSTANTIATE_TEST_SUITE_P(Numbers, Arithmetic, testing::Values(
    NumberCase{"1 + 2", 3, true, 0},
    NumberCase{"2 + 3 * 4", 14, true, 0},
    NumberCase{"(2 + 3) * 4", 20, true, 0},
    NumberCase{"10 - 2 - 3", 5, true, 0},
    NumberCase{"-5 + 2", -3, true, 0},
    NumberCase{"- (2 - 7)", 5, true, 0},
    NumberCase{"+4", 4, true, 0},
    NumberCase{"0x101 + 0", 257, true, 0},
    NumberCase{"8 / 2", 4, true, 0},       // even division stays integer
    NumberCase{"7 / 2", 3.5, false, 2},    // uneven: two decimals
    NumberCase{"1 / 3", 1.0 / 3, false, 2},
    NumberCase{"-9 / 3", -3, true, 0},
    NumberCase{"1.5", 1.5, false, 1},
    NumberCase{"1.50 + 1", 2.5, false, 2},  // + keeps the larger count of decimals
    NumberCase{"1.5 + 1.25", 2.75, false, 2},
    NumberCase{"0.5 + 0.5", 1, false, 1},   // a double stays a double when whole
    NumberCase{"1.5 * 1.25", 1.875, false, 3},  // * adds the decimals
    NumberCase{"2.0 * 3", 6, false, 1},
    NumberCase{"3.0 / 1.5", 2, false, 2},
    NumberCase{"-1.25", -1.25, false, 2},
    NumberCase{"4503599627370496 * 4", 18014398509481984.0, false, 0}),  // past 2^53: a double
    DOSGFX_CASE_NAMES(expr));

struct LogicalCase {
    const char* expr;
    bool expected;
};

void PrintTo(const LogicalCase& c, std::ostream* os)
{
    testing_names::print_source(c.expr, os);
}

class Logic : public testing::TestWithParam<LogicalCase> {};

// The type is asserted first, so a comparison that yields a number cannot pass for a logical
// value.
TEST_P(Logic, Result)
{
    const LogicalCase& c = GetParam();
    Value v = eval(c.expr);
    ASSERT_TRUE(v.is_logical()) << c.expr;
    EXPECT_EQ(v.as_logical(), c.expected) << c.expr;
}

// With exact off, the right operand's length decides: "abc" = "ab" compares two characters and is
// true, "ab" = "abc" is false, and an empty right side matches. By the same rule "abc" > "ab" is
// false and "abc" >= "ab" is true. == compares whole strings. NIL may be tested for equality
// against another type without a fault.
INSTANTIATE_TEST_SUITE_P(Comparisons, Logic, testing::Values(
    LogicalCase{"1 == 1", true}, LogicalCase{"1 = 1.0", true}, LogicalCase{"1 != 1", false},
    LogicalCase{"1 <> 2", true}, LogicalCase{"1 # 2", true}, LogicalCase{"2 < 10", true},
    LogicalCase{"10 <= 10", true}, LogicalCase{"-1 > 0", false}, LogicalCase{"1.5 >= 1.25", true},
    LogicalCase{"\"abc\" == \"abc\"", true}, LogicalCase{"\"abc\" == \"ab\"", false},
    // '=' and the ordering operators compare with the host's exact setting off.
    LogicalCase{"\"abc\" = \"ab\"", true}, LogicalCase{"\"ab\" = \"abc\"", false},
    LogicalCase{"\"abc\" = \"\"", true}, LogicalCase{"\"abc\" != \"ab\"", false},
    LogicalCase{"\"abc\" <> \"abd\"", true}, LogicalCase{"\"ab\" < \"abc\"", true},
    LogicalCase{"\"abc\" < \"abd\"", true}, LogicalCase{"\"b\" > \"abc\"", true},
    LogicalCase{"\"abc\" > \"ab\"", false}, LogicalCase{"\"abc\" >= \"ab\"", true},
    LogicalCase{".T. == .T.", true}, LogicalCase{".F. < .T.", true}, LogicalCase{".T. != .F.", true},
    LogicalCase{"NIL == NIL", true}, LogicalCase{"1 == NIL", false}, LogicalCase{"NIL != \"\"", true},
    LogicalCase{"\"\" = NIL", false}),
    DOSGFX_CASE_NAMES(expr));

// .AND. binds tighter than .OR.: .T. .OR. .T. .AND. .F. is .T. .OR. (.F.), thus true, where plain
// left-to-right grouping would give false. In the BOOM cases an evaluated right side would throw
// out of eval and fail the test.
INSTANTIATE_TEST_SUITE_P(Operators, Logic, testing::Values(
    LogicalCase{".T. .AND. .F.", false}, LogicalCase{".T. .AND. .T.", true},
    LogicalCase{".F. .OR. .T.", true}, LogicalCase{".F. .OR. .F.", false},
    LogicalCase{".NOT. .F.", true}, LogicalCase{"!.T.", false},
    LogicalCase{".NOT. 1 == 2", true},  // .NOT. binds looser than ==
    LogicalCase{".F. .AND. .T. .OR. .T.", true}, LogicalCase{".T. .OR. .T. .AND. .F.", true},
    LogicalCase{"1 < 2 .AND. \"a\" == \"a\"", true},
    LogicalCase{".F. .AND. BOOM()", false},  // short-circuit: BOOM never runs
    LogicalCase{".T. .OR. BOOM()", true}),
    DOSGFX_CASE_NAMES(expr));

TEST(Interpreter, StringOperators)
{
    EXPECT_EQ(eval("\"ab\" + 'cd'").as_string(), "abcd");
    EXPECT_EQ(eval("\"ab  \" - \"cd\"").as_string(), "abcd  ");  // trailing blanks move to the end
    EXPECT_EQ(eval("\"  \" - \"x\"").as_string(), "x  ");
    // The length is given because a string built from the bare literal would end at the zero byte.
    std::string zeros("a\0b", 3);
    Recorder r;
    Interpreter in(r.target());
    in.set_variable("z", Value::string(zeros));
    in.run(parse_program("r := z + z"));
    EXPECT_EQ(in.variable("R")->as_string(), zeros + zeros);  // zeros kept
}

TEST(Interpreter, UnsignedByteComparison)
{
    Recorder r;
    Interpreter in(r.target());
    // Byte E9h is 233 unsigned, above 'a' at 97. Compared as signed characters it would be -23 and
    // the result would flip.
    in.set_variable("chr_hi", Value::string("\xE9"));
    in.run(parse_program("r := chr_hi > \"a\""));
    EXPECT_TRUE(in.variable("r")->as_logical());
}

TEST(Interpreter, VariablesAreCaseInsensitive)
{
    Recorder r;
    Interpreter in(r.target());
    // The three spellings of mode share one variable: 0x13 is 19, mode2 becomes 20, and the last
    // line overwrites mode with 40. As a statement, = assigns just as := does.
    in.run(parse_program("Mode := 0x13\nmode2 = MODE + 1\nMODE := mode2 * 2"));
    EXPECT_EQ(in.variable("mode")->as_double(), 40);
    EXPECT_EQ(in.variable("MoDe2")->as_double(), 20);
}

TEST(Interpreter, SkippedArgumentsAreNil)
{
    Recorder r;
    Interpreter in(r.target());
    // Each comma separates two arguments, present or not, so F(,) and F(1,) both pass two. Empty
    // parentheses pass none, not one NIL. The ? statement follows the same rule.
    in.run(parse_program("F(1, , 3)\nF(,)\nF(1,)\nF()\n? , 'x'"));
    ASSERT_EQ(r.calls.size(), 5u);
    const auto& a = r.calls[0].args;
    ASSERT_EQ(a.size(), 3u);
    EXPECT_EQ(a[0].as_double(), 1);
    EXPECT_TRUE(a[1].is_nil());
    EXPECT_EQ(a[2].as_double(), 3);
    EXPECT_EQ(r.calls[1].args.size(), 2u);
    EXPECT_TRUE(r.calls[1].args[0].is_nil() && r.calls[1].args[1].is_nil());
    ASSERT_EQ(r.calls[2].args.size(), 2u);
    EXPECT_TRUE(r.calls[2].args[1].is_nil());
    EXPECT_TRUE(r.calls[3].args.empty());
    EXPECT_EQ(r.calls[4].name, "QOUT");
    ASSERT_EQ(r.calls[4].args.size(), 2u);
    EXPECT_TRUE(r.calls[4].args[0].is_nil());
}

TEST(Interpreter, NestedCallsRunInsideOutLeftToRight)
{
    Recorder r;
    Interpreter in(r.target());
    in.run(parse_program("?? ID(F(ID(1), F()), LIST(F(,), 2))"));
    std::vector<std::string> order;
    for (const auto& c : r.calls)
        order.push_back(c.name);
    // The three F entries are F(), F(1, 0) and F(,), in that order: the first argument of ID is
    // finished before LIST's arguments begin.
    EXPECT_EQ(order, (std::vector<std::string>{"ID", "F", "F", "F", "LIST", "ID", "QQOUT"}));
    // ID(1) -> 1, F() -> 0, F(1, 0) -> 2; the outer ID gets 2 and the list.
    const auto& outer = r.calls[5];
    ASSERT_EQ(outer.args.size(), 2u);
    EXPECT_EQ(outer.args[0].as_double(), 2);
    ASSERT_TRUE(outer.args[1].is_array());
    // F(,) returned 2, so LIST built {2, 2}.
    EXPECT_EQ(outer.args[1].as_array()[0].as_double(), 2);
    ASSERT_EQ(r.calls.back().args.size(), 1u);
    EXPECT_EQ(r.calls.back().args[0].as_double(), 2);
}

TEST(Interpreter, Arrays)
{
    Recorder r;
    Interpreter in(r.target());
    // Subscripts in the language count from 1, while as_array() below counts from 0: a[3] here is
    // element 2 there. n is a[2][1] = 2 plus a[4][2] = 8, the second element of LIST's result.
    in.run(parse_program("a := {1, {2, 'x'}, , LIST(7, 8)}\n"
                         "n := a[2][1] + a[4][2]\n"
                         "s := a[2][2]\n"
                         "e := {}\n"
                         "same := a == a\n"
                         "other := {1} == {1}\n"
                         "hole := a[3] == NIL"));
    const Value& a = *in.variable("a");
    ASSERT_TRUE(a.is_array());
    ASSERT_EQ(a.as_array().size(), 4u);
    EXPECT_TRUE(a.as_array()[2].is_nil());
    EXPECT_EQ(in.variable("n")->as_double(), 10);
    EXPECT_EQ(in.variable("s")->as_string(), "x");
    EXPECT_TRUE(in.variable("e")->as_array().empty());
    EXPECT_TRUE(in.variable("same")->as_logical());
    EXPECT_FALSE(in.variable("other")->as_logical());  // arrays are equal only to themselves
    EXPECT_TRUE(in.variable("hole")->as_logical());
}

// A program that must fail, with the position counted from 1. The column is that of the operator,
// the called function's name, the variable or the opening bracket of a subscript, not the start of
// the statement.
struct RunErrorCase {
    const char* source;
    int line;
    int column;
    const char* message;
};

void PrintTo(const RunErrorCase& c, std::ostream* os)
{
    testing_names::print_source(c.source, os);
}

class RunFailsAt : public testing::TestWithParam<RunErrorCase> {};

TEST_P(RunFailsAt, PositionAndMessage)
{
    const RunErrorCase& c = GetParam();
    Recorder r;
    Interpreter in(r.target());
    try {
        in.run(parse_program(c.source));
        // Reached when no fault was raised. FAIL also returns from the test.
        FAIL() << "ran: " << c.source;
    } catch (const ScriptError& e) {
        EXPECT_EQ(e.pos(), (SourcePos{c.line, c.column})) << c.source << " -> " << e.format("-e");
        EXPECT_EQ(std::string(e.what()), c.message) << c.source;
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, RunFailsAt, testing::Values(
    RunErrorCase{"? 1 + \"a\"", 1, 5, "type mismatch: numeric + character"},
    RunErrorCase{"x := 'a' * 2", 1, 10, "type mismatch: character * numeric"},
    RunErrorCase{"x := 'a' / 'b'", 1, 10, "type mismatch: character / character"},
    RunErrorCase{"? NIL + 1", 1, 7, "type mismatch: NIL + numeric"},
    RunErrorCase{"? {1} + {2}", 1, 7, "type mismatch: array + array"},
    RunErrorCase{"? -'a'", 1, 3, "type mismatch: - character"},
    RunErrorCase{"? .NOT. 1", 1, 3, "type mismatch: .NOT. numeric"},
    RunErrorCase{"? 1 .AND. .T.", 1, 5, "type mismatch: .AND. needs logical values, not numeric"},
    RunErrorCase{"? .F. .OR. 'x'", 1, 7, "type mismatch: .OR. needs logical values, not character"},
    RunErrorCase{"? 1 < 'a'", 1, 5, "type mismatch: numeric < character"},
    RunErrorCase{"? 1 <> 'a'", 1, 5, "type mismatch: numeric <> character"},
    RunErrorCase{"? NIL < 1", 1, 7, "type mismatch: NIL < numeric"},
    RunErrorCase{"? {1} = {1}", 1, 7, "type mismatch: array = array"},
    RunErrorCase{"x := 1\ny := x / (x - 1)", 2, 8, "division by zero"},
    RunErrorCase{"? 1.5 / 0.0", 1, 7, "division by zero"},
    RunErrorCase{"? 1\n  ? nope", 2, 5, "variable NOPE is not defined"},
    RunErrorCase{"? 1; ? F(Missing(2))", 1, 10, "unknown function MISSING"},
    RunErrorCase{"? F(1) + BOOM()", 1, 10, "BOOM: memory exhausted"},
    RunErrorCase{"F(ID(BOOM(1)))", 1, 6, "BOOM: memory exhausted"},
    RunErrorCase{"a := {1}\n? a[2]", 2, 4, "array index 2 out of range 1..1"},
    RunErrorCase{"a := {1}\n? a[0]", 2, 4, "array index 0 out of range 1..1"},
    RunErrorCase{"a := 5\n? a[1]", 2, 4, "subscript of a numeric value"},
    RunErrorCase{"a := {1}\n? a['1']", 2, 4, "array index is character, not numeric"}),
    DOSGFX_CASE_NAMES(source));

TEST(Interpreter, RunawayGrowthIsAFaultNotACrash)
{
    Recorder r;
    // Doubling a string: the 21st doubling passes 1 MB.
    std::string doubling = "s := 'x'\n";
    for (int i = 0; i < 40; ++i)
        doubling += "s := s + s\n";
    Interpreter a(r.target());
    try {
        a.run(parse_program(doubling));
        FAIL() << "ran";
    } catch (const ScriptError& e) {
        EXPECT_EQ(e.pos(), (SourcePos{22, 8}));
        EXPECT_NE(std::string(e.what()).find("string too long"), std::string::npos) << e.what();
    }
    // Exactly 1 MB is still allowed, and the failed statement leaves the variable with its last
    // good value.
    EXPECT_EQ(a.variable("s")->as_string().size(), size_t{1} << 20);

    // Nesting an array in itself, again and again; through a literal and
    // through a function's result.
    for (const char* step : {"a := {a}", "a := LIST(a)"}) {
        std::string nesting = "a := {}\n";
        for (int i = 0; i < 100000; ++i)
            nesting += std::string(step) + "\n";
        Interpreter b(r.target());
        try {
            b.run(parse_program(nesting));
            FAIL() << "ran";
        } catch (const ScriptError& e) {
            EXPECT_EQ(e.pos().line, 257) << step;
            EXPECT_NE(std::string(e.what()).find("nested more than 256 deep"), std::string::npos) << e.what();
        }
    }

    // Wide sharing is fine: each level holds the one below twice.
    std::string sharing = "a := {}\n";
    // The result is 201 deep, under the limit, but written out in full it would hold more than
    // 2^200 arrays. It passes only while levels are shared and the depth is found without walking
    // each path.
    for (int i = 0; i < 200; ++i)
        sharing += "a := {a, a}\n";
    Interpreter c(r.target());
    EXPECT_NO_THROW(c.run(parse_program(sharing)));
}

TEST(Interpreter, StopsAtTheFirstFault)
{
    Recorder r;
    Interpreter in(r.target());
    // The division fails while the argument is being evaluated, so the second F is never called
    // and F(1) stays the one record.
    EXPECT_THROW(in.run(parse_program("F(1)\nF(1 / 0)\nF(3)")), ScriptError);
    EXPECT_EQ(r.calls.size(), 1u);
}

TEST(Interpreter, StopRunPassesThrough)
{
    Recorder r;
    Interpreter in(r.target());
    // StopRun must come out as its own type, not turned into a ScriptError as HostError is. The
    // one record is STOP itself; the F around it never runs.
    EXPECT_THROW(in.run(parse_program("F(STOP())\nF(2)")), StopRun);
    EXPECT_EQ(r.calls.size(), 1u);
}

}  // namespace
}  // namespace dosgfx
