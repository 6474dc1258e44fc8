// Palette services: the VGA DAC to and from palette strings (RGB triples of
// 6-bit components, register 0 first), 8-bit to 6-bit conversion, and fades
// between black and a palette.
#pragma once

#include <cstdint>

#include "host/far_ptr.h"

namespace dosgfx {

inline constexpr uint32_t palette_registers = 256;
inline constexpr uint32_t palette_bytes = 3 * palette_registers;

// The first `count` DAC registers loaded from, or read into, the RGB triples
// at `colours` (6-bit components) through the video BIOS (AX 1012h / 1017h).
void load_dac_block(FarPtr colours, uint32_t count);
void read_dac_block(FarPtr colours, uint32_t count);

// One DAC register set through the ports: its index (low 8 bits), then red,
// green and blue.
void write_dac_register(uint32_t index, const uint8_t* rgb);

// Fade the first length / 3 DAC registers from the palette's colours down to
// black, or from black up to them, one step per component and pass with one
// vertical retrace wait per pass. Only the first 768 bytes of a longer
// palette are used; registers past the palette are not touched.
void fade_out_palette(FarPtr palette, uint16_t length);
void fade_in_palette(FarPtr palette, uint16_t length);

// Host-callable functions.
void GETPALETTE();
void SETPALETTE();
void PAL8TO6();
void DEGRADE();
void FADEIN();
void ISSCREEN12();

}  // namespace dosgfx
