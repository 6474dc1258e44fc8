#include "util/fine_clock.h"

#include "host/host_api.h"
#include "host/real_mode.h"
#include "util/hardware.h"

namespace dosgfx {

namespace {

// Interrupt 1Ah, 00h: CX:DX = ticks since midnight (AL, the midnight flag,
// is not used).
constexpr int time_bios = 0x1A;
constexpr uint16_t fn_read_ticks = 0x0000;

// Counting mode x11b in the status byte is mode 3.
constexpr uint8_t status_mode3_bits = 0x06;

constexpr uint32_t half_tick_units = 128;

uint32_t read_ticks()
{
    RealRegs regs;
    regs.ax = fn_read_ticks;
    real_interrupt(time_bios, &regs, &regs);
    return (uint32_t{regs.cx} << 16 | regs.dx) & 0xFFFFFF;
}

// Units of the current tick gone, 0..256, from counter 0's latched status
// and count.
uint32_t tick_units()
{
    const auto [status, count] = read_back_timer0();

    if ((status & status_mode3_bits) == status_mode3_bits) {
        // Square wave: the count falls by 2 from 65536 to 0 twice per tick,
        // OUT high in the first sweep and low in the second. Each sweep is
        // 32768 clocks, 128 units.
        const uint32_t clocks = count == 0 ? 0 : (0x10000u - count) / 2;
        const uint32_t half = (status & timer_status_out) != 0 ? 0 : half_tick_units;
        return half + (clocks >> 8);
    }
    // Rate generator: the count falls by 1 from 65536 (read as 0, the
    // tick's start) to 1 once per tick, and 256 minus its high byte is the
    // fraction. Below 100h, in the tick's last 255 clocks, that is 256: the
    // next tick's start, which the tick count has not reached yet.
    if (count == 0)
        return 0;
    return 0x100u - (count >> 8);
}

}  // namespace

uint32_t fine_clock()
{
    const uint32_t before = read_ticks();
    const uint32_t units = tick_units();
    const uint32_t after = read_ticks();
    // A tick between the two reads: a fraction from the start of a tick
    // belongs to the new count, one from its end to the old.
    const uint32_t ticks = (before == after || units < half_tick_units) ? after : before;
    return (ticks << 8) + units;
}

void fine_delay(uint16_t n)
{
    const uint32_t start = fine_clock();
    for (;;) {
        const uint32_t now = fine_clock();
        // Units since the start, over midnight too.
        const uint32_t gone = now >= start ? now - start : now + (fine_clock_day - start);
        if (gone >= n)
            return;
    }
}

void FINEDELAY()
{
    fine_delay(static_cast<uint16_t>(host_param_int(1)));
}

}  // namespace dosgfx
