/*
 * Draws the picture the emulated card would be showing, as an RGB image, and builds a fingerprint
 * of the state that picture depends on. One call to render_display takes size and format from the
 * timing geometry, resolves the DAC into a table, deals with a blanked screen or a palette held by
 * the CPU, and only then hands over to the text, planar or 256-colour renderer. Those walk the
 * image pixel by pixel, working back from screen position to video memory. Nothing is kept between
 * calls: the state lives in the Vga, and time matters only through the frame number that drives
 * blinking.
 */
#include "pc/display.h"

#include <array>

#include "pc/vga/attribute.h"
#include "pc/vga/crtc.h"
#include "pc/vga/dac.h"
#include "pc/vga/graphics_controller.h"
#include "pc/vga/sequencer.h"
#include "pc/vga/timing.h"
#include "pc/vga/vga.h"
#include "pc/vga/vga_memory.h"

namespace pc {

namespace {

// Blink rates of the card, in frames: the cursor toggles every 8 frames, blinking
// characters every 16.
constexpr uint64_t cursor_blink_frames = 8;
constexpr uint64_t char_blink_frames = 16;

struct Palette {
    std::array<Rgb888, 256> rgb;  // by pixel value, pel mask applied
};

// Resolving the 256 colours once per image leaves the pixel loops with plain table lookups.
Palette dac_palette(const Dac& dac)
{
    Palette p;
    for (unsigned i = 0; i < 256; ++i)
        p.rgb[i] = to_rgb888(dac.colour_of(static_cast<uint8_t>(i)));
    return p;
}

// The index counts pixels, not bytes: pixel 10 occupies bytes 30 to 32. There is no range check,
// so rgb must already be sized for the image.
void put(Image& image, size_t index, Rgb888 c)
{
    image.rgb[index * 3] = c.r;
    image.rgb[index * 3 + 1] = c.g;
    image.rgb[index * 3 + 2] = c.b;
}

void fill(Image& image, Rgb888 c)
{
    for (size_t i = 0; i < static_cast<size_t>(image.width) * static_cast<size_t>(image.height); ++i)
        put(image, i, c);
}

// Plane-2 offset of a character map (sequencer 03h numbering).
uint32_t font_block_offset(unsigned block)
{
    // Blocks 0-3 start at multiples of 16 KB and blocks 4-7 lie 8 KB above them, so block 5 is at
    // 4000h + 2000h = 6000h.
    return (block & 3u) * 0x4000u + (block >> 2) * 0x2000u;
}

void render_text(Vga& vga, const ScanGeometry& g, uint64_t frame, const Palette& dac, Image& image)
{
    const VgaMemory& vram = vga.vram();
    const AttributeController& attr = vga.attribute();
    const Crtc& crtc = vga.crtc();
    uint8_t mode = attr.reg(AttributeController::mode_control);
    bool line_graphics = AttributeController::LineGraphics::test(mode);
    bool blink_enabled = AttributeController::Blink::test(mode);
    bool underline = AttributeController::Monochrome::test(mode);
    unsigned underline_line = crtc.reg(Crtc::underline_location) & 0x1F;
    bool blink_off = ((frame / char_blink_frames) & 1) != 0;

    uint8_t cursor_start_reg = crtc.reg(Crtc::cursor_start);
    unsigned cursor_start = cursor_start_reg & 0x1F;
    unsigned cursor_end = crtc.reg(Crtc::cursor_end) & 0x1F;
    // The cursor shows in frames 0-7, hides in 8-15, and so on. A start line below the end line on
    // screen gives no cursor at all rather than one that wraps round the cell.
    bool cursor_on = !Crtc::CursorOff::test(cursor_start_reg) && ((frame / cursor_blink_frames) & 1) == 0 &&
                     cursor_start <= cursor_end;
    uint32_t cursor_at = crtc.cursor_location();

    uint8_t map_select = vga.sequencer().reg(Sequencer::char_map_select);
    // Each map number has its high bit apart from its low two: bits 5, 3, 2 for map A and bits 4,
    // 1, 0 for map B. A register value of 24h gives A = 5 and B = 0.
    uint32_t map_a = font_block_offset(((map_select >> 3) & 4u) | ((map_select >> 2) & 3u));
    uint32_t map_b = font_block_offset(((map_select >> 2) & 4u) | (map_select & 3u));

    unsigned cw = g.char_width;
    unsigned dot_repeat = g.dots_per_char / g.char_width;  // 2 with the halved dot clock
    unsigned pan = attr.reg(AttributeController::pel_panning) & 0x0F;
    // With 9-dot cells a panning value of 8 or more means no shift and 0-7 mean a shift of 1-8
    // dots; with 8-dot cells the low three bits are the shift itself.
    unsigned pan_dots = cw == 9 ? (pan >= 8 ? 0 : pan + 1) : (pan & 7);
    unsigned char_height = g.char_height == 0 ? 1 : g.char_height;

    // The colours of the 16 attribute colours.
    std::array<Rgb888, 16> colours;
    for (unsigned c = 0; c < 16; ++c)
        colours[c] = dac.rgb[attr.dac_index(static_cast<uint8_t>(c))];

    uint32_t start = vga.crtc().start_address();
    unsigned width = static_cast<unsigned>(image.width);
    for (unsigned y = 0; y < static_cast<unsigned>(image.height); ++y) {
        unsigned row = y / char_height;
        unsigned scan = y % char_height;
        uint32_t row_address = start + row * g.line_step;
        for (unsigned x = 0; x < width; ++x) {
            // Panning is added after the division because it counts character dots, not the
            // doubled image pixels.
            unsigned dot = x / dot_repeat + pan_dots;
            unsigned column = dot / cw;
            unsigned bit = dot % cw;
            uint32_t address = row_address + column;
            // Character and attribute share one offset in planes 0 and 1, and successive cells are
            // two bytes apart. The mask wraps the address inside the plane.
            uint32_t offset = (address * 2) & (VgaMemory::plane_size - 1);
            uint8_t code = vram.plane_byte(0, offset);
            uint8_t attribute = vram.plane_byte(1, offset);
            // Attribute bit 3 picks the font and is also the intensity bit of the foreground
            // below, so with two different maps loaded the bright characters change shape too.
            uint32_t font = (attribute & 0x08) ? map_a : map_b;
            uint8_t glyph = vram.plane_byte(2, font + code * 32u + scan);

            uint8_t fg = attribute & 0x0F;
            // With blinking enabled, bit 7 is the blink flag, which leaves three bits and eight
            // background colours.
            uint8_t bg = blink_enabled ? static_cast<uint8_t>((attribute >> 4) & 0x07) : static_cast<uint8_t>(attribute >> 4);
            bool lit;
            // A glyph row holds only 8 dots. The ninth is background, except that codes C0h-DFh
            // may repeat the eighth so that horizontal box lines join up.
            if (bit < 8)
                lit = (glyph & (0x80u >> bit)) != 0;
            else
                lit = line_graphics && code >= 0xC0 && code <= 0xDF && (glyph & 0x01) != 0;
            // The order of these three tests matters: the underline comes before blinking so that
            // it vanishes with its character, and the cursor comes last so that it stays visible
            // over a blinked-off one.
            if (underline && (attribute & 0x77) == 0x01 && scan == underline_line)
                lit = true;
            if (blink_enabled && (attribute & 0x80) && blink_off)
                lit = false;
            if (cursor_on && (address & 0xFFFF) == cursor_at && scan >= cursor_start && scan <= cursor_end)
                lit = true;
            put(image, static_cast<size_t>(y) * width + x, colours[lit ? fg : bg]);
        }
    }
}

void render_planar(Vga& vga, const ScanGeometry& g, const Palette& dac, Image& image)
{
    const VgaMemory& vram = vga.vram();
    const AttributeController& attr = vga.attribute();
    std::array<Rgb888, 16> colours;
    for (unsigned c = 0; c < 16; ++c)
        colours[c] = dac.rgb[attr.dac_index(static_cast<uint8_t>(c))];
    unsigned pan = attr.reg(AttributeController::pel_panning) & 0x07;
    uint32_t start = vga.crtc().start_address();
    unsigned width = static_cast<unsigned>(image.width);
    for (unsigned y = 0; y < static_cast<unsigned>(image.height); ++y) {
        uint32_t row = start + y * g.line_step;
        for (unsigned x = 0; x < width; ++x) {
            // Panning can carry a pixel into the next byte: with pan 3, x = 6 becomes 9, which is
            // bit 6 of the row's second byte.
            unsigned px = x + pan;
            uint32_t offset = row + px / 8;
            unsigned shift = 7 - (px & 7);
            unsigned colour = 0;
            for (unsigned p = 0; p < 4; ++p)
                colour |= ((vram.plane_byte(p, offset) >> shift) & 1u) << p;
            put(image, static_cast<size_t>(y) * width + x, colours[colour]);
        }
    }
}

// Addresses wrap at `reach`, which must be a power of two for the mask to work.
void render_256(Vga& vga, const ScanGeometry& g, const Palette& dac, Image& image, uint32_t reach)
{
    const VgaMemory& vram = vga.vram();
    // The panning register moves in half pixels here, so a value of 6 shifts the picture by 3.
    unsigned pan = (vga.attribute().reg(AttributeController::pel_panning) & 0x07) >> 1;
    // The CRTC counts in units of four pixels (doublewords of the planes).
    uint32_t start = vga.crtc().start_address() * 4 + pan;
    uint32_t pitch = g.line_step * 4;
    unsigned width = static_cast<unsigned>(image.width);
    for (unsigned y = 0; y < static_cast<unsigned>(image.height); ++y) {
        uint32_t row = start + y * pitch;
        for (unsigned x = 0; x < width; ++x)
            put(image, static_cast<size_t>(y) * width + x, dac.rgb[vram.linear((row + x) & (reach - 1))]);
    }
}

}  // namespace

Image render_display(Vga& vga, uint64_t now_cycles)
{
    const ScanGeometry& g = vga.timing().geometry();
    Image image;
    image.width = static_cast<int>(g.width);
    image.height = static_cast<int>(g.height);
    if (image.width <= 0 || image.height <= 0) {
        image.width = image.height = 0;
        return image;
    }
    // The zero fill doubles as the black picture returned when the screen is off.
    image.rgb.assign(static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 3, 0);
    Palette dac = dac_palette(vga.dac());

    const AttributeController& attr = vga.attribute();
    if (Sequencer::ScreenOff::test(vga.sequencer().reg(Sequencer::clocking_mode)))
        return image;  // black
    if (!attr.palette_source()) {
        // The CPU holds the palette: the card shows the overscan colour.
        fill(image, dac.rgb[attr.reg(AttributeController::overscan)]);
        // The overscan value indexes the DAC directly, without passing through the 16 attribute
        // colours.
        return image;
    }
    switch (g.format) {
    case PixelFormat::text: render_text(vga, g, vga.timing().beam(now_cycles).frame, dac, image); break;
    case PixelFormat::planar16: render_planar(vga, g, dac, image); break;
    case PixelFormat::vga256: render_256(vga, g, dac, image, VgaMemory::planar_span); break;
    case PixelFormat::packed256: render_256(vga, g, dac, image, vga.vram().size()); break;
    }
    return image;
}

DisplayFingerprint display_fingerprint(Vga& vga, uint64_t now_cycles)
{
    DisplayFingerprint f;
    // The write counter stands in for the contents of video memory, which would be costly to copy
    // or compare.
    f.vram_writes = vga.vram().writes();
    std::vector<uint8_t>& r = f.registers;
    r.reserve(Crtc::register_space + AttributeController::register_count + Sequencer::register_count +
              GraphicsController::register_count + 256 * 3 + 4);
    for (unsigned i = 0; i < Crtc::register_space; ++i)
        r.push_back(vga.crtc().reg(static_cast<uint8_t>(i)));
    const AttributeController& attr = vga.attribute();
    for (unsigned i = 0; i < AttributeController::register_count; ++i)
        r.push_back(attr.reg(static_cast<uint8_t>(i)));
    r.push_back(attr.palette_source() ? 1 : 0);
    for (unsigned i = 0; i < Sequencer::register_count; ++i)
        r.push_back(vga.sequencer().reg(static_cast<uint8_t>(i)));
    for (unsigned i = 0; i < GraphicsController::register_count; ++i)
        r.push_back(vga.graphics().reg(static_cast<uint8_t>(i)));
    r.push_back(vga.misc_output());
    const Dac& dac = vga.dac();
    // The mask is stored beside the raw DAC entries, so a change to either one alters the
    // fingerprint.
    r.push_back(dac.pel_mask());
    for (unsigned i = 0; i < 256; ++i) {
        const Rgb666 c = dac.entry(static_cast<uint8_t>(i));
        r.push_back(c.r);
        r.push_back(c.g);
        r.push_back(c.b);
    }
    // Other formats leave the phase at its default, so passing frames alone do not make a still
    // picture look changed.
    if (vga.timing().geometry().format == PixelFormat::text) {
        // The cursor toggles every 8 frames when it shows; blinking
        // characters every 16 when blinking is on.
        const uint8_t cursor_start = vga.crtc().reg(Crtc::cursor_start);
        const bool cursor_shows = !Crtc::CursorOff::test(cursor_start) &&
                                  (cursor_start & 0x1F) <= (vga.crtc().reg(Crtc::cursor_end) & 0x1F);
        const bool blinking = AttributeController::Blink::test(attr.reg(AttributeController::mode_control));
        const uint64_t frame = vga.timing().beam(now_cycles).frame;
        // The cursor's phase also covers blinking characters, since 16 is a multiple of 8: at
        // frame 16 it goes from 1 to 2 just as the characters switch.
        if (cursor_shows)
            f.blink_phase = frame / cursor_blink_frames;
        else if (blinking)
            f.blink_phase = frame / char_blink_frames;
    }
    return f;
}

}  // namespace pc
