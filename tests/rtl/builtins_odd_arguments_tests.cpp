// Every built-in called with odd arguments: wrong types, NIL, missing ones,
// huge, negative and not-a-number counts, far-off dates, blocks that fail.
// Each call must give a value or the host's error, nothing else (the
// sanitizer build sees any read or write out of bounds on the way).
#include <cmath>
#include <limits>
#include <random>

#include "builtin_cases.h"
#include "rtl/builtins_support.h"
#include "host/host_fixture.h"

namespace hosttest {
namespace {

using namespace dosgfx;
using OddArguments = HostTest;

// Built-ins that wait for keys, take time, write host files or the run's
// standard output are left out.
bool left_out(std::string_view name)
{
    return name == "INKEY" || name == "__WAIT" || name == "TONE" || name == "SCREENSHOT" || name == "OUTSTD" ||
           name == "OUTERR";
}

std::vector<Value> odd_values()
{
    const double inf = std::numeric_limits<double>::infinity();
    return {
        nil,
        S(""),
        S("ab,c.9"),
        S("@R! 9,999.99"),
        S(std::string("\0\xFF;", 3)),
        I(0),
        I(-1),
        I(3),
        N(2.5, 1),
        N(3e9, 0),
        N(-1e300, 0),
        N(inf, 2),
        N(std::nan(""), 2),
        L(true),
        A({I(2), S("a"), nil}),
        Value::date(2451545),
        Value::date(std::numeric_limits<int32_t>::max()),
        Value::date(-5),
        block_of([](const std::vector<Value>& args) { return args.empty() ? nil : args[0]; }),
        block_of([](const std::vector<Value>&) -> Value { throw HostError("type mismatch: in the block"); }),
    };
}

TEST_F(OddArguments, GiveAValueOrTheHostsError)
{
    const std::vector<Value> pool = odd_values();
    std::vector<std::string> names;
    for (auto table : {console_builtins(), string_builtins(), transform_builtins(), number_builtins(),
                       array_builtins(), value_builtins(), set_builtins(), system_builtins(), date_builtins(), screen_builtins(), key_builtins()})
        for (const Builtin& b : table)
            if (!left_out(b.name))
                names.emplace_back(b.name);
    ASSERT_FALSE(names.empty());

    auto attempt = [&](const std::string& name, std::vector<Value> args) {
        // Fresh arrays each time: a call may change the one it is given.
        for (Value& v : args)
            if (v.is_array())
                v = A(v.as_array());
        try {
            host.call(name, args);
        } catch (const HostError&) {
        } catch (const std::exception& e) {
            ADD_FAILURE() << name << " with " << args.size() << " arguments threw " << e.what();
        }
    };
    std::mt19937 random(5);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        attempt(name, {});
        for (const Value& a : pool) {
            attempt(name, {a});
            for (const Value& b : pool)
                attempt(name, {a, b});
        }
        for (int i = 0; i < 400; ++i) {
            std::vector<Value> args(3 + random() % 4);
            for (Value& v : args)
                v = pool[random() % pool.size()];
            attempt(name, args);
        }
    }
}

// What the functions answer odd arguments with, as the language this
// runtime follows answers them (each case checked there): a value where its
// documentation gives one, the argument error where it names one.
TEST_F(OddArguments, AnswerAsTheLanguageDoes)
{
    const Value pair = A({I(1), I(2)});
    const Value date = Value::date(2451545);
    const CallCase answers[] = {
        {"ISDIGIT", {I(5)}, L(false)},
        {"ISALPHA", {nil}, L(false)},
        {"ISUPPER", {}, L(false)},
        {"ISLOWER", {A({})}, L(false)},
        {"ATAIL", {S("ab")}, nil},
        {"ASCAN", {I(5), I(5)}, I(0)},
        {"ASCAN", {}, I(0)},
        {"ARRAY", {S("x")}, nil},
        {"ACOPY", {pair, I(5)}, nil},
        {"ADEL", {L(true)}, nil},
        {"ADEL", {pair, S("x")}, pair},  // an array with a position that is not a number: the array
        {"AINS", {pair, S("x")}, pair},
        {"ASORT", {date}, nil},
        {"ASORT", {pair, S("x")}, pair},
        {"ASORT", {A({I(2), I(1)}), nil, nil, S("x")}, A({I(1), I(2)})},  // an order not a block: the natural one
        {"ARRAY", {}, nil},
        {"FILE", {nil}, L(false)},
        {"DEVPOS", {I(1), S("2")}, nil},
        {"SETPOS", {I(1)}, nil},
        {"RAT", {I(5), S("abc")}, I(0)},
        {"RIGHT", {S("abc"), S("x")}, S("")},
        {"PADL", {S("ab"), L(true)}, S("")},
        {"PADR", {S("ab")}, S("")},
        {"PADC", {I(5)}, S("")},
        {"STUFF", {S("abc"), S("b"), S("x")}, S("")},
        {"STUFF", {S("a"), I(1), I(1)}, S("")},
        {"STRZERO", {}, nil},
        {"AT", {S("abc"), S("b"), S("x")}, I(0)},  // what follows the two texts is left out
        {"FILE", {I(5)}, L(false)},
        {"SETPOS", {S("x"), I(1)}, nil},
        {"DEVPOS", {}, nil},
        {"SETCOLOR", {I(5)}, S("W/N,N/W,N/N,N/N,N/W")},
        {"SETCOLOR", {}, S("W/N,N/W,N/N,N/N,N/W")},  // and the colours stay
    };
    expect_calls(host, answers);
    const ErrorCase errors[] = {
        {"SUBSTR", {S("ab")}, "argument error: argument 2 is not numeric"},
        {"SUBSTR", {S("ab"), nil}, "argument error: argument 2 is not numeric"},
        {"LEFT", {S("ab"), L(true)}, "argument error: argument 2 is not numeric"},
        {"LEN", {I(5)}, "argument error"},
        {"ABS", {S("5")}, "argument error"},
        {"STRZERO", {S("5")}, "argument error"},
        {"AEVAL", {pair, I(5)}, "argument error"},
        {"AFILL", {I(5), I(1)}, "argument error"},
        {"CTOD", {date}, "argument error"},
        {"DTOC", {S("01/01/00")}, "argument error"},
        {"EVAL", {I(5)}, "argument error"},
        {"MAX", {I(1), S("x")}, "argument error"},
        {"TRANSFORM", {pair, S("")}, "argument error"},
    };
    expect_errors(host, errors);
}

// An argument error raised by a call that a function's block makes is that
// call's, and goes on through a function that answers its own odd
// arguments with a value.
TEST_F(OddArguments, AnErrorInsideABlockIsNotTheFunctionsOwn)
{
    Value failing = block_of([&](const std::vector<Value>&) { return host.call("SUBSTR", {S("ab")}); });
    EXPECT_THROW(host.call("ASCAN", {A({I(1)}), failing}), HostError);
    EXPECT_THROW(host.call("ASORT", {A({I(2), I(1)}), nil, nil, failing}), HostError);
}

}  // namespace
}  // namespace hosttest
