// The number built-ins: results and the decimals the console shows them with.
#include <cmath>

#include "builtin_cases.h"
#include "host/host_fixture.h"

namespace hosttest {
namespace {

using namespace dosgfx;
using NumberBuiltins = HostTest;

TEST_F(NumberBuiltins, ResultsAndTheirDecimals)
{
    const CallCase cases[] = {
        {"INT", {N(3.7, 1)}, I(3)},
        {"INT", {N(-3.7, 1)}, I(-3)},  // toward zero
        {"INT", {N(1e17, 0)}, N(1e17, 0)},
        {"ROUND", {N(2.675, 3), I(2)}, N(2.68, 2)},  // half away from zero, as written
        {"ROUND", {N(-2.5, 1), I(0)}, I(-3)},  // no decimals: an integer
        {"ROUND", {N(1.005, 3), I(2)}, N(1.01, 2)},
        {"ROUND", {I(1250), I(-2)}, I(1300)},
        {"ROUND", {N(-0.004, 3), I(2)}, N(0, 2)},
        {"ROUND", {I(7), I(3)}, N(7, 3)},  // prints 7.000
        {"ABS", {I(-5)}, I(5)},
        {"ABS", {N(-1.5, 2)}, N(1.5, 2)},  // keeps its decimals
        {"MAX", {I(3), N(2.5, 1)}, I(3)},
        {"MAX", {N(2.5, 1), I(3)}, I(3)},
        {"MIN", {I(3), N(2.50, 2)}, N(2.5, 2)},
        {"MIN", {I(3), N(3, 1)}, I(3)},  // equal: the first
        {"MAX", {Value::date(2451545), Value::date(2451546)}, Value::date(2451546)},
        {"MOD", {I(7), I(3)}, N(1, 2)},  // the host's two decimals
        {"MOD", {I(-7), I(3)}, N(2, 2)},  // the divisor's sign
        {"MOD", {I(7), I(-3)}, N(-2, 2)},
        {"MOD", {N(5.5, 1), I(2)}, N(1.5, 2)},
        {"MOD", {I(6), I(3)}, N(0, 2)},
        {"MOD", {I(1), I(0)}, I(1)},  // a zero divisor: the dividend back as it came, whatever is substituted
        {"SQRT", {I(2)}, N(std::sqrt(2.0), 2)},
        {"SQRT", {I(16)}, N(4, 2)},
        {"SQRT", {I(-4)}, N(0, 2)},
        {"EXP", {I(1)}, N(std::exp(1.0), 2)},
        {"EXP", {I(0)}, N(1, 2)},
        {"LOG", {N(std::exp(2.0), 2)}, N(2, 2)},
    };
    expect_calls(host, cases);
}

TEST_F(NumberBuiltins, OutOfRangeResultsShowAsAsterisks)
{
    struct Case {
        const char* function;
        std::vector<Value> args;
    };
    const Case cases[] = {
        {"LOG", {I(0)}},
        {"LOG", {I(-1)}},
        {"EXP", {I(1000)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.function);
        EXPECT_EQ(console_text(host.call(c.function, c.args)).find_first_not_of('*'), std::string::npos);
    }
}

TEST_F(NumberBuiltins, BadArguments)
{
    const ErrorCase cases[] = {
        {"INT", {S("3")}, "argument error: argument 1 is not numeric"},
        {"ROUND", {I(3)}, "argument error: argument 2 is not numeric"},
        {"MAX", {I(1), Value::date(5)}, "argument error: argument 2 is not numeric"},
        {"MIN", {Value::date(5), I(1)}, "argument error: argument 2 is not a date"},
        {"MAX", {S("a"), S("b")}, "argument error: argument 1 is not numeric or a date"},
        {"MOD", {I(1), nil}, "argument error: argument 2 is not numeric"},
    };
    expect_errors(host, cases);
}

}  // namespace
}  // namespace hosttest
