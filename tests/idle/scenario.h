// A host program's run in virtual time for the idle trigger: the library on a
// booted PC, procedures of the program that log each call (the reason code
// and the BIOS tick count at its start and end), the key wait with scripted
// keys, and the settings calls.
#pragma once

#include <gtest/gtest.h>

#include "support/keys.h"

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "support/library_fixture.h"
#include "host/host_api.h"
#include "pc/keyboard.h"
#include "pc/machine.h"
#include "pc/bios/time.h"

namespace dosgfx::testing {

inline constexpr double idle_ticks_per_second = 18.206192;

// One call of a logged procedure.
struct ProcedureCall {
    std::string name;
    int code = 0;
    uint32_t start = 0;  // tick count when it was called
    uint32_t end = 0;    // and when it returned (or failed)
};

inline std::ostream& operator<<(std::ostream& os, const ProcedureCall& c)
{
    return os << c.name << "(" << c.code << ") at " << c.start << ".." << c.end;
}

// The settings a DOIDLE/DOEVERY result array describes: the name, and the
// timeout in whole ticks (element 2 times 18.206192, rounded).
struct Settings {
    std::string name;
    long ticks = 0;
    bool operator==(const Settings&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Settings& s)
{
    return os << "{\"" << s.name << "\", " << s.ticks << " ticks}";
}

inline Value nil()
{
    return Value();
}

inline Value dec(double d)
{
    return Value::number(d);
}

class IdleScenario {
public:
    explicit IdleScenario(double boot_seconds = pc::default_boot_seconds) : lib_(config(boot_seconds)) {}

    // A procedure of the program: logs its calls, then does `body` (if any)
    // inside the call with the code it got.
    void procedure(const std::string& name, std::function<void(int code)> body = {})
    {
        lib_.host().register_function(name, [this, name, body] {
            const int code = host_param_int(1);
            const size_t index = log_.size();
            log_.push_back({name, code, ticks(), 0});
            try {
                if (body)
                    body(code);
            } catch (...) {
                log_[index].end = ticks();
                throw;
            }
            log_[index].end = ticks();
        });
    }

    Value call(const std::string& function, const std::vector<Value>& args = {})
    {
        return lib_.call(function, args);
    }

    // The settings a result array describes; fails the test when the result
    // is not an array of a name and a number.
    static Settings settings(const Value& result)
    {
        Settings s;
        EXPECT_TRUE(result.is_array());
        if (!result.is_array())
            return s;
        const Array& a = result.as_array();
        EXPECT_EQ(a.size(), 2u);
        if (a.size() != 2 || !a[0].is_string() || !a[1].is_number()) {
            ADD_FAILURE() << "not {name, seconds}";
            return s;
        }
        s.name = a[0].as_string();
        s.ticks = std::lround(a[1].as_double() * idle_ticks_per_second);
        return s;
    }
    Settings doidle(const std::vector<Value>& args) { return settings(call("DOIDLE", args)); }
    Settings doevery(const std::vector<Value>& args) { return settings(call("DOEVERY", args)); }

    // Keys typed from now on, each due so many seconds from now.
    void keys(std::initializer_list<test_support::KeyAt> timeline)
    {
        lib_.machine().keyboard().add_source(test_support::keys_at(timeline));
    }

    // The program waits in the host's key wait for `seconds` of virtual
    // time, taking every key that comes meanwhile.
    void wait(double seconds)
    {
        pc::Clock& clock = lib_.machine().clock();
        const uint64_t deadline = clock.now() + pc::seconds_to_cycles(seconds);
        while (clock.now() < deadline)
            lib_.host().inkey(static_cast<double>(deadline - clock.now()) / pc::pit_input_hz);
    }
    // The host's key wait once, as INKEY(seconds) in the program.
    Value inkey(std::optional<double> seconds) { return lib_.host().inkey(seconds); }

    uint32_t ticks() { return lib_.machine().memory().read32(pc::bda_tick_count); }

    const std::vector<ProcedureCall>& log() const { return log_; }
    std::vector<int> codes() const
    {
        std::vector<int> out;
        for (const auto& c : log_)
            out.push_back(c.code);
        return out;
    }
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (const auto& c : log_)
            out.push_back(c.name);
        return out;
    }
    void clear_log() { log_.clear(); }

    LibraryFixture& library() { return lib_; }
    pc::Machine& machine() { return lib_.machine(); }
    Host& host() { return lib_.host(); }

private:
    static pc::MachineConfig config(double boot_seconds)
    {
        pc::MachineConfig c;
        c.boot_seconds = boot_seconds;
        return c;
    }

    LibraryFixture lib_;
    std::vector<ProcedureCall> log_;
};

// Ticks from `from` to `to`, across midnight when the count wrapped.
inline uint32_t ticks_between(uint32_t from, uint32_t to)
{
    return to >= from ? to - from : to + pc::ticks_per_day - from;
}

// Expects `call` to start `ticks` after `since`, or at most `slack` ticks
// later (how late the trigger may notice that the time has come).
inline void expect_after(const ProcedureCall& call, uint32_t since, uint32_t ticks, uint32_t slack)
{
    const uint32_t elapsed = ticks_between(since, call.start);
    EXPECT_GE(elapsed, ticks) << call;
    EXPECT_LE(elapsed, ticks + slack) << call;
}

}  // namespace dosgfx::testing
