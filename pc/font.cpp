/*
 * Turns PSF console font files into three 256-character tables and writes them into the emulated
 * video ROM. A file is inflated into a byte buffer, parsed into a PsfFont, checked by usable for
 * the exact shape, and only then copied into a fixed array. load_rom_fonts starts with the 8x16
 * font, which has to load, because the other two sizes are derived from it when their own files
 * fail. Parsing reports failure through an empty optional and an error string; an unusable 8x16
 * font becomes an exception.
 */
#include "pc/font.h"

#include <zlib.h>

#include <cstring>
#include <stdexcept>

#include "pc/memory.h"
#include "pc/vga/video_rom.h"

namespace pc {

namespace {

// PSF file headers (little-endian).
constexpr uint8_t psf1_magic[2] = {0x36, 0x04};
constexpr uint8_t psf1_mode_512 = 0x01;
constexpr uint8_t psf2_magic[4] = {0x72, 0xB5, 0x4A, 0x86};
constexpr size_t psf2_header_size = 32;
constexpr size_t max_file_bytes = 4u << 20;

// Builds the value byte by byte, so neither alignment nor the host's byte order matters: 20 00 00
// 00 gives 32. The casts come before the shifts because a top byte of 80h or more would not fit a
// signed int.
uint32_t le32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

// Code page 865 differs from 437 in three places; the 437 glyphs are in the
// cp850 font at these codes.
struct Patch {
    uint8_t code;       // in code page 437
    uint8_t from_850;  // the same character in code page 850
};
constexpr Patch cp865_to_437[] = {
    {0x9B, 0xBD},  // cent sign
    {0x9D, 0xBE},  // yen sign
    {0xAF, 0xAF},  // right-pointing double angle quotation mark
};

// Takes the first 256 glyphs and leaves the rest of a larger font. The caller must have passed the
// font through usable: N has to be 256 * height, and each glyph must hold at least height bytes.
template <size_t N>
void copy_font(std::array<uint8_t, N>& out, const PsfFont& font)
{
    for (unsigned c = 0; c < 256; ++c)
        std::memcpy(out.data() + c * font.height, font.glyphs.data() + c * font.bytes_per_glyph, font.height);
}

// An empty optional gives false, so a failed read and a font of the wrong shape are handled alike.
bool usable(const std::optional<PsfFont>& font, unsigned height)
{
    return font && font->width == 8 && font->height == height && font->glyph_count >= 256 && font->bytes_per_glyph == height;
}

// Builds a font of `height` rows from cp865 and cp850 fonts of that height.
template <size_t N>
bool load_cp437_from_865(std::array<uint8_t, N>& out, const std::string& dir, unsigned height, std::string& source)
{
    std::string error;
    std::string suffix = "-8x" + std::to_string(height) + ".psf.gz";
    auto base = read_psf_file(dir + "/cp865" + suffix, error);
    auto patch = read_psf_file(dir + "/cp850" + suffix, error);
    // Both files are checked before the first copy, so a false return leaves out and source
    // untouched for the caller's fallback. The error text is dropped, as the fallback replaces the
    // failure.
    if (!usable(base, height) || !usable(patch, height))
        return false;
    copy_font(out, *base);
    // For 8x14, code 9Bh is overwritten at byte 155 * 14 = 2170 with the glyph at 189 * 14 = 2646
    // of the cp850 font.
    for (const Patch& p : cp865_to_437)
        std::memcpy(out.data() + p.code * height, patch->glyphs.data() + p.from_850 * height, height);
    source = "cp865" + suffix + " with cp850" + suffix;
    return true;
}

}  // namespace

std::optional<PsfFont> parse_psf(std::span<const uint8_t> bytes, std::string& error)
{
    PsfFont font;
    size_t data_offset = 0;
    // A version 1 header is four bytes: magic, mode and glyph height. Width is fixed at 8, so the
    // height is also the bytes per glyph.
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), psf1_magic, 2) == 0) {
        font.width = 8;
        font.height = bytes[3];
        font.bytes_per_glyph = bytes[3];
        font.glyph_count = (bytes[2] & psf1_mode_512) ? 512 : 256;
        data_offset = 4;
    } else if (bytes.size() >= psf2_header_size && std::memcmp(bytes.data(), psf2_magic, 4) == 0) {
        uint32_t header_size = le32(bytes.data() + 8);
        uint32_t count = le32(bytes.data() + 16);
        uint32_t glyph_bytes = le32(bytes.data() + 20);
        uint32_t height = le32(bytes.data() + 24);
        uint32_t width = le32(bytes.data() + 28);
        // A row is padded to whole bytes: a 9x16 glyph needs (9 + 7) / 8 = 2 bytes a row, 32 in
        // all. The limits keep the later size sum small, and glyph_bytes must agree with the
        // dimensions so that rows can be found by position.
        if (header_size < psf2_header_size || width == 0 || width > 32 || height == 0 || height > 64 ||
            count == 0 || count > 65536 || glyph_bytes != height * ((width + 7) / 8)) {
            error = "bad PSF2 header";
            return std::nullopt;
        }
        font.width = width;
        font.height = height;
        font.bytes_per_glyph = glyph_bytes;
        font.glyph_count = count;
        data_offset = header_size;
    } else {
        error = "not a PSF font";
        return std::nullopt;
    }
    // Only version 1 can get here with no rows; it would need 0 bytes of glyph data and pass the
    // length test below.
    if (font.height == 0) {
        error = "PSF font with no rows";
        return std::nullopt;
    }
    uint64_t need = static_cast<uint64_t>(font.glyph_count) * font.bytes_per_glyph;
    // The offset is compared first, so the subtraction cannot wrap below zero. Bytes after the
    // glyphs, such as a Unicode table, are accepted and ignored.
    if (data_offset > bytes.size() || need > bytes.size() - data_offset) {
        error = "PSF font is cut short";
        return std::nullopt;
    }
    font.glyphs.assign(bytes.begin() + static_cast<std::ptrdiff_t>(data_offset),
                       bytes.begin() + static_cast<std::ptrdiff_t>(data_offset + need));
    return font;
}

std::optional<PsfFont> read_psf_file(const std::string& path, std::string& error)
{
    // gzread reads plain files unchanged, so one path serves both.
    gzFile file = gzopen(path.c_str(), "rb");
    if (file == nullptr) {
        error = "cannot open " + path;
        return std::nullopt;
    }
    std::vector<uint8_t> bytes;
    uint8_t buffer[16384];
    bool failed = false;
    for (;;) {
        int got = gzread(file, buffer, sizeof buffer);
        if (got < 0) {
            failed = true;
            break;
        }
        if (got == 0)
            break;
        // The limit applies to inflated bytes and is tested before appending, so a small file that
        // expands enormously stops early. Exactly 4 MB still passes.
        if (bytes.size() + static_cast<size_t>(got) > max_file_bytes) {
            failed = true;
            break;
        }
        bytes.insert(bytes.end(), buffer, buffer + got);
    }
    gzclose(file);
    if (failed) {
        error = "cannot read " + path + " (damaged or too large)";
        return std::nullopt;
    }
    auto font = parse_psf(bytes, error);
    if (!font)
        error = path + ": " + error;
    return font;
}

// Any height other than 8 or 14 gets the 8x16 glyph. The span points into this object's arrays, so
// it must not outlive them; an 8-bit code cannot run past their 256 entries.
std::span<const uint8_t> RomFonts::glyph(unsigned height, uint8_t code) const
{
    switch (height) {
    case 8: return {font_8x8.data() + code * 8u, 8};
    case 14: return {font_8x14.data() + code * 14u, 14};
    default: return {font_8x16.data() + code * 16u, 16};
    }
}

RomFonts load_rom_fonts(const std::string& font_dir)
{
    RomFonts fonts;
    std::string error;
    std::string path16 = font_dir + "/default8x16.psf.gz";
    auto font16 = read_psf_file(path16, error);
    if (!font16)
        throw std::runtime_error("cannot load the VGA ROM font: " + error);
    if (!usable(font16, 16))
        throw std::runtime_error("cannot load the VGA ROM font: " + path16 + " is not an 8x16 font of 256 characters");
    copy_font(fonts.font_8x16, *font16);
    fonts.source_8x16 = "default8x16.psf.gz";

    // Has to follow the 8x16 copy above, which the fallback reads. Rows 1 to 14 are kept, rows 0
    // and 15 dropped.
    if (!load_cp437_from_865(fonts.font_8x14, font_dir, 14, fonts.source_8x14)) {
        // Drop the top and bottom rows, blank in nearly every 8x16 glyph; box
        // drawing characters stay joined.
        for (unsigned c = 0; c < 256; ++c)
            std::memcpy(fonts.font_8x14.data() + c * 14, fonts.font_8x16.data() + c * 16 + 1, 14);
        fonts.source_8x14 = "derived from default8x16.psf.gz";
    }
    // In the fallback, row r is the OR of rows 2r and 2r + 1, so a dot set in either survives: 18h
    // and 3Ch give 3Ch.
    if (!load_cp437_from_865(fonts.font_8x8, font_dir, 8, fonts.source_8x8)) {
        // Merge each pair of rows.
        for (unsigned c = 0; c < 256; ++c)
            for (unsigned r = 0; r < 8; ++r)
                fonts.font_8x8[c * 8 + r] = static_cast<uint8_t>(fonts.font_8x16[c * 16 + 2 * r] | fonts.font_8x16[c * 16 + 2 * r + 1]);
        fonts.source_8x8 = "derived from default8x16.psf.gz";
    }
    return fonts;
}

void install_rom_fonts(Memory& memory, const RomFonts& fonts)
{
    // Offsets are relative to the video ROM; video_rom::linear turns them into memory addresses.
    auto put = [&memory](uint16_t offset, std::span<const uint8_t> bytes) {
        auto span = memory.plain_span(video_rom::linear(offset), bytes.size());
        std::memcpy(span.data(), bytes.data(), bytes.size());
    };
    // Option ROM header: signature and size in 512-byte blocks.
    const uint8_t header[3] = {0x55, 0xAA, static_cast<uint8_t>(video_rom_size / 512)};
    put(0, header);
    put(video_rom::font_8x8, fonts.font_8x8);
    put(video_rom::font_8x14, fonts.font_8x14);
    put(video_rom::font_8x16, fonts.font_8x16);
    // A zero in place of the first character code ends the 9x14 replacement table at once, leaving
    // it with no entries.
    const uint8_t end_of_table[1] = {0x00};
    put(video_rom::alt_9x14, end_of_table);
}

}  // namespace pc
