// Tables of built-in calls: each case a call through Host::call and the
// value it must give, compared by type, value and the text the console
// shows it as (so an integer and a number with decimals differ, as do
// 2.5 and 2.50).
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "rtl/console_format.h"
#include "host/host.h"

namespace dosgfx {

// How a failed expectation shows a value: its type and console text.
inline void PrintTo(const Value& value, std::ostream* out)
{
    *out << type_name(value.type()) << " \"" << console_text(value) << "\"";
}

}  // namespace dosgfx

namespace hosttest {

struct CallCase {
    const char* function;
    std::vector<dosgfx::Value> args;
    dosgfx::Value expected;
};

inline void expect_calls(dosgfx::Host& host, std::span<const CallCase> cases)
{
    for (const CallCase& c : cases) {
        dosgfx::Value result = host.call(c.function, c.args);
        std::string shown = dosgfx::console_text(c.expected);
        SCOPED_TRACE(std::string(c.function) + " -> " + shown);
        EXPECT_EQ(result.type(), c.expected.type());
        EXPECT_EQ(result, c.expected);
        EXPECT_EQ(dosgfx::console_text(result), shown);
    }
}

// Calls that must fail: the error message must start with `message`.
struct ErrorCase {
    const char* function;
    std::vector<dosgfx::Value> args;
    std::string message;
};

inline void expect_errors(dosgfx::Host& host, std::span<const ErrorCase> cases)
{
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.function);
        try {
            host.call(c.function, c.args);
            ADD_FAILURE() << "no error";
        } catch (const dosgfx::HostError& e) {
            std::string message = e.what();
            EXPECT_EQ(message.substr(0, c.message.size()), c.message) << message;
        }
    }
}

// Short names for building arguments.
inline dosgfx::Value S(std::string s)
{
    return dosgfx::Value::string(std::move(s));
}
inline dosgfx::Value I(int64_t n)
{
    return dosgfx::Value::integer(n);
}
inline dosgfx::Value N(double d, int decimals)
{
    return dosgfx::Value::number(d, decimals);
}
// A number with a width of its own: an integer without decimals.
inline dosgfx::Value W(double d, int width, int decimals = -1)
{
    return dosgfx::Value::number(dosgfx::Number{d, decimals < 0, decimals < 0 ? 0 : decimals, width});
}
inline dosgfx::Value L(bool b)
{
    return dosgfx::Value::logical(b);
}
inline dosgfx::Value A(std::vector<dosgfx::Value> elements)
{
    return dosgfx::Value::array(std::move(elements));
}
inline const dosgfx::Value nil;

}  // namespace hosttest
