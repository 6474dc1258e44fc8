// What the monitor shows: the adapter's picture rendered to an RGB image.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pc {

class Vga;

// 8-bit RGB, rows top to bottom, 3 bytes a pixel.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;

    bool valid() const
    {
        return width > 0 && height > 0 && rgb.size() == static_cast<size_t>(width) * static_cast<size_t>(height) * 3;
    }
    // The pixel at (x, y) as 0xRRGGBB; 0 outside the image.
    uint32_t pixel(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= width || y >= height)
            return 0;
        size_t at = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3;
        return (static_cast<uint32_t>(rgb[at]) << 16) | (static_cast<uint32_t>(rgb[at + 1]) << 8) | rgb[at + 2];
    }
};

// Renders the picture as the card scans it out at virtual time `now_cycles`
// (which decides the cursor and blink phases):
//   text      characters through the font in plane 2 and the attribute
//             palette, 8 or 9 dots wide, with cursor, blink and underline
//   planar    16 colours through the attribute palette, with start address
//             and pel panning
//   256       mode 13h and the extended modes, straight to the DAC, with start
//             address (and its extended bits) and pel panning
// One image pixel per pixel of the mode (320x200 for mode 13h, 720x400 for
// 80x25 text), DAC levels scaled to 8 bits.
Image render_display(Vga& vga, uint64_t now_cycles);

// Keeps the picture from one frame to the next and draws again only what
// changed: the text rows whose cells changed (and those the cursor's or the
// characters' blink touches as its phase turns), the graphics rows whose
// pixels changed in video memory, found by comparing each row's bytes with
// a copy kept of what it was drawn from. A change of the registers or the
// DAC (but the cursor's place), of the mode, or of a text font draws it all.
// update() then gives the bands of image rows that changed: none for a frame
// that shows nothing new. The image equals render_display's at every update.
class DisplayRenderer {
public:
    struct Rows {
        int first = 0;  // image rows [first, last)
        int last = 0;
    };
    // Where the bytes of one text row or graphics row lie in the card's
    // memory array; count 0 when not in one run (drawn every time).
    struct Run {
        uint32_t begin = 0;
        uint32_t count = 0;
    };

    const std::vector<Rows>& update(Vga& vga, uint64_t now_cycles);
    const Image& image() const { return image_; }
    // The next update draws everything.
    void invalidate() { valid_ = false; }

private:
    Image image_;
    bool valid_ = false;
    std::vector<uint8_t> state_;     // geometry, registers and DAC drawn with
    std::vector<uint8_t> scratch_;
    std::vector<Run> runs_;          // by unit (text row or graphics row)
    std::vector<uint32_t> run_at_;   // where each unit's copy starts in snapshot_
    std::vector<uint8_t> snapshot_;  // the bytes each unit was drawn from
    std::vector<uint8_t> fonts_;     // a text mode's two character maps drawn with
    std::vector<uint8_t> dirty_;
    std::vector<Rows> changed_;
    uint64_t writes_ = 0;
    bool cursor_on_ = false;
    uint32_t cursor_at_ = 0;
    bool blink_off_ = false;
};

// Everything the picture depends on, in a form cheap to take and compare: the
// count of video memory writes, the registers and DAC the display reads, and
// the blink phase at `now_cycles` where one shows (the cursor and blinking
// characters of a text mode). Two equal fingerprints render the same image,
// so a front end redraws only when the fingerprint changes.
struct DisplayFingerprint {
    uint64_t vram_writes = 0;
    uint64_t blink_phase = 0;
    std::vector<uint8_t> registers;
    bool operator==(const DisplayFingerprint&) const = default;
};
DisplayFingerprint display_fingerprint(Vga& vga, uint64_t now_cycles);

}  // namespace pc
