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

// Built-ins that wait for keys, take time or write host files are left out.
bool left_out(std::string_view name)
{
    return name == "INKEY" || name == "__WAIT" || name == "TONE" || name == "SCREENSHOT";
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
                       array_builtins(), value_builtins(), date_builtins(), screen_builtins(), key_builtins()})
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

}  // namespace
}  // namespace hosttest
