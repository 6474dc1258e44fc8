// libFuzzer target: the PSF font parser behind the ROM fonts.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "pc/font.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string error;
    auto font = pc::parse_psf(std::span<const uint8_t>(data, size), error);
    if (font && font->glyphs.size() != static_cast<size_t>(font->glyph_count) * font->bytes_per_glyph)
        __builtin_trap();
    return 0;
}
