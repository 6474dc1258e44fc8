// The choices the GIF viewer makes where a file or a screen leaves the
// outcome open, in one place: the viewer follows them and the tests' plain
// model of the viewer reads them from here, so that the two cannot drift
// apart.
#pragma once

#include <cstdint>

#include "util/video_bios.h"

namespace dosgfx::gif_rules {

// A minimum code size outside these bounds ends the image before any data
// are read: nothing is drawn, and the walk goes on at the image's first
// sub-block size byte, taken as a block introducer.
inline constexpr int lowest_min_code_size = 2;
inline constexpr int highest_min_code_size = 8;

// A sub-block that delivers fewer bytes than its size byte announces ends
// the image: none of its bytes are decoded (a code that began in the
// sub-block before it is lost with it).
inline constexpr bool short_sub_block_decoded = false;

// Every way an image's data end (the end code, a terminator or the end of
// the file before it, a short sub-block, a bad code) shows exactly the pixels
// decoded up to there: the part of the 16 KB chunk filled so far is copied,
// and never the bytes after it.
inline constexpr bool partial_chunk_shown = true;

// The single window of mode 13h is never moved: the window position wraps at
// 64 KB, so that the pixels past the first 64 KB of a picture overwrite the
// window from its start.
inline constexpr uint32_t single_window_bytes = 0x10000;

// Banked, pixels past the adapter's video memory: the BIOS refuses to move
// window A there (AX other than 004Fh after 4F05h). The viewer then stops
// drawing: nothing more is copied, and the call returns false with what it
// drew left on the screen.
inline constexpr uint16_t window_move_done = bios::vbe_ok;

// The mode is selected again before a banked picture with bit 15 (keep
// display memory) set by OR, so that a mode number that already has it keeps
// it.
inline constexpr uint16_t keep_display_memory = bios::vbe_keep_memory;

}  // namespace dosgfx::gif_rules
