// Virtual time: scheduled events in order, cancellation, events scheduled
// from events, a throwing event, pacing against wall time, and a headless run
// that is the same every time.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/keys.h"
#include "core_fixture.h"
#include "pc/keyboard.h"
#include "pc/pit.h"
#include "pc/speaker.h"

namespace {

using pc::Clock;

TEST(Clock, SecondsToCyclesUsesThePitInputClock)
{
    EXPECT_EQ(pc::seconds_to_cycles(1.0), 1'193'182u);
    EXPECT_EQ(pc::seconds_to_cycles(0.5), 596'591u);
    EXPECT_EQ(pc::seconds_to_cycles(0.0), 0u);
    EXPECT_EQ(pc::seconds_to_cycles(61.0), 72'784'102u);
}

TEST(Clock, EventsFireInTimeOrderThenInScheduleOrder)
{
    Clock clock;
    std::vector<std::string> fired;
    clock.schedule(300, [&] { fired.push_back("c@" + std::to_string(clock.now())); });
    clock.schedule(100, [&] { fired.push_back("a@" + std::to_string(clock.now())); });
    clock.schedule(200, [&] { fired.push_back("b1"); });
    clock.schedule(200, [&] { fired.push_back("b2"); });
    EXPECT_EQ(clock.next_event_time(), 100u);

    clock.advance(99);
    EXPECT_TRUE(fired.empty());
    clock.advance(1);
    clock.advance_to(250);
    EXPECT_EQ(fired, (std::vector<std::string>{"a@100", "b1", "b2"}));
    clock.advance_to(100);  // the past: nothing happens
    EXPECT_EQ(clock.now(), 250u);
    clock.advance(1000);
    EXPECT_EQ(fired.back(), "c@1250") << "a long step fires the event with now() at the step's end";
    EXPECT_EQ(clock.next_event_time(), UINT64_MAX);
    EXPECT_EQ(clock.pending_events(), 0u);
}

TEST(Clock, CancelledEventsDoNotFireAndPastEventsFireAtOnce)
{
    Clock clock;
    int fired = 0;
    auto id = clock.schedule(10, [&] { fired += 1; });
    clock.schedule(20, [&] { fired += 10; });
    clock.cancel(id);
    clock.cancel(id);      // twice: harmless
    clock.cancel(999999);  // never scheduled: harmless
    clock.advance(30);
    EXPECT_EQ(fired, 10);

    clock.schedule(5, [&] { fired += 100; });  // already passed
    EXPECT_EQ(fired, 110);
}

TEST(Clock, EventsScheduledByEventsFireInTheSameStepWhenDue)
{
    // A periodic event rescheduling itself, as the timer tick does: one long
    // step fires every period inside it, each seeing the others in order.
    Clock clock;
    std::vector<uint64_t> times;
    std::function<void(uint64_t)> periodic = [&](uint64_t when) {
        times.push_back(when);
        clock.schedule(when + 100, [&, when] { periodic(when + 100); });
    };
    clock.schedule(100, [&] { periodic(100); });
    clock.advance(450);
    EXPECT_EQ(times, (std::vector<uint64_t>{100, 200, 300, 400}));
    EXPECT_EQ(clock.next_event_time(), 500u);
}

TEST(Clock, AThrowingEventLeavesTheClockWorking)
{
    Clock clock;
    int later = 0;
    clock.schedule(10, [] { throw std::runtime_error("device fault"); });
    clock.schedule(20, [&] { ++later; });
    EXPECT_THROW(clock.advance(30), std::runtime_error);
    EXPECT_EQ(clock.now(), 30u);
    clock.advance(1);
    EXPECT_EQ(later, 1) << "events after the throwing one still fire";
    clock.schedule(40, [&] { ++later; });
    clock.advance_to(40);
    EXPECT_EQ(later, 2);
}

// Pacing only ever slows virtual time down to wall time; this checks the
// lower bound (100 ms of virtual time take at least about that long), never
// a speed.
TEST(Clock, PacedModeKeepsVirtualTimeBehindWallTime)
{
    Clock clock;
    clock.set_paced(true);
    EXPECT_TRUE(clock.paced());
    auto started = std::chrono::steady_clock::now();
    for (int i = 0; i < 100; ++i)
        clock.advance(pc::seconds_to_cycles(0.001));
    auto elapsed = std::chrono::steady_clock::now() - started;
    EXPECT_GE(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count(), 95);
    clock.set_paced(false);
    EXPECT_FALSE(clock.paced());
}

// Paced, one long jump of virtual time still fires each event at its own
// moment of wall time, not all of them at the start of the jump.
TEST(Clock, PacedJumpFiresEachEventNoEarlierThanItsWallTime)
{
    Clock clock;
    clock.set_paced(true);
    auto started = std::chrono::steady_clock::now();
    std::vector<long> fired_ms;
    for (double at : {0.05, 0.10})
        clock.schedule(pc::seconds_to_cycles(at), [&] {
            fired_ms.push_back(static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                     std::chrono::steady_clock::now() - started)
                                                     .count()));
        });
    clock.advance(pc::seconds_to_cycles(0.12));
    ASSERT_EQ(fired_ms.size(), 2u);
    EXPECT_GE(fired_ms[0], 45);
    EXPECT_GE(fired_ms[1], 95);
    clock.set_paced(false);
}

// One scripted session on the timer, speaker and keyboard: a key wait, a
// tone, and the fine clock's port sequence. Run twice, it gives the same
// trace, tones and times to the cycle.
struct SessionResult {
    std::vector<pc::IoAccess> trace;
    std::vector<pc::ToneEvent> tones;
    uint64_t end_time = 0;
    uint16_t key = 0;
    uint32_t ticks = 0;
    bool operator==(const SessionResult&) const = default;
};

SessionResult run_session()
{
    pc_test::CoreParts parts;
    pc::Pit pit(parts.io, parts.clock);
    pc::Speaker speaker(parts.io, parts.clock, pit);
    pc::Keyboard keyboard(parts.memory, parts.clock);
    uint32_t ticks = 0;
    pit.set_irq0_handler([&ticks] { ++ticks; });
    keyboard.add_source(test_support::keys_at({{0.25, pc::key::enter}}));
    parts.io.set_tracing(true);

    pc::Regs regs;
    regs.ax = 0x0000;
    keyboard.service(regs);
    parts.io.out8(0x43, 0xB6);
    parts.io.out8(0x42, 0xA9);
    parts.io.out8(0x42, 0x0A);
    parts.io.out8(0x61, static_cast<uint8_t>(parts.io.in8(0x61) | 3));
    parts.clock.advance(pc::seconds_to_cycles(0.1));
    parts.io.out8(0x61, static_cast<uint8_t>(parts.io.in8(0x61) & ~3));
    for (int i = 0; i < 50; ++i) {
        parts.io.out8(0x43, 0x00);
        parts.io.in8(0x40);
        parts.io.in8(0x40);
    }
    return {parts.io.trace(), speaker.events(), parts.clock.now(), regs.ax, ticks};
}

TEST(Clock, AHeadlessRunIsDeterministic)
{
    SessionResult first = run_session();
    SessionResult second = run_session();
    EXPECT_EQ(first.key, pc::key::enter);
    EXPECT_GT(first.ticks, 5u);
    ASSERT_EQ(first.tones.size(), 1u);
    EXPECT_EQ(first, second);
}

}  // namespace
