// The steps the box functions share: parameters with defaults, saving and
// restoring the cursor and colour around a box, shadows, titles and the
// cells of a blanking step. Everything is drawn through the host's terminal
// services; nothing here touches video memory.
#pragma once

#include <cstdint>
#include <optional>

#include "host/host_api.h"

namespace dosgfx {

// The attribute of shadow cells (dark grey on black); they keep their
// characters.
inline constexpr uint8_t shadow_attribute = 0x08;
// A blank: the character of the blanking effect, in the fill attribute.
inline constexpr uint8_t blank_char = 0x20;

// host_param_int(n) when parameter n is present (host_param_type not 0),
// else `fallback`.
int16_t int_param_or(int n, int16_t fallback);

// Bytes of a cell buffer for the rectangle with these inclusive corners,
// two a cell: nothing when a corner is negative, the corners are reversed,
// or the size does not fit in 16 bits. Such rectangles lie outside what the
// box functions draw.
std::optional<uint16_t> cell_buffer_size(int top, int left, int bottom, int right);

// Saves the cursor shape into *cursor and the current colour into *saved,
// hides the cursor and makes the box colour current: the first colour pair
// of `colour_text`, or the current colour when it is null.
void box_begin(FarPtr colour_text, uint16_t* cursor, ColorRecord* saved, ColorRecord* box);

// Finishes a box: its shadow when `shadow` is not 0 and the box leaves at
// least one row below and one column right of it on the screen; the title
// when `title_length` (what the host gave for the title parameter) is not 0;
// then the saved cursor shape and colour again.
//
// The title is the text up to its first zero byte, cut to the box's width,
// centred on the top row with a space before and after it, in the box
// colour. The cursor is left after the closing space.
void box_end(int shadow, int top, int left, int bottom, int right, FarPtr title, uint32_t title_length,
             uint16_t cursor, const ColorRecord* saved);

// Gives every on-screen cell of the rectangle the shadow attribute, through
// a cell buffer of its own. An empty or out-of-range rectangle, or no buffer
// to be had, changes nothing.
void shadow_rect(int top, int left, int bottom, int right);

// Writes blanks in `attribute` into the cell buffer at byte offsets start,
// start + step, ... below `limit`. A step of 0 writes nothing.
void blank_cells(FarPtr buffer, uint16_t limit, uint16_t start, uint16_t step, uint8_t attribute);

}  // namespace dosgfx
