// Where the animation player's frames and the GIF player's rows go: the
// screen of the current 256-colour mode, mode 13h through its single 64 KB
// window or a VBE mode through window A, moved as a frame's rows cross from
// one window position to the next. Rows lie `pitch` bytes apart, the line
// length 4F06h reports (which may be longer than the mode's width).
#pragma once

#include <cstdint>

#include "host/far_ptr.h"

namespace dosgfx {

class FliScreen {
public:
    // The current mode's screen, found through the video BIOS: false when the
    // mode is no 256-colour mode with one byte a pixel, or when the segment
    // table has not been built.
    [[nodiscard]] bool find();

    uint32_t width() const { return width_; }
    uint32_t height() const { return height_; }
    uint32_t pitch() const { return pitch_; }

    // Copies a frame of width x height pixels, rows `width` bytes apart, to
    // the top left of the screen; the caller has checked that it fits.
    void show(const uint8_t* frame, uint32_t width, uint32_t height);

    // Copies `count` bytes to video memory from linear offset `at` on, in
    // pieces that each lie within one window position; fills them with one
    // value; reads them back.
    void copy(uint32_t at, const uint8_t* from, uint32_t count);
    void fill(uint32_t at, uint8_t value, uint32_t count);
    void read(uint32_t at, uint8_t* to, uint32_t count);

private:
    // Calls piece(offset in the window, bytes done so far, count) for each
    // piece of [at, at + count) that lies within one window position.
    template <typename Piece>
    void each_piece(uint32_t at, uint32_t count, Piece piece);
    void set_window(uint32_t position);

    FarPtr window_;
    uint32_t width_ = 0;
    uint32_t height_ = 0;
    uint32_t pitch_ = 0;
    bool banked_ = false;
    uint32_t granularity_ = 0;   // bytes between two window positions
    uint32_t window_size_ = 0;   // bytes the window shows
    uint32_t position_ = 0;      // the window's position, valid when placed_
    bool placed_ = false;
};

}  // namespace dosgfx
