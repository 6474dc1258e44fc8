// Which video adapter the virtual PC has.
#pragma once

#include <cstdint>

namespace pc {

enum class Adapter : uint8_t {
    svga,    // VGA with the VESA BIOS extension 2.0 in its ROM
    vga,     // plain VGA: no extension, AH=4Fh calls come back untouched
    svga12,  // the same card with an older ROM: VESA BIOS extension 1.2
};

}  // namespace pc
