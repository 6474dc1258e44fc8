// The video BIOS's mode parameter tables: what it programs into the card for
// each mode it can set, and what it records in the BIOS data area.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "pc/vga/rgb.h"

namespace pc {

// cga4 and cga2 are the CGA graphics modes 04h/05h and 06h: 2 and 1 bits a
// pixel at B800h, even rows in the first 8 KB and odd rows in the second.
enum class ModeKind : uint8_t { text, planar16, vga256, packed256, cga4, cga2 };
// cga64 is the DAC of the 200-line modes: bits 0-2 blue, green, red and bit 4
// intensity, as a CGA shows its 16 colours.
enum class PaletteKind : uint8_t { ega64, mono, vga256, cga64 };

struct VideoModeParams {
    uint8_t bios_number;   // int 10h AH=00h number (the adapter's own for VBE modes)
    uint16_t vbe_number;   // VBE mode number, 0 for the VGA modes
    ModeKind kind;
    uint16_t width;        // pixels (graphics) or characters (text)
    uint16_t height;       // pixels or text rows
    uint8_t char_height;   // BIOS data 0085h
    uint16_t page_size;    // BIOS data 004Ch
    uint16_t pitch;        // bytes per scan line (graphics)
    uint16_t segment;      // where the CPU sees the picture
    uint8_t crt_mode;      // BIOS data 0065h
    PaletteKind palette;
    uint8_t misc_output;
    std::array<uint8_t, 4> sequencer;   // 01h-04h
    std::array<uint8_t, 25> crtc;       // 00h-18h
    std::array<uint8_t, 9> graphics;    // 00h-08h
    std::array<uint8_t, 20> attribute;  // 00h-13h
    uint8_t ext_mode;   // CRTC 30h
    uint8_t ext_clock;  // CRTC 34h
    uint8_t ext_vertical_overflow;  // CRTC 35h

    bool is_text() const { return kind == ModeKind::text; }
    bool is_cga() const { return kind == ModeKind::cga4 || kind == ModeKind::cga2; }
    uint8_t columns() const { return static_cast<uint8_t>(is_text() ? width : width / 8); }
    uint8_t rows() const { return static_cast<uint8_t>(is_text() ? height : height / char_height); }
};

// The mode with this int 10h AH=00h number (bit 7 already removed), or null.
// Extended modes are found only when `extensions` is set.
const VideoModeParams* find_bios_mode(uint8_t number, bool extensions);
// The mode with this VBE number (bits 9-15 already removed), or null.
const VideoModeParams* find_vbe_mode(uint16_t number);
// The VBE modes in the order the mode list gives them.
std::span<const VideoModeParams* const> vbe_modes();

// Default DAC contents.
std::array<Rgb666, 256> default_palette(PaletteKind kind);

}  // namespace pc
