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

// Timer ports and the read-back command for counter 0: latch its status
// and its count (bits 5 and 4 clear), counter 0 selected (bit 1).
constexpr uint16_t pit_counter0 = 0x40;
constexpr uint16_t pit_command = 0x43;
constexpr uint8_t readback_counter0 = 0xC2;
// Status byte: bit 7 the OUT pin, bits 5-4 the access mode, bits 3-1 the
// mode (x11b is mode 3).
constexpr uint8_t status_out = 0x80;
constexpr uint8_t status_access_mask = 0x30;
constexpr uint8_t access_low_only = 0x10;
constexpr uint8_t access_high_only = 0x20;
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
    port_out_byte(pit_command, readback_counter0);
    const uint8_t status = port_in_byte(pit_counter0);
    uint16_t count = 0;
    switch (status & status_access_mask) {
    case access_low_only:
        count = port_in_byte(pit_counter0);
        break;
    case access_high_only:
        count = static_cast<uint16_t>(port_in_byte(pit_counter0) << 8);
        break;
    default: {
        const uint8_t low = port_in_byte(pit_counter0);
        count = static_cast<uint16_t>(low | port_in_byte(pit_counter0) << 8);
        break;
    }
    }

    if ((status & status_mode3_bits) == status_mode3_bits) {
        // Square wave: the count falls by 2 from 65536 to 0 twice per tick,
        // OUT high in the first sweep and low in the second. Each sweep is
        // 32768 clocks, 128 units.
        const uint32_t clocks = count == 0 ? 0 : (0x10000u - count) / 2;
        const uint32_t half = (status & status_out) != 0 ? 0 : half_tick_units;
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
