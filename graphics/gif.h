// GIF pictures (87a and 89a) decoded straight into the graphics window.
//
// The pixels of every image go out as one linear stream, pixel n to byte n of
// video memory, through a 16 KB chunk; the colours of the global colour table
// go to the DAC through the video BIOS. The caller selects the mode first.
#pragma once

namespace dosgfx {

// Host-callable: GIFSHOWVES(file) shows the file in the current VBE 256-colour
// mode, moving window A every 64 KB; GIFSHOW(file) shows it in the single
// 64 KB window of mode 13h. Both return a logical: false when the file cannot
// be opened or read as far as its structure demands, when the segment table
// has not been built, when the host has no room for the working blocks, or
// when the video BIOS refuses to move the window (a bank past video memory,
// or no VESA BIOS): the drawing stops there; true otherwise.
void GIFSHOWVES();
void GIFSHOW();

}  // namespace dosgfx
