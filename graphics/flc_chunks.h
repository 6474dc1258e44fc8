// The chunks an FLC file has beyond those of FLI, decoded within the same
// bounds as the FLI chunks (graphics/fli.h).
#pragma once

#include <cstdint>

namespace dosgfx {

// Word delta chunk (type 7): word line count, then per line words of which
// the top two bits say what each is: 11 skips -word lines (as a signed
// word), 10 puts its low byte in the row's last pixel (column width - 1),
// 00 is the packet count of the next row. A packet is a skip byte and a
// signed size: S > 0 copies S words (2S bytes), S < 0 repeats the next word
// -S times. Only the rows with packets count against the line count. A word
// of the form 01 is no opcode: it ends the chunk.
void flc_decode_word_delta(const uint8_t* chunk, uint32_t chunk_size, uint8_t* frame, uint32_t frame_size,
                           uint32_t width, uint32_t pitch);

// 256-level colour chunk (type 4): laid out as the colour chunk of type 11,
// with 8-bit values, stored in the 6-bit palette as value / 4. Colours past
// entry 255 are dropped.
void flc_color256_to_palette(const uint8_t* chunk, uint32_t chunk_size, uint8_t* palette);

}  // namespace dosgfx
