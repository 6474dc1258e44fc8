// A wait for a key with no key to come lets the time pass at once up to the
// next moment an idle procedure is due, and calls it exactly as polling
// through the wait would.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "host/host.h"
#include "host/host_impl.h"
#include "library/registry.h"
#include "rtl/builtins.h"
#include "lang/host_functions.h"
#include "lang/program.h"
#include "pc/machine.h"
#include "rtl/builtins.h"

namespace dosgfx {
namespace {

// A wait with no key to come lets the time pass at once up to the next
// moment anything is due, calling what is due exactly as polling through it
// would: the same procedures at the same virtual times, the same count of
// empty polls and idle events, the same end.
struct WaitRecord {
    std::vector<std::pair<std::string, uint64_t>> calls;  // procedure and reason, at the cycle
    uint64_t end = 0;
    uint32_t empty_polls = 0;
    uint64_t idle_events = 0;
};

WaitRecord wait_with_triggers(const std::string& program, bool skip)
{
    pc::Machine machine;
    Host host(machine);
    lang::HostFunctions functions(host);
    host.impl().keywait.set_skip_empty_polls(skip);
    register_builtins(host);
    register_library(host);
    WaitRecord record;
    host.register_value_function("LOGCALL", [&](const std::vector<Value>& args) {
        record.calls.emplace_back(args[0].as_string() + " " + std::to_string(static_cast<int>(args[1].as_double())),
                                  machine.clock().now());
        return Value();
    });
    auto loaded = lang::Program::load({{"t.prg", program}}, functions);
    loaded->run();
    record.end = machine.clock().now();
    record.empty_polls = host.impl().keywait.empty_polls();
    record.idle_events = host.impl().keywait.idle_events_raised();
    lang::release_program_cycles();
    return record;
}

TEST(WaitWithNoKeys, PassesAtOnceWithTheCallsOfPolling)
{
    const char* programs[] = {
        // The idle procedure every 60 s of a 10-minute wait.
        "DOIDLE('IDLER', 60)\nINKEY(600)\n"
        "PROCEDURE IDLER(n)\n   LOGCALL('IDLER', n)\n",
        // DOEVERY besides, on its own beat, with a procedure that takes
        // time of its own (a tone of two ticks).
        "DOIDLE('IDLER', 7.5)\nDOEVERY('BEAT', 3)\nINKEY(100)\n"
        "PROCEDURE IDLER(n)\n   LOGCALL('IDLER', n)\n"
        "PROCEDURE BEAT(n)\n   LOGCALL('BEAT', n)\n   TONE(440, 2)\n",
        // A procedure replaced during the wait is told so (3000) as before.
        "DOEVERY('FIRST', 2)\nINKEY(5)\nDOEVERY('SECOND', 2)\nINKEY(5)\n"
        "PROCEDURE FIRST(n)\n   LOGCALL('FIRST', n)\n"
        "PROCEDURE SECOND(n)\n   LOGCALL('SECOND', n)\n",
    };
    for (const char* program : programs) {
        SCOPED_TRACE(program);
        const WaitRecord polled = wait_with_triggers(program, false);
        const WaitRecord skipped = wait_with_triggers(program, true);
        EXPECT_FALSE(polled.calls.empty());
        EXPECT_EQ(skipped.calls, polled.calls);
        EXPECT_EQ(skipped.end, polled.end);
        EXPECT_EQ(skipped.empty_polls, polled.empty_polls);
        EXPECT_EQ(skipped.idle_events, polled.idle_events);
    }
}

}  // namespace
}  // namespace dosgfx
