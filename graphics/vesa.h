// VESA BIOS Extension services: presence, version and OEM text, the current
// VBE mode and the display start. Every call goes through real_interrupt.
#pragma once

#include <cstdint>

#include "host/far_ptr.h"

namespace dosgfx {

// VBE status in AX: AL = 4Fh (function supported), AH = 00h (success).
inline constexpr uint16_t vbe_ok = 0x004F;
inline constexpr uint32_t vbe_info_block_size = 256;

// Fills the 256-byte controller information block (which must lie in
// conventional memory) with VBE function 4F00h and returns the AX it gives.
// A block without a real-mode address is not handed to the BIOS: 0.
uint16_t vbe_get_info(FarPtr block);

// Host-callable functions.
void ISVESA();
void VESAVER();
void VESAOEM();
void VESAMODE();
void VESASTART();

}  // namespace dosgfx
