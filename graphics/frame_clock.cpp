#include "graphics/frame_clock.h"

#include "host/idle_polls.h"
#include "host/real_mode.h"
#include "util/hardware.h"

namespace dosgfx {

namespace {

// The PIT (8254): channel 0 runs as the BIOS leaves it, one period of 65,536
// input cycles a timer tick.
constexpr uint8_t mode_3 = 0x06;       // square wave (also read as 0x0E)
constexpr uint8_t mode_3_alias = 0x0E;
constexpr uint64_t cycles_per_tick = 0x10000;

// The BIOS data area's tick count, and the count at which it passes
// midnight and starts from 0.
constexpr uint16_t bda_segment = 0x0040;
constexpr uint16_t bda_tick_count = 0x006C;
constexpr uint64_t ticks_per_day = 0x1800B0;

// No round measured yet.
constexpr uint64_t no_step = UINT64_MAX;

// Cycles of the tick gone by, from channel 0's count and OUT. In mode 3 the
// count falls by 2 each cycle, from 65,536 to 0 twice a tick, OUT high in the
// first half; in mode 2 it falls by 1 once a tick.
uint32_t cycles_into_tick(uint8_t status, uint32_t count)
{
    if (count == 0)
        count = 0x10000;
    const uint32_t gone = 0x10000 - count;
    const uint8_t mode = status & timer_status_mode;
    if (mode == mode_3 || mode == mode_3_alias)
        return (status & timer_status_out) != 0 ? gone / 2 : 0x8000 + gone / 2;
    return gone;
}

}  // namespace

FrameClock::FrameClock() : tick_count_(real_pointer(bda_tick_count, bda_segment, 4))
{
    last_raw_ = read_raw();
}

FrameClock::~FrameClock()
{
    if (tick_count_)
        real_pointer_release(tick_count_);
}

uint64_t FrameClock::read_raw()
{
    if (!tick_count_)
        return 0;
    for (;;) {
        const uint32_t ticks = far_read16(tick_count_, 0) | (static_cast<uint32_t>(far_read16(tick_count_, 2)) << 16);
        const TimerReading timer = read_back_timer0();
        const uint32_t again = far_read16(tick_count_, 0) | (static_cast<uint32_t>(far_read16(tick_count_, 2)) << 16);
        // A tick that came between the two reads of the count: read again.
        if (again == ticks)
            return ticks * cycles_per_tick + cycles_into_tick(timer.status, timer.count);
    }
}

uint64_t FrameClock::now()
{
    const uint64_t raw = read_raw();
    uint64_t step = 0;
    if (raw >= last_raw_)
        step = raw - last_raw_;
    else if (last_raw_ - raw > cycles_per_tick * (ticks_per_day / 2))
        step = raw + ticks_per_day * cycles_per_tick - last_raw_;  // midnight passed
    // A reading a little behind the last one (the count latched just before
    // its tick was counted) stands still instead of going back.
    if (raw >= last_raw_ || step > 0)
        last_raw_ = raw;
    elapsed_ += step;
    return elapsed_;
}

bool FrameClock::wait_until(uint64_t deadline)
{
    uint64_t last = 0;
    uint64_t last_step = no_step;
    bool first = true;
    for (;;) {
        if (key_ready() != 0) {
            key_read();
            return true;
        }
        uint64_t t = now();
        if (t >= deadline)
            return false;
        // Two rounds in a row that took the same time: while no key comes
        // the rounds to come take it too, and those whose reading stays
        // before the deadline may pass at once; the host lets as many pass
        // as nothing can interrupt. The rounds after them run as before,
        // so the wait ends at the same moment as polling all the way.
        const uint64_t step = first ? no_step : t - last;
        if (step != no_step && step != 0 && step == last_step) {
            const uint64_t passed = pass_idle_key_polls((deadline - t - 1) / step, step);
            if (passed != 0) {
                const uint64_t cycles = passed * step;
                elapsed_ += cycles;
                last_raw_ = (last_raw_ + cycles) % (ticks_per_day * cycles_per_tick);
                t += cycles;
            }
        }
        first = false;
        last_step = step;
        last = t;
    }
}

}  // namespace dosgfx
