#include "graphics/fli_screen.h"

#include <algorithm>

#include "graphics/vesa.h"
#include "graphics/video.h"
#include "host/real_mode.h"
#include "util/video_bios.h"

namespace dosgfx {

namespace {

constexpr uint16_t vbe_mode_number = 0x3FFF;      // bits 14 (linear buffer) and 15 (keep memory) off
constexpr uint16_t first_vbe_mode = 0x100;
constexpr uint8_t mode_13h = 0x13;
constexpr uint8_t mode_number = 0x7F;             // bit 7: memory kept

// Mode 13h: 320x200, one byte a pixel, all in the 64 KB window.
constexpr uint32_t mode_13h_width = 320;
constexpr uint32_t mode_13h_height = 200;

// The VBE mode information block: the fields read here.
constexpr uint32_t mode_info_size = 256;
constexpr uint32_t info_attributes = 0x00;
constexpr uint32_t info_window_a = 0x02;
constexpr uint32_t info_granularity_kb = 0x04;
constexpr uint32_t info_window_kb = 0x06;
constexpr uint32_t info_pitch = 0x10;
constexpr uint32_t info_width = 0x12;
constexpr uint32_t info_height = 0x14;
constexpr uint32_t info_planes = 0x18;
constexpr uint32_t info_bits_per_pixel = 0x19;
constexpr uint32_t info_memory_model = 0x1B;
constexpr uint16_t attribute_supported = 0x0001;
constexpr uint16_t attribute_graphics = 0x0010;
// Bit 0: the window exists; bit 2: it can be written. Both are required.
constexpr uint8_t window_exists_writable = 0x05;
constexpr uint8_t packed_pixel = 4;

}  // namespace

bool FliScreen::find()
{
    window_ = segment_table().graphics_window;
    if (!window_)
        return false;

    RealRegs regs;
    regs.ax = bios::vbe_current_mode;
    real_interrupt(bios::video, &regs, &regs);
    const uint16_t vbe_mode = regs.bx & vbe_mode_number;
    // A reported 0x4101 has become 0x101 here. Without a VBE answer, or with a number below 0x100,
    // the mode 13h test further down decides.
    if (regs.ax == bios::vbe_ok && vbe_mode >= first_vbe_mode) {
        const FarPtr info = low_memory_alloc(mode_info_size);
        if (!info)
            return false;
        // The segment is in the high half and the offset in the low half, as ES:DI needs them.
        const uint32_t address = real_address_of(info);
        regs = {};
        regs.ax = bios::vbe_mode_info;
        regs.cx = vbe_mode;
        regs.es = static_cast<uint16_t>(address >> 16);
        regs.di = static_cast<uint16_t>(address);
        real_interrupt(bios::video, &regs, &regs);
        const bool answered = regs.ax == bios::vbe_ok;
        const uint16_t attributes = far_read16(info, info_attributes);
        const uint8_t window_a = far_read8(info, info_window_a);
        granularity_ = far_read16(info, info_granularity_kb) * 1024u;
        window_size_ = far_read16(info, info_window_kb) * 1024u;
        pitch_ = far_read16(info, info_pitch);
        width_ = far_read16(info, info_width);
        height_ = far_read16(info, info_height);
        const bool packed_bytes = far_read8(info, info_planes) == 1 && far_read8(info, info_bits_per_pixel) == 8 &&
                                  far_read8(info, info_memory_model) == packed_pixel;
        // The fields are already copied out, so the block is given back before the checks and no
        // return below can leak it.
        low_memory_free(info);
        if (!answered || (attributes & (attribute_supported | attribute_graphics)) !=
                             (attribute_supported | attribute_graphics) ||
            (window_a & window_exists_writable) != window_exists_writable || !packed_bytes || granularity_ == 0 ||
            window_size_ == 0 || window_size_ > window_.limit)
            return false;
        // The scan line as set now (4F06h may have made it longer than the
        // mode's own).
        regs = {};
        regs.ax = bios::vbe_line_length;
        regs.bx = 0x0001;
        real_interrupt(bios::video, &regs, &regs);
        if (regs.ax == bios::vbe_ok && regs.bx >= width_)
            pitch_ = regs.bx;
        if (pitch_ < width_)
            return false;
        banked_ = true;
        // The window's place is unknown after a mode lookup, so the first copy has to set it.
        placed_ = false;
        return true;
    }

    regs = {};
    regs.ax = bios::get_mode << 8;
    real_interrupt(bios::video, &regs, &regs);
    if ((regs.ax & mode_number) != mode_13h)
        return false;
    width_ = pitch_ = mode_13h_width;
    height_ = mode_13h_height;
    banked_ = false;
    window_size_ = window_.limit;
    return true;
}

void FliScreen::set_window(uint32_t position)
{
    set_window_a(static_cast<uint16_t>(position));
    position_ = position;
    placed_ = true;
}

template <typename Piece>
void FliScreen::each_piece(uint32_t at, uint32_t count, Piece piece)
{
    if (!banked_) {
        piece(at, 0u, count);
        return;
    }
    uint32_t done = 0;
    while (count > 0) {
        // The window's current position when it covers `at`, else the
        // position `at` falls in.
        uint32_t position = at / granularity_;
        if (placed_ && position_ <= position) {
            const uint64_t start = static_cast<uint64_t>(position_) * granularity_;
            if (at - start < window_size_)
                position = position_;
        }
        if (!placed_ || position != position_)
            set_window(position);
        const uint32_t within = at - position * granularity_;
        const uint32_t n = std::min(count, window_size_ - within);
        piece(within, done, n);
        at += n;
        done += n;
        count -= n;
    }
}

void FliScreen::copy(uint32_t at, const uint8_t* from, uint32_t count)
{
    each_piece(at, count, [&](uint32_t within, uint32_t done, uint32_t n) { far_copy_in(window_, within, from + done, n); });
}

void FliScreen::fill(uint32_t at, uint8_t value, uint32_t count)
{
    each_piece(at, count, [&](uint32_t within, uint32_t, uint32_t n) { far_fill(window_, within, value, n); });
}

void FliScreen::read(uint32_t at, uint8_t* to, uint32_t count)
{
    each_piece(at, count, [&](uint32_t within, uint32_t done, uint32_t n) { far_copy_out(to + done, window_, within, n); });
}

void FliScreen::show(const uint8_t* frame, uint32_t width, uint32_t height)
{
    // Rows without a gap between them go as one run, 64000 bytes for a full mode 13h screen.
    // Otherwise each row starts a pitch further on, and the bytes right of the frame stay as they
    // are.
    if (width == pitch_) {
        copy(0, frame, width * height);
        return;
    }
    for (uint32_t y = 0; y < height; ++y)
        copy(y * pitch_, frame + static_cast<size_t>(y) * width, width);
}

}  // namespace dosgfx
