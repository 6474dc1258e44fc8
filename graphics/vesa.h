// VESA BIOS Extension services: presence, version and OEM text, the current
// VBE mode and the display start. Every call goes through real_interrupt.
#pragma once

#include <cstdint>

#include "host/far_ptr.h"

namespace dosgfx {

inline constexpr uint32_t vbe_info_block_size = 256;

// Fills the 256-byte controller information block (which must lie in
// conventional memory) with VBE function 4F00h and returns the AX it gives.
// A block without a real-mode address is not handed to the BIOS: 0.
uint16_t vbe_get_info(FarPtr block);

// Moves window A to `position` (in the mode's granularity) with function
// 4F05h, interrupts off around the call so that no timer tick comes in the
// middle of the move; false when the BIOS refuses (a position past video
// memory, no VBE BIOS).
bool set_window_a(uint16_t position);

// Host-callable functions.
void ISVESA();
void VESAVER();
void VESAOEM();
void VESAMODE();
void VESASTART();

}  // namespace dosgfx
