// GIF pictures (87a and 89a) decoded straight into the graphics window.
//
// The pixels of every image go out as one linear stream, pixel n to byte n of
// video memory, through a 16 KB chunk; the colours of the global colour table
// go to the DAC through the video BIOS. The caller selects the mode first.
#pragma once

#include <cstdint>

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

// Host-callable: GIFVIEW(file [, loops] [, x, y]) shows the file as its
// format means it in the current 256-colour mode (mode 13h or a VBE mode),
// the logical screen's top left at x, y (each centred when absent) and
// clipped to the screen: each image in its own rectangle, interlaced ones
// in their four passes, local colour tables loaded into the DAC for their
// image (the global one again for the images after), the transparent index
// not drawn, the disposal methods, the delays kept (a key ends the show and
// is taken), the images shown `loops` times (absent or less than 1: as the
// file's application extension says, for ever when it says 0; once without
// one). Returns .T. when every image was shown whole; .F. when the file
// cannot be opened, the mode is not one it draws in, the host has no room
// for the working blocks, the file is damaged (what was drawn stays, the
// image being decoded as far as its data went), or a key or the listener
// ended the show.
void GIFVIEW();

// How the last GIFVIEW call ended.
enum class GifViewEnd : uint8_t {
    complete,          // every image shown whole
    key,               // a key ended the show
    listener,          // the frame listener ended it
    image_incomplete,  // an image's data ended before its last row
    damaged,           // the file's structure ended or went wrong elsewhere
    cannot_show,       // no such file, no 256-colour mode, no room for the working blocks
};
GifViewEnd last_gif_view_end();

// A front end's look at GIFVIEW: called after each image shown whole
// (counting from 0 over the whole show), with `context` as given. Returning
// false ends the show there. One listener at a time; null removes it.
using GifFrameListener = bool (*)(void* context, uint32_t frame);
void set_gif_frame_listener(GifFrameListener listener, void* context);

}  // namespace dosgfx
