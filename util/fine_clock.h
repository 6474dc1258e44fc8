// The fine clock: the BIOS tick count with the fraction of the current tick
// read from the timer, in units of 1/256 tick (about 0.2146 ms), and a
// busy-wait delay on it.
#pragma once

#include <cstdint>

namespace dosgfx {

// Units in a day: the tick count runs 0..1800AFh and starts again at
// midnight.
inline constexpr uint32_t fine_clock_day = 0x1800B0u << 8;

// Bits 8-31: the low 24 bits of the BIOS tick count (interrupt 1Ah, 00h);
// bits 0-7: how far the current tick has gone, from timer counter 0 read
// back with its status. In mode 3 (square wave, as the BIOS leaves it) the
// count sweeps twice per tick, and the OUT bit tells the first half from the
// second. In any other mode the fraction is 256 minus the count's high byte,
// so a count of 0 (the tick's start) gives T x 256, a high byte of 1 gives
// T x 256 + 255 and FFh T x 256 + 1; a count from 1 to FFh, the last clocks
// of the tick, gives (T + 1) x 256, where the next tick starts. The clock
// rises monotonically from reading to reading, a tick that comes while it
// is read included, and falls back to 0 at midnight.
uint32_t fine_clock();

// Returns once n units have passed by the fine clock; a wait that spans
// midnight lasts n units as well. Busy-waits: no yield, no masking.
void fine_delay(uint16_t n);

// FINEDELAY(n): fine_delay of the low 16 bits of n taken as unsigned (-1
// waits 65535 units); a missing or non-numeric n waits 0. No result.
void FINEDELAY();

}  // namespace dosgfx
