// Colour types of the video path: the DAC holds 6-bit components, the display
// and image files use 8-bit ones.
#pragma once

#include <cstdint>

namespace pc {

struct Rgb666 {
    uint8_t r = 0, g = 0, b = 0;  // each 0..3Fh
    bool operator==(const Rgb666&) const = default;
};

struct Rgb888 {
    uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb888&) const = default;
};

// A 6-bit DAC level to 8 bits, spreading 0..3Fh over 0..FFh so that 3Fh is
// full white: the top bits are repeated into the low ones.
constexpr uint8_t dac_level_to_8bit(uint8_t v)
{
    v &= 0x3F;
    return static_cast<uint8_t>((v << 2) | (v >> 4));
}

constexpr Rgb888 to_rgb888(Rgb666 c)
{
    return {dac_level_to_8bit(c.r), dac_level_to_8bit(c.g), dac_level_to_8bit(c.b)};
}

// 8-bit components to the DAC's 6 bits (drops the two low bits).
constexpr Rgb666 to_rgb666(Rgb888 c)
{
    return {static_cast<uint8_t>(c.r >> 2), static_cast<uint8_t>(c.g >> 2), static_cast<uint8_t>(c.b >> 2)};
}

}  // namespace pc
