// The host's colour strings: pairs "fore/back" separated by commas, each pair
// one VGA attribute byte (bits 0-2 fore colour, bit 3 bright, bits 4-6 back
// colour, bit 7 blink or bright background).
//
// Inside a pair, letters are OR-ed into the current half (N B G BG R RB GR
// W, case-insensitive, in any order), '/' switches to the back half, '+'
// sets bit 3 and '*' bit 7 wherever they stand, a number 0..15 sets the whole
// nibble of the current half, I is inverse (black on white, what follows is
// the back half), X blanks both colours (keeping + and *), U is underline,
// which colour hardware shows as a blue foreground. Anything else is
// ignored; a pair with nothing in it is empty.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dosgfx {

// The colour slots of the host's current setting, in this order.
namespace color_slot {
inline constexpr size_t standard = 0;
inline constexpr size_t enhanced = 1;
inline constexpr size_t border = 2;
inline constexpr size_t background = 3;
inline constexpr size_t unselected = 4;
inline constexpr size_t count = 5;
}  // namespace color_slot

// One pair of `text` from *index on, up to the next comma or the end;
// *index moves past the pair and its comma. nullopt for an empty pair.
std::optional<uint8_t> parse_color_pair(std::string_view text, size_t* index);

// The host's colour setting: five slots or more (extra pairs are kept).
struct ColorSetting {
    std::vector<uint8_t> slots = default_slots();
    // COLORSELECT's slot: the one console output and DEVOUT write in; a
    // new setting selects Standard again.
    size_t selected = color_slot::standard;

    static std::vector<uint8_t> default_slots() { return {0x07, 0x70, 0x00, 0x00, 0x70}; }

    // What SETCOLOR does with a new string: an empty string gives the
    // defaults; otherwise each non-empty pair sets its slot, an empty one
    // leaves it, and setting Enhanced also sets Unselected (a fifth pair
    // then overrides that).
    void apply(std::string_view text);
    // The setting as SETCOLOR returns it: "W/N,N/W,N/N,N/N,N/W".
    std::string text() const;
};

// One attribute as the host writes it back: colours B, G, R in that order
// (W for all three, N for none), '+' after the fore colour, '*' after the
// back colour.
std::string attribute_text(uint8_t attribute);

}  // namespace dosgfx
