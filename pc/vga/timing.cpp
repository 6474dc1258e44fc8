// Display timing and geometry, worked out from the registers as a monitor sees
// them, so a mode's refresh rate is whatever its BIOS table makes it: 70 Hz for
// the 400-line modes (449 lines at 25.175/28.322 MHz), 59.94 Hz for 480 lines
// (525 lines at 25.175 MHz), about 60 Hz for the extended 800x600 and 1024x768
// modes (40 MHz x 1056 x 628, 65 MHz x 1344 x 806, 108 MHz x 1688 x 1066).
//
// Where each value comes from
//   dot clock         misc output bits 2-3: 25.175 MHz, 28.322 MHz, or the
//                     extended clock in CRTC 34h (SVGA adapter only)
//   character clock   sequencer 01h: 8 or 9 dots, doubled by the dot clock divider
//   line              (CRTC 00h + 5) characters, displayed (01h + 1)
//   frame             vertical total (06h, 07h bits 0/5, 35h bit 0) + 2 lines,
//                     displayed vertical display end (12h, 07h bits 1/6, 35h
//                     bit 1) + 1
//   vertical sync     from vertical retrace start (10h, 07h bits 2/7) to the next
//                     line whose low 4 bits equal 11h bits 0-3
//   input status 1    bit 3 during the sync pulse; bit 0 whenever the beam is
//                     outside the displayed area (horizontal blanking on every line
//                     and all of the vertical blanking), so bit 0 is set whenever
//                     bit 3 is
//   picture           attribute 10h bit 0 text/graphics, bit 6 8-bit pixels; CRTC
//                     30h packed pixels; max scan line 09h rows and double scan;
//                     mode control 17h bit 0 CGA rows, bit 6 word addressing;
//                     graphics controller 05h bit 5 CGA's 2-bit pixels
#include "pc/vga/timing.h"

#include <algorithm>

#include "pc/clock.h"
#include "pc/vga/attribute.h"
#include "pc/vga/crtc.h"
#include "pc/vga/graphics_controller.h"
#include "pc/vga/sequencer.h"

namespace pc {

namespace {

// The card's crystals, in Hz.
constexpr uint32_t clock_25mhz = 25'175'000;
constexpr uint32_t clock_28mhz = 28'322'000;
constexpr uint32_t extended_clocks_hz[8] = {40'000'000,  65'000'000,  36'000'000,  44'900'000,
                                            108'000'000, 108'000'000, 108'000'000, 108'000'000};

// Dots since the origin, without overflow for any 64-bit cycle count.
uint64_t dots_after(uint64_t cycles, uint32_t clock_hz)
{
    uint64_t seconds = cycles / pit_input_hz;
    uint64_t rest = cycles % pit_input_hz;
    return seconds * clock_hz + rest * clock_hz / pit_input_hz;
}

}  // namespace

const ScanGeometry& DisplayTiming::geometry() const
{
    if (dirty_)
        compute();
    return geometry_;
}

void DisplayTiming::compute() const
{
    dirty_ = false;
    ScanGeometry g;
    auto crtc = [this](uint8_t index) { return static_cast<unsigned>(crtc_.reg(index)); };
    unsigned overflow = crtc(Crtc::overflow);
    unsigned max_scan = crtc(Crtc::max_scan_line);

    switch ((misc_output_ >> 2) & 0x03) {
    case 0: g.dot_clock_hz = clock_25mhz; break;
    case 1: g.dot_clock_hz = clock_28mhz; break;
    default: g.dot_clock_hz = extensions_ ? extended_clocks_hz[crtc_.reg(Crtc::ext_clock) & 0x07] : clock_25mhz; break;
    }
    uint8_t clocking = sequencer_.reg(Sequencer::clocking_mode);
    g.char_width = Sequencer::EightDotChars::test(clocking) ? 8 : 9;
    g.dots_per_char = g.char_width * (Sequencer::DotClockHalf::test(clocking) ? 2 : 1);
    g.h_total_dots = (crtc(Crtc::horizontal_total) + 5) * g.dots_per_char;
    g.h_display_dots = std::min(g.h_total_dots, (crtc(Crtc::horizontal_display_end) + 1) * g.dots_per_char);

    // Bit 10 of the vertical counts, on the SVGA adapter (CRTC 35h).
    const unsigned high = extensions_ ? crtc(Crtc::ext_vertical_overflow) : 0;
    g.v_total = (crtc(Crtc::vertical_total) | ((overflow & 0x01) << 8) | ((overflow & 0x20) << 4) |
                 ((high & 0x01) << 10)) + 2;
    g.v_display = std::min(g.v_total, (crtc(Crtc::vertical_display_end) | ((overflow & 0x02) << 7) |
                                       ((overflow & 0x40) << 3) | ((high & 0x02) << 9)) + 1);
    g.v_retrace_start = crtc(Crtc::vertical_retrace_start) | ((overflow & 0x04) << 6) | ((overflow & 0x80) << 2) |
                        ((high & 0x10) << 6);
    unsigned pulse = (crtc(Crtc::vertical_retrace_end) - g.v_retrace_start) & 0x0F;
    g.v_retrace_end = g.v_retrace_start + (pulse == 0 ? 16 : pulse);

    uint8_t mode = attribute_.reg(AttributeController::mode_control);
    bool packed = extensions_ && Crtc::PackedPixels::test(crtc_.reg(Crtc::ext_mode));
    if (!AttributeController::GraphicsMode::test(mode) && !packed)
        g.format = PixelFormat::text;
    else if (packed)
        g.format = PixelFormat::packed256;
    else if (AttributeController::EightBit::test(mode))
        g.format = PixelFormat::vga256;
    else
        g.format = PixelFormat::planar16;

    g.char_height = Crtc::ScanLines::get(static_cast<uint8_t>(max_scan)) + 1u;
    const unsigned mode_control = crtc(Crtc::mode_control);
    g.cga_rows = g.format == PixelFormat::planar16 && (mode_control & 0x01) == 0;
    g.word_mode = (mode_control & 0x40) == 0;
    g.interleaved_shift = (graphics_.reg(GraphicsController::mode) & 0x20) != 0;
    // Each pixel row is repeated for every row of a character row, unless
    // CGA addressing makes those rows distinct.
    const unsigned rows_per_pixel_row = g.format == PixelFormat::text || g.cga_rows ? 1u : g.char_height;
    g.scan_repeat = rows_per_pixel_row * (Crtc::DoubleScan::test(static_cast<uint8_t>(max_scan)) ? 2u : 1u);
    g.pixel_dots = (g.format == PixelFormat::vga256 ? 2u : 1u) * (Sequencer::DotClockHalf::test(clocking) ? 2u : 1u);
    if (g.format == PixelFormat::text) {
        g.width = g.h_display_dots;
        g.height = g.v_display / (Crtc::DoubleScan::test(static_cast<uint8_t>(max_scan)) ? 2u : 1u);
    } else {
        g.width = g.h_display_dots / g.pixel_dots;
        g.height = g.v_display / g.scan_repeat;
    }
    g.line_step = 2u * crtc(Crtc::offset);
    geometry_ = g;
}

BeamPosition DisplayTiming::beam(uint64_t now) const
{
    const ScanGeometry& g = geometry();
    BeamPosition b;
    uint64_t frame_dots = g.frame_dots();
    if (frame_dots == 0 || g.dot_clock_hz == 0)
        return b;
    uint64_t dots = dots_after(now >= origin_ ? now - origin_ : 0, g.dot_clock_hz);
    b.frame = dots / frame_dots;
    uint64_t in_frame = dots % frame_dots;
    b.line = static_cast<unsigned>(in_frame / g.h_total_dots);
    b.dot = static_cast<unsigned>(in_frame % g.h_total_dots);
    return b;
}

uint8_t DisplayTiming::status_bits(uint64_t now) const
{
    const ScanGeometry& g = geometry();
    BeamPosition b = beam(now);
    uint8_t status = 0;
    bool retrace = b.line >= g.v_retrace_start && b.line < g.v_retrace_end;
    if (retrace)
        status |= 0x08;
    if (retrace || b.line >= g.v_display || b.dot >= g.h_display_dots)
        status |= 0x01;
    return status;
}

uint64_t DisplayTiming::frame_start_cycles(uint64_t frame) const
{
    const ScanGeometry& g = geometry();
    if (g.dot_clock_hz == 0)
        return origin_;
    // cycles = dots * pit / clock, split like dots_after to stay in range.
    uint64_t dots = frame * g.frame_dots();
    uint64_t whole = dots / g.dot_clock_hz;
    uint64_t rest = dots % g.dot_clock_hz;
    return origin_ + whole * pit_input_hz + (rest * pit_input_hz + g.dot_clock_hz - 1) / g.dot_clock_hz;
}

}  // namespace pc
