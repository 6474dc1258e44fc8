// The ROM fonts of the video BIOS: 8x8, 8x14 and 8x16 in code page 437 order,
// read at boot from the operating system's console fonts (PSF files, usually
// gzip-compressed) and never stored in this project.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace pc {

class Memory;

// A PSF (version 1 or 2) font: glyphs of `height` rows, one byte per row for
// fonts up to 8 dots wide.
struct PsfFont {
    unsigned width = 0;
    unsigned height = 0;
    unsigned glyph_count = 0;
    unsigned bytes_per_glyph = 0;
    std::vector<uint8_t> glyphs;  // glyph_count * bytes_per_glyph
};

// Parses a PSF font held in memory. Returns nothing and sets `error` for
// anything that is not a whole, well-formed font.
std::optional<PsfFont> parse_psf(std::span<const uint8_t> bytes, std::string& error);

// Reads a font file, gzip-compressed or not (at most 4 MB after inflating).
std::optional<PsfFont> read_psf_file(const std::string& path, std::string& error);

struct RomFonts {
    std::array<uint8_t, 256 * 8> font_8x8{};
    std::array<uint8_t, 256 * 14> font_8x14{};
    std::array<uint8_t, 256 * 16> font_8x16{};
    // Where each height came from, for messages and tests.
    std::string source_8x8, source_8x14, source_8x16;

    std::span<const uint8_t> glyph(unsigned height, uint8_t code) const;
};

// Builds the three ROM fonts from the console fonts in `font_dir`:
//   8x16  default8x16 (code page 437 order)
//   8x14, 8x8  cp865-8x14 / cp865-8x8: code page 865 is 437 but for three
//         characters (9Bh, 9Dh, AFh), which come from the cp850 fonts of the
//         same size (there at BDh, BEh and AFh)
// A missing 8x14 or 8x8 file falls back to a font derived from the 8x16 one.
// Throws std::runtime_error with a clear message when even the 8x16 font
// cannot be read.
RomFonts load_rom_fonts(const std::string& font_dir);

// Copies the fonts into the video ROM image (see pc/vga/video_rom.h).
void install_rom_fonts(Memory& memory, const RomFonts& fonts);

}  // namespace pc
