// Values of expressions, read from the variable a program assigned them to:
// numbers with their integer/decimals kind, logicals from every operator,
// calls with skipped arguments in order, and the running of a program on a
// table of functions of the test's own.
#include <gtest/gtest.h>

#include "lang_fixture.h"
#include "runner/case_names.h"

namespace dosgfx {
namespace {

using testing_lang::TestFunctions;

// Expressions are checked by assigning them to a PUBLIC variable of a tiny program, running it and
// reading the variable back through memvar; tests that need several statements or the record of
// calls load their own program instead. Functions come from a TestFunctions table, so no host or
// machine is involved. The result is returned by value because the program that holds the variable
// is destroyed on return. A variable that cannot be found gives a NIL value, which the type checks
// of the callers then reject.
Value eval(const std::string& expr, TestFunctions* functions = nullptr)
{
    TestFunctions local;
    // The table is declared before the program that refers to it, so it is destroyed after it.
    TestFunctions& f = functions != nullptr ? *functions : local;
    auto program = lang::Program::load({{"t.prg", "PUBLIC result\nresult := " + expr}}, f);
    program->run();
    const Value* v = program->memvar("result");
    return v != nullptr ? *v : Value();
}

// The same value can be held as an integer or as a double with a count of decimals, so a row
// states the kind as well as the value: 8 / 2 and n / 2 with n = 8 both give 4 but differ in kind.
struct NumberCase {
    const char* expr;
    double value;
    bool integer;
    int decimals;  // checked for doubles only
};

void PrintTo(const NumberCase& c, std::ostream* os)
{
    testing_names::print_source(c.expr, os);
}

class Arithmetic : public testing::TestWithParam<NumberCase> {};

TEST_P(Arithmetic, ValueAndDisplayKind)
{
    const NumberCase& c = GetParam();
    Value v = eval(c.expr);
    // ASSERT ends the test here, so the number accessors below are not used on a value of another
    // type.
    ASSERT_TRUE(v.is_number()) << c.expr;
    EXPECT_DOUBLE_EQ(v.as_double(), c.value) << c.expr;
    EXPECT_EQ(v.as_number().integer, c.integer) << c.expr;
    // Integer rows carry a 0 for decimals that is not compared.
    if (!c.integer) {
        EXPECT_EQ(v.as_number().decimals, c.decimals) << c.expr;
    }
}

// The kind follows the operator and not only the result: 7 % 3 and 2 ** 10 are whole but come out
// as doubles with 2 decimals. For 1.5 * 1.25 the decimals are 1 + 2 = 3. The last row is 2^52 * 4
// = 2^54, too large for the integer kind.
INSTANTIATE_TEST_SUITE_P(Numbers, Arithmetic, testing::Values(
    NumberCase{"1 + 2", 3, true, 0},
    NumberCase{"2 + 3 * 4", 14, true, 0},
    NumberCase{"(2 + 3) * 4", 20, true, 0},
    NumberCase{"10 - 2 - 3", 5, true, 0},
    NumberCase{"- (2 - 7)", 5, true, 0},
    NumberCase{"0x101 + 0", 257, true, 0},
    NumberCase{"8 / 2", 4, true, 0},        // two integer constants that divide evenly fold to an integer
    NumberCase{"7 / 2", 3.5, false, 2},
    NumberCase{"(n := 8, n / 2)", 4, false, 2},  // a variable divides into SET DECIMALS
    NumberCase{"-9 / 3", -3, true, 0},
    NumberCase{"7 % 3", 1, false, 2},
    NumberCase{"2 ** 10", 1024, false, 2},
    NumberCase{"1.50 + 1", 2.5, false, 2},  // + keeps the larger count of decimals
    NumberCase{"0.5 + 0.5", 1, false, 1},   // a double stays a double when whole
    NumberCase{"1.5 * 1.25", 1.875, false, 3},  // * adds the decimals
    NumberCase{"3.0 / 1.5", 2, false, 2},
    NumberCase{"4503599627370496 * 4", 18014398509481984.0, false, 0}),  // past 2^53: a double

    DOSGFX_CASE_NAMES(expr));

// Multiplying adds the decimals of both sides, so each squaring doubles the count: 1, 2, 4 and so
// on, which would reach 2^40 after 40 rounds and overflow a 32-bit count. It must stop at
// max_number_decimals instead.
TEST(Values, DecimalsSaturate)
{
    std::string program = "PUBLIC x\nx := 1.5\n";
    for (int i = 0; i < 40; ++i)
        program += "x := x * x\n";
    TestFunctions f;
    auto p = lang::Program::load({{"t.prg", program}}, f);
    p->run();
    ASSERT_NE(p->memvar("x"), nullptr);
    EXPECT_EQ(p->memvar("x")->as_number().decimals, max_number_decimals);
}

struct LogicalCase {
    const char* expr;
    bool expected;
};

void PrintTo(const LogicalCase& c, std::ostream* os)
{
    testing_names::print_source(c.expr, os);
}

class Logic : public testing::TestWithParam<LogicalCase> {};

TEST_P(Logic, Result)
{
    const LogicalCase& c = GetParam();
    Value v = eval(c.expr);
    // A comparison that gave a number or NIL must fail here, before as_logical is asked for a
    // value.
    ASSERT_TRUE(v.is_logical()) << c.expr;
    EXPECT_EQ(v.as_logical(), c.expected) << c.expr;
}

// With =, strings are compared only as far as the right one reaches, so "abc" = "ab" holds and the
// reverse does not. The ordering operators agree with that: "abc" > "ab" is false and >= is true.
// In the row mixing .OR. and .AND., grouping from the left would give false. BOOM throws in
// TestFunctions, so a lost short-circuit shows as an exception.
INSTANTIATE_TEST_SUITE_P(Operators, Logic, testing::Values(
    LogicalCase{"1 == 1", true}, LogicalCase{"1 = 1.0", true}, LogicalCase{"1 != 1", false},
    LogicalCase{"1 <> 2", true}, LogicalCase{"1 # 2", true}, LogicalCase{"2 < 10", true},
    LogicalCase{"10 <= 10", true}, LogicalCase{"-1 > 0", false}, LogicalCase{"1.5 >= 1.25", true},
    LogicalCase{"\"abc\" = \"ab\"", true}, LogicalCase{"\"ab\" = \"abc\"", false},
    LogicalCase{"\"abc\" = \"\"", true}, LogicalCase{"\"abc\" > \"ab\"", false},
    LogicalCase{"\"abc\" >= \"ab\"", true}, LogicalCase{"\"\" $ \"abc\"", false},
    LogicalCase{".F. < .T.", true}, LogicalCase{"NIL == NIL", true}, LogicalCase{"NIL != \"\"", true},
    LogicalCase{".T. .AND. .F.", false}, LogicalCase{".F. .OR. .T.", true}, LogicalCase{"!.T.", false},
    LogicalCase{".NOT. 1 == 2", true},  // .NOT. binds looser than ==
    LogicalCase{".T. .OR. .T. .AND. .F.", true},
    LogicalCase{".F. .AND. BOOM()", false},  // short-circuit: BOOM never runs
    LogicalCase{".T. .OR. BOOM()", true}),
    DOSGFX_CASE_NAMES(expr));

TEST(Values, SkippedArgumentsAndCallOrder)
{
    TestFunctions f;
    auto p = lang::Program::load({{"t.prg", "F(1, , 3)\nF(,)\nF()\n?? ID(F(ID(1), F()), LIST(F(,), 2))"}}, f);
    p->run();
    std::vector<std::string> order;
    for (const auto& c : f.calls)
        order.push_back(c.name);
    // A call is recorded after its arguments have been evaluated, so inner names come before outer
    // ones, left to right: ID and F, then the F around them, then F and LIST, and last ID and
    // QQOUT.
    EXPECT_EQ(order, (std::vector<std::string>{"F", "F", "F", "ID", "F", "F", "F", "LIST", "ID", "QQOUT"}));
    ASSERT_EQ(f.calls[0].args.size(), 3u);
    EXPECT_TRUE(f.calls[0].args[1].is_nil());
    // One comma makes two arguments, while empty parentheses make none.
    EXPECT_EQ(f.calls[1].args.size(), 2u);
    EXPECT_TRUE(f.calls[2].args.empty());
    ASSERT_EQ(f.calls.back().args.size(), 1u);
    // F(ID(1), F()) has two arguments and so returns 2, which ID passes on as its first argument.
    EXPECT_EQ(f.calls.back().args[0].as_double(), 2);
}

TEST(Values, StopRunPassesThrough)
{
    TestFunctions f;
    auto p = lang::Program::load({{"t.prg", "F(STOP())\nF(2)"}}, f);
    EXPECT_THROW(p->run(), StopRun);
    // Only STOP was recorded: the F around it never got its argument, and the second statement was
    // not reached.
    EXPECT_TRUE(f.calls.size() == 1u);
}

TEST(Values, ProgramRoutinesAreDefinedForTheHost)
{
    TestFunctions f;
    // Loading alone registers the routines through define; the program is not run here. The
    // table's find matches whole names, so the routine must have been stored under the shortened
    // one.
    auto p = lang::Program::load({{"t.prg", "PROCEDURE Main\nRETURN\n\nFUNCTION LongRoutineName(n)\nRETURN n * 2"}}, f);
    // Found by its first ten characters, as the host finds every function.
    const void* routine = f.find("LONGROUTIN");
    ASSERT_NE(routine, nullptr);
    EXPECT_EQ(f.call(routine, {Value::integer(21)}).as_double(), 42);
}

TEST(Values, StepLimitEndsAnEndlessLoop)
{
    TestFunctions f;
    auto p = lang::Program::load({{"t.prg", "DO WHILE .T.\nENDDO"}}, f);
    // Must be set before run, since the loop has no exit of its own.
    p->set_step_limit(1000);
    try {
        p->run();
        // Reached only if run returns normally, which would otherwise pass unnoticed.
        FAIL() << "ran";
    } catch (const lang::LangError& e) {
        EXPECT_NE(std::string(e.what()).find("step limit"), std::string::npos) << e.what();
    }
}

}  // namespace
}  // namespace dosgfx
