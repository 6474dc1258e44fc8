// Layout of the video BIOS ROM at C000:0000 (32 KB).
#pragma once

#include <cstdint>

namespace pc::video_rom {

inline constexpr uint16_t segment = 0xC000;

// Offsets inside the ROM segment.
inline constexpr uint16_t font_8x8 = 0x0100;        // 256 x 8 bytes
inline constexpr uint16_t font_8x8_upper = 0x0500;  // its characters 80h-FFh
inline constexpr uint16_t font_8x14 = 0x0900;       // 256 x 14 bytes
inline constexpr uint16_t font_8x16 = 0x1700;       // 256 x 16 bytes
// Alternate 9-dot character tables (a character code, then its glyph; 00h
// ends the table). The 8-dot fonts need no 9-dot replacements: the ninth
// column comes from the line graphics rule of the attribute controller, so
// both tables are empty and share one terminator.
inline constexpr uint16_t alt_9x14 = 0x2710;
inline constexpr uint16_t alt_9x16 = 0x2710;
// VESA BIOS extension data (SVGA adapter only).
inline constexpr uint16_t vbe_mode_list = 0x2EAB;  // words, ending in FFFFh
inline constexpr uint16_t vbe_oem_string = 0x2F01;  // zero-terminated
inline constexpr uint16_t vbe_vendor_name = 0x2F20;
inline constexpr uint16_t vbe_product_name = 0x2F40;
inline constexpr uint16_t vbe_product_revision = 0x2F60;

constexpr uint32_t linear(uint16_t offset) { return (static_cast<uint32_t>(segment) << 4) + offset; }

}  // namespace pc::video_rom
