// The BIOS's timer services: the IRQ0 tick handler (interrupt 08h's work on
// the data area) and the time-of-day service, interrupt 1Ah.
//
//   0040:006Ch  dword: ticks since midnight, 0..1800AFh
//   0040:0070h  byte: midnight flag, set when the count wraps
#pragma once

#include <cstdint>

#include "pc/regs.h"

namespace pc {

class Memory;

inline constexpr uint32_t bda_tick_count = 0x46C;
inline constexpr uint32_t bda_midnight_flag = 0x470;
// Ticks in a day: the count runs 0..1800AFh and then wraps to 0.
inline constexpr uint32_t ticks_per_day = 0x1800B0;

// One timer tick as the BIOS handles it: increments the tick count; at
// 1800B0h it becomes 0 and the midnight flag is set.
void bios_timer_tick(Memory& memory);

// Interrupt 1Ah. AH=00h: CX:DX = tick count, AL = midnight flag, which the
// read clears. AH=01h: tick count = CX:DX, midnight flag cleared. Any other AH
// returns with the registers unchanged.
void time_bios_service(Memory& memory, Regs& regs);

}  // namespace pc
