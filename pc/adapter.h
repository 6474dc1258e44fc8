// Which video adapter the virtual PC has.
#pragma once

#include <cstdint>

namespace pc {

enum class Adapter : uint8_t {
    svga,  // VGA with the VESA BIOS extension in its ROM
    vga,   // plain VGA: no extension, AH=4Fh calls come back untouched
};

}  // namespace pc
