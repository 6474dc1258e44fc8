// What the CRTC, sequencer and attribute registers make of the picture: its
// kind, size and scan timing, and the beam position in virtual time that
// input status 1 reports.
#pragma once

#include <cstdint>

namespace pc {

class Sequencer;
class Crtc;
class AttributeController;
class GraphicsController;

enum class PixelFormat : uint8_t {
    text,       // characters and attributes in planes 0/1, font in plane 2
    planar16,   // 4 planes, one bit each per pixel
    vga256,     // 8-bit pixels, one per byte of linear plane memory (mode 13h)
    packed256,  // this card's extended 8-bit modes, linear in all of video memory
};

struct ScanGeometry {
    PixelFormat format = PixelFormat::text;
    uint32_t dot_clock_hz = 0;
    unsigned char_width = 9;      // dots per character clock before halving
    unsigned dots_per_char = 9;   // after the dot clock divider
    unsigned h_total_dots = 0;
    unsigned h_display_dots = 0;
    unsigned v_total = 0;         // scan lines
    unsigned v_display = 0;
    unsigned v_retrace_start = 0;
    unsigned v_retrace_end = 0;   // first line after the sync pulse
    unsigned char_height = 16;    // scan lines per text row
    unsigned scan_repeat = 1;     // scan lines per pixel row in graphics
    unsigned pixel_dots = 1;      // dots per pixel in graphics
    unsigned width = 0;           // the picture as the renderer makes it
    unsigned height = 0;
    uint32_t line_step = 0;       // memory address counter advance per row (2 x offset)
    // CRTC 17h bit 0 clear (CGA addressing): the rows of a character row are
    // distinct scan lines, row scan bit 0 taking the place of address bit 13.
    bool cga_rows = false;
    // CRTC 17h bit 6 clear: the address counter counts words (graphics).
    bool word_mode = false;
    // Graphics controller 05h bit 5: two bits a pixel from planes 0 and 1 (CGA).
    bool interleaved_shift = false;

    uint64_t frame_dots() const { return static_cast<uint64_t>(h_total_dots) * v_total; }
    double refresh_hz() const
    {
        return frame_dots() == 0 ? 0.0 : static_cast<double>(dot_clock_hz) / static_cast<double>(frame_dots());
    }
};

struct BeamPosition {
    uint64_t frame = 0;  // frames since the timing was last programmed
    unsigned line = 0;
    unsigned dot = 0;
};

class DisplayTiming {
public:
    DisplayTiming(const Sequencer& sequencer, const Crtc& crtc, const AttributeController& attribute,
                  const GraphicsController& graphics, const uint8_t& misc_output, bool extensions)
        : sequencer_(sequencer), crtc_(crtc), attribute_(attribute), graphics_(graphics), misc_output_(misc_output),
          extensions_(extensions)
    {
    }

    // A timing register changed at `now`: the geometry is worked out again and
    // the beam starts a new frame, as a CRTC does after it is reprogrammed.
    void timing_changed(uint64_t now)
    {
        dirty_ = true;
        origin_ = now;
    }
    // A register that changes the picture but not its timing.
    void layout_changed() { dirty_ = true; }

    const ScanGeometry& geometry() const;
    BeamPosition beam(uint64_t now) const;

    // Input status 1 bits 0 (display disabled) and 3 (vertical retrace).
    uint8_t status_bits(uint64_t now) const;

    // Virtual time (PIT cycles) at which frame `frame` starts.
    uint64_t frame_start_cycles(uint64_t frame) const;

private:
    void compute() const;

    const Sequencer& sequencer_;
    const Crtc& crtc_;
    const AttributeController& attribute_;
    const GraphicsController& graphics_;
    const uint8_t& misc_output_;
    bool extensions_;
    uint64_t origin_ = 0;
    mutable bool dirty_ = true;
    mutable ScanGeometry geometry_;
};

}  // namespace pc
