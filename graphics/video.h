// Video modes, the segment table and direct VGA register work.
#pragma once

#include <cstdint>

#include "host/far_ptr.h"

namespace dosgfx {

// Pointers to the PC's fixed real-mode memory areas, built by VINITVIDEO and
// kept for the life of the program. Null until built.
struct SegmentTable {
    FarPtr text_buffer;      // B800:0000 (B000:0000 for mode 7), 32 KB
    FarPtr graphics_window;  // A000:0000, 64 KB
    FarPtr data_area_0040;   // 0040:0000, the BIOS data area, 256 bytes
    FarPtr vector_table;     // 0000:0000, vectors 00h-3Fh, 256 bytes
    FarPtr data_area_0050;   // 0050:0000, 256 bytes
};

SegmentTable& segment_table();

// Reads the current BIOS mode (AH=0Fh, bit 7 as reported) and, when `mode` is
// not 0, sets the mode in its low byte (AH=00h). Returns the mode replaced.
uint8_t set_video_mode(uint16_t mode);

// A pointer to a font of the video BIOS: non-zero `installed` gives the
// graphics font of vector 43h (made afresh on each call, releasing the last
// one), zero the ROM 8x16 font (made once and kept).
FarPtr font_pointer(uint16_t installed);

// Forgets the segment table and the font cache without releasing them: their
// pointers belonged to an earlier host. Called when the library is registered
// with a new host, so each host's program starts with nothing built.
void reset_video_state();

// Host-callable functions.
void VINITVIDEO();
void VIDEOMODE();
void EGAMODE();
void VGAMODE();
void MCGAMODE();
void TEXTMODE();
void SETORIGIN();
void GETPIXEL();
void ALLPLANES();

}  // namespace dosgfx
