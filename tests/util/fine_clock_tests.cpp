// The fine clock and its delays measured against the virtual PC's own
// clock, with counter 0 as the BIOS leaves it (mode 3, square wave) and as a
// program may set it (mode 2, rate generator), both with reload 65536.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "pc/io_bus.h"
#include "pc/pit.h"
#include "pc/regs.h"
#include "pc/time_bios.h"
#include "util/fine_clock.h"
#include "util_fixture.h"

namespace dosgfx::testing {
namespace {

enum class TimerMode { square_wave, rate_generator };

std::string mode_name(const ::testing::TestParamInfo<TimerMode>& info)
{
    return info.param == TimerMode::square_wave ? "Mode3" : "Mode2";
}

constexpr uint64_t tick = pc::bios_tick_cycles;
constexpr double cycles_per_unit = tick / 256.0;

class FineClock : public ::testing::TestWithParam<TimerMode> {
protected:
    void SetUp() override
    {
        if (GetParam() == TimerMode::rate_generator) {
            // Counter 0, LSB then MSB, mode 2, binary; count 0 = 65536. The
            // counter starts a fresh period as the count is written.
            f.io().out8(0x43, 0x34);
            f.io().out8(0x40, 0x00);
            f.io().out8(0x40, 0x00);
        }
        mark_origin();
    }

    uint64_t now() { return f.machine().clock().now(); }
    uint32_t bios_ticks() { return f.machine().memory().read32(pc::bda_tick_count); }

    // The start of the current timer period and the tick count during it:
    // from here the clock should read ticks * 256 + cycles since / 256.
    void mark_origin()
    {
        period_start_ = f.machine().pit().next_irq0_time() - tick;
        origin_ticks_ = bios_ticks();
    }
    double true_units(uint64_t t) const
    {
        return origin_ticks_ * 256.0 + static_cast<double>(t - period_start_) / cycles_per_unit;
    }
    // The start of the first timer period at or after `t`.
    uint64_t period_at_or_after(uint64_t t) const
    {
        return period_start_ + (t - period_start_ + tick - 1) / tick * tick;
    }

    // Sets the tick count with the time service (AH = 01h).
    void set_bios_ticks(uint32_t ticks)
    {
        pc::Regs regs;
        regs.ax = 0x0100;
        regs.cx = static_cast<uint16_t>(ticks >> 16);
        regs.dx = static_cast<uint16_t>(ticks);
        f.machine().interrupt(0x1A, regs);
    }

    UtilFixture f;
    uint64_t period_start_ = 0;
    uint32_t origin_ticks_ = 0;
};

TEST_P(FineClock, NeverDecreasesAndFollowsVirtualTime)
{
    struct Reading {
        uint32_t value;
        uint64_t before, after;
    };
    std::vector<Reading> readings;
    const uint64_t end = now() + 4 * tick + tick / 3;
    f.call_with({}, [&] {
        while (now() < end) {
            const uint64_t before = now();
            const uint32_t value = fine_clock();
            readings.push_back({value, before, now()});
        }
    });
    ASSERT_GT(readings.size(), 1000u);
    int faults = 0;
    for (size_t i = 0; i < readings.size() && faults < 5; ++i) {
        const Reading& r = readings[i];
        if (i > 0 && r.value < readings[i - 1].value) {
            ADD_FAILURE() << "reading " << i << " fell from " << readings[i - 1].value << " to " << r.value;
            ++faults;
        }
        // The timer was read somewhere inside the call.
        const double low = true_units(r.before) - 1.0;
        const double high = true_units(r.after) + 1.0;
        if (r.value < low || r.value > high) {
            ADD_FAILURE() << "reading " << i << " is " << r.value << ", virtual time says " << low + 1 << ".."
                          << high - 1;
            ++faults;
        }
    }
    EXPECT_GE(readings.back().value - readings.front().value, 4u * 256) << "four tick boundaries crossed";
}

// The fraction at chosen points of a timer period, the tick count T
// meanwhile: count 0 at the period's start is T x 256 exactly.
TEST_P(FineClock, FractionAtPointsOfATick)
{
    struct Case {
        uint32_t clocks;  // into the period
        uint16_t count;   // what counter 0 holds then
        uint32_t units;   // the reading less T x 256
    };
    // Mode 2: 256 - the count's high byte (count 0 gives 0, high byte 1
    // gives 255, FFh gives 1); in the tick's last 255 clocks (high byte 0,
    // count not 0) the next tick's start.
    const std::vector<Case> rate = {
        {0, 0x0000, 0}, {1, 0xFFFF, 1}, {256, 0xFF00, 1}, {257, 0xFEFF, 2},
        {32768, 0x8000, 128}, {65280, 0x0100, 255}, {65281, 0x00FF, 256}, {65535, 0x0001, 256},
    };
    // Mode 3: the count falls by 2, OUT high for the first half.
    const std::vector<Case> square = {
        {0, 0x0000, 0}, {255, 0xFE02, 0}, {256, 0xFE00, 1}, {32767, 0x0002, 127},
        {32768, 0x0000, 128}, {33024, 0xFE00, 129}, {65535, 0x0002, 255},
    };
    const auto& cases = GetParam() == TimerMode::rate_generator ? rate : square;

    // How long a call takes to reach the timer, from a first traced reading.
    uint64_t latch_delay = 0;
    {
        const uint64_t start = now();
        f.io().clear_trace();
        f.io().set_tracing(true);
        f.call_with({}, [] { fine_clock(); });
        f.io().set_tracing(false);
        const auto trace = only_ports(f.io().trace(), {0x43});
        ASSERT_EQ(trace.size(), 1u);
        latch_delay = trace[0].time - start;
    }

    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.clocks << " clocks into the period");
        const uint64_t period = period_at_or_after(now() + tick);
        f.machine().clock().advance_to(period + c.clocks - latch_delay);
        f.io().clear_trace();
        f.io().set_tracing(true);
        uint32_t value = 0;
        f.call_with({}, [&] { value = fine_clock(); });
        f.io().set_tracing(false);
        // The read-back: command, status, low byte, high byte.
        const auto trace = only_ports(f.io().trace(), {0x40, 0x43});
        ASSERT_EQ(trace.size(), 4u);
        ASSERT_EQ(trace[0], (pc::IoAccess{0x43, 0xC2, pc::IoDir::out, pc::IoWidth::byte, trace[0].time}));
        ASSERT_EQ(trace[0].time, period + c.clocks) << "the reading was not where the case wants it";
        EXPECT_EQ(trace[2].value | trace[3].value << 8, c.count);
        const auto ticks = static_cast<uint32_t>(origin_ticks_ + (period - period_start_) / tick);
        EXPECT_EQ(value, (ticks << 8) + c.units) << "tick " << ticks;
    }
}

TEST_P(FineClock, FinedelayLastsItsCountWithinOneUnit)
{
    struct Case {
        Value n;
        uint32_t units;
    };
    const Case cases[] = {
        {num(0), 0}, {num(1), 1}, {num(255), 255}, {num(256), 256}, {num(1000), 1000},
        {num(65535), 65535}, {num(-1), 65535}, {num(65536 + 300), 300}, {num(-65236), 300},
    };
    // Starting at several points of a tick: its start, either side of the
    // middle, its end.
    const uint32_t phases[] = {0, 5000, 32700, 32800, 65500};
    for (const Case& c : cases) {
        for (uint32_t phase : phases) {
            f.machine().clock().advance_to(period_at_or_after(now() + 1) + phase);
            const uint64_t start = now();
            EXPECT_EQ(f.call("FINEDELAY", {c.n}), nil());
            const double units = static_cast<double>(now() - start) / cycles_per_unit;
            EXPECT_NEAR(units, c.units, 1.0) << "FINEDELAY(" << show(c.n) << ") from " << phase
                                             << " clocks into a tick";
        }
    }
}

TEST_P(FineClock, NoCountWaitsNothing)
{
    for (const std::vector<Value>& args : {std::vector<Value>{}, {nil()}, {str("100")}, {logical(true)}}) {
        const uint64_t start = now();
        EXPECT_EQ(f.call("FINEDELAY", args), nil());
        EXPECT_LT(static_cast<double>(now() - start), cycles_per_unit) << args.size();
    }
    // fine_delay(0) ends at the first reading after the start one.
    f.io().clear_trace();
    f.io().set_tracing(true);
    f.call_with({}, [] { fine_delay(0); });
    f.io().set_tracing(false);
    EXPECT_EQ(only_ports(f.io().trace(), {0x43}).size(), 2u);
}

TEST_P(FineClock, ADelayOverMidnightEndsAfterItsCount)
{
    struct Case {
        uint32_t start_ticks;
        uint16_t units;
    };
    // 1000 units are about four ticks; a day's last tick is 1800AFh.
    const Case cases[] = {{pc::ticks_per_day - 2, 1000}, {pc::ticks_per_day - 1, 300}, {pc::ticks_per_day - 1, 65535}};
    for (const Case& c : cases) {
        f.machine().clock().advance_to(period_at_or_after(now() + 1) + 20000);
        set_bios_ticks(c.start_ticks);
        const uint64_t start = now();
        f.call("FINEDELAY", {num(c.units)});
        const double units = static_cast<double>(now() - start) / cycles_per_unit;
        EXPECT_NEAR(units, c.units, 1.0) << "from tick " << c.start_ticks;
        EXPECT_LT(bios_ticks(), 260u) << "the count went round midnight";
    }
}

INSTANTIATE_TEST_SUITE_P(TimerModes, FineClock,
                         ::testing::Values(TimerMode::square_wave, TimerMode::rate_generator), mode_name);

}  // namespace
}  // namespace dosgfx::testing
