#include "pc/display.h"

#include <algorithm>
#include <array>
#include <cstring>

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

void render_text(Vga& vga, const ScanGeometry& g, uint64_t frame, const Palette& dac, Image& image, unsigned y_begin,
                 unsigned y_end)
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
    bool cursor_on = !Crtc::CursorOff::test(cursor_start_reg) && ((frame / cursor_blink_frames) & 1) == 0 &&
                     cursor_start <= cursor_end;
    uint32_t cursor_at = crtc.cursor_location();

    uint8_t map_select = vga.sequencer().reg(Sequencer::char_map_select);
    uint32_t map_a = font_block_offset(((map_select >> 3) & 4u) | ((map_select >> 2) & 3u));
    uint32_t map_b = font_block_offset(((map_select >> 2) & 4u) | (map_select & 3u));

    unsigned cw = g.char_width;
    unsigned dot_repeat = g.dots_per_char / g.char_width;  // 2 with the halved dot clock
    unsigned pan = attr.reg(AttributeController::pel_panning) & 0x0F;
    unsigned pan_dots = cw == 9 ? (pan >= 8 ? 0 : pan + 1) : (pan & 7);
    unsigned char_height = g.char_height == 0 ? 1 : g.char_height;

    // The colours of the 16 attribute colours.
    std::array<Rgb888, 16> colours;
    for (unsigned c = 0; c < 16; ++c)
        colours[c] = dac.rgb[attr.dac_index(static_cast<uint8_t>(c))];

    uint32_t start = vga.crtc().start_address();
    unsigned width = static_cast<unsigned>(image.width);
    for (unsigned y = y_begin; y < y_end; ++y) {
        unsigned row = y / char_height;
        unsigned scan = y % char_height;
        uint32_t row_address = start + row * g.line_step;
        // Each cell's dots of this scan line are worked out once: which are
        // lit (bit n for dot n) and the two colours.
        unsigned cell_column = UINT32_MAX;
        unsigned lit_dots = 0;
        Rgb888 fg_rgb{};
        Rgb888 bg_rgb{};
        uint8_t* out = image.rgb.data() + static_cast<size_t>(y) * width * 3;
        for (unsigned x = 0; x < width; ++x, out += 3) {
            unsigned dot = x / dot_repeat + pan_dots;
            unsigned column = dot / cw;
            unsigned bit = dot % cw;
            if (column != cell_column) {
                cell_column = column;
                uint32_t address = row_address + column;
                uint32_t offset = (address * 2) & (VgaMemory::plane_size - 1);
                uint8_t code = vram.plane_byte(0, offset);
                uint8_t attribute = vram.plane_byte(1, offset);
                uint32_t font = (attribute & 0x08) ? map_a : map_b;
                uint8_t glyph = vram.plane_byte(2, font + code * 32u + scan);
                uint8_t fg = attribute & 0x0F;
                uint8_t bg = blink_enabled ? static_cast<uint8_t>((attribute >> 4) & 0x07) : static_cast<uint8_t>(attribute >> 4);
                lit_dots = 0;
                for (unsigned b = 0; b < 8; ++b)
                    if (glyph & (0x80u >> b))
                        lit_dots |= 1u << b;
                // The ninth dot repeats the eighth for the line-drawing characters.
                if (line_graphics && code >= 0xC0 && code <= 0xDF && (glyph & 0x01) != 0)
                    lit_dots |= 1u << 8;
                const unsigned all = (1u << cw) - 1;
                if (underline && (attribute & 0x77) == 0x01 && scan == underline_line)
                    lit_dots = all;
                if (blink_enabled && (attribute & 0x80) && blink_off)
                    lit_dots = 0;
                if (cursor_on && (address & 0xFFFF) == cursor_at && scan >= cursor_start && scan <= cursor_end)
                    lit_dots = all;
                fg_rgb = colours[fg];
                bg_rgb = colours[bg];
            }
            const Rgb888 c = (lit_dots >> bit) & 1u ? fg_rgb : bg_rgb;
            out[0] = c.r;
            out[1] = c.g;
            out[2] = c.b;
        }
    }
}

// The 16-colour modes, and the CGA modes the same serializer shows: one bit
// a pixel from each of the four planes, or (CGA 4 colours) two bits a pixel
// from planes 0 and 1, four pixels from each. With CGA rows, the rows of a
// character row are distinct lines, row scan bit 0 as address bit 13.
void render_planar(Vga& vga, const ScanGeometry& g, const Palette& dac, Image& image, unsigned y_begin,
                   unsigned y_end)
{
    const VgaMemory& vram = vga.vram();
    const AttributeController& attr = vga.attribute();
    std::array<Rgb888, 16> colours;
    for (unsigned c = 0; c < 16; ++c)
        colours[c] = dac.rgb[attr.dac_index(static_cast<uint8_t>(c))];
    unsigned pan = attr.reg(AttributeController::pel_panning) & 0x07;
    uint32_t start = vga.crtc().start_address();
    unsigned width = static_cast<unsigned>(image.width);
    const unsigned row_scans = g.cga_rows ? std::max(1u, g.char_height) : 1u;
    const uint32_t step = g.word_mode ? 2u : 1u;
    for (unsigned y = y_begin; y < y_end; ++y) {
        const unsigned scan = y % row_scans;
        uint32_t row = start + (y / row_scans) * g.line_step;
        auto byte_address = [&](uint32_t counter) {
            uint32_t address = counter * step;
            if (g.cga_rows)
                address = (address & ~0x2000u) | ((scan & 1u) << 13);
            return address;
        };
        for (unsigned x = 0; x < width; ++x) {
            unsigned px = x + pan;
            unsigned colour = 0;
            if (g.interleaved_shift) {
                const uint32_t address = byte_address(row + px / 8);
                const uint8_t byte = vram.plane_byte((px / 4) & 1, address);
                colour = (byte >> (6 - 2 * (px & 3))) & 3u;
            } else {
                const uint32_t offset = byte_address(row + px / 8);
                unsigned shift = 7 - (px & 7);
                for (unsigned p = 0; p < 4; ++p)
                    colour |= ((vram.plane_byte(p, offset) >> shift) & 1u) << p;
            }
            put(image, static_cast<size_t>(y) * width + x, colours[colour]);
        }
    }
}

void render_256(Vga& vga, const ScanGeometry& g, const Palette& dac, Image& image, uint32_t reach, unsigned y_begin,
                unsigned y_end)
{
    const VgaMemory& vram = vga.vram();
    unsigned pan = (vga.attribute().reg(AttributeController::pel_panning) & 0x07) >> 1;
    // The CRTC counts in units of four pixels (doublewords of the planes).
    uint32_t start = vga.crtc().start_address() * 4 + pan;
    uint32_t pitch = g.line_step * 4;
    unsigned width = static_cast<unsigned>(image.width);
    for (unsigned y = y_begin; y < y_end; ++y) {
        uint32_t row = start + y * pitch;
        for (unsigned x = 0; x < width; ++x)
            put(image, static_cast<size_t>(y) * width + x, dac.rgb[vram.linear((row + x) & (reach - 1))]);
    }
}

// What a text mode shows of the cells: how many of a row, how tall a row.
struct TextLayout {
    unsigned columns = 0;  // cells of a row that reach the picture (panning adds one)
    unsigned char_height = 1;
    unsigned rows = 0;     // text rows that reach the picture (the last may be cut)
};

TextLayout text_layout(Vga& vga, const ScanGeometry& g)
{
    TextLayout t;
    const unsigned cw = g.char_width == 0 ? 1 : g.char_width;
    const unsigned dot_repeat = std::max(1u, g.dots_per_char / cw);
    const unsigned pan = vga.attribute().reg(AttributeController::pel_panning) & 0x0F;
    const unsigned pan_dots = cw == 9 ? (pan >= 8 ? 0 : pan + 1) : (pan & 7);
    t.columns = g.width == 0 ? 0 : ((g.width - 1) / dot_repeat + pan_dots) / cw + 1;
    t.char_height = g.char_height == 0 ? 1 : g.char_height;
    t.rows = (g.height + t.char_height - 1) / t.char_height;
    return t;
}

// Whether the card shows no picture from video memory: the screen is off, or
// the CPU holds the palette (the overscan colour everywhere).
bool blanked(Vga& vga)
{
    return Sequencer::ScreenOff::test(vga.sequencer().reg(Sequencer::clocking_mode)) ||
           !vga.attribute().palette_source();
}

void render_blank(Vga& vga, const Palette& dac, Image& image)
{
    if (Sequencer::ScreenOff::test(vga.sequencer().reg(Sequencer::clocking_mode)))
        std::fill(image.rgb.begin(), image.rgb.end(), uint8_t{0});  // black
    else
        fill(image, dac.rgb[vga.attribute().reg(AttributeController::overscan)]);
}

// Image rows [y_begin, y_end) as the card shows them.
void render_rows(Vga& vga, const ScanGeometry& g, uint64_t now_cycles, const Palette& dac, Image& image,
                 unsigned y_begin, unsigned y_end)
{
    switch (g.format) {
    case PixelFormat::text:
        render_text(vga, g, vga.timing().beam(now_cycles).frame, dac, image, y_begin, y_end);
        break;
    case PixelFormat::planar16: render_planar(vga, g, dac, image, y_begin, y_end); break;
    case PixelFormat::vga256: render_256(vga, g, dac, image, VgaMemory::planar_span, y_begin, y_end); break;
    case PixelFormat::packed256: render_256(vga, g, dac, image, vga.vram().size(), y_begin, y_end); break;
    }
}

// The registers and DAC the picture depends on, in one list of bytes.
void append_registers(Vga& vga, std::vector<uint8_t>& r, bool with_cursor_location)
{
    for (unsigned i = 0; i < Crtc::register_space; ++i) {
        if (!with_cursor_location && (i == Crtc::cursor_location_high || i == Crtc::cursor_location_low))
            continue;
        r.push_back(vga.crtc().reg(static_cast<uint8_t>(i)));
    }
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
    r.push_back(dac.pel_mask());
    for (unsigned i = 0; i < 256; ++i) {
        const Rgb666 c = dac.entry(static_cast<uint8_t>(i));
        r.push_back(c.r);
        r.push_back(c.g);
        r.push_back(c.b);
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
    image.rgb.assign(static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 3, 0);
    Palette dac = dac_palette(vga.dac());
    if (blanked(vga))
        render_blank(vga, dac, image);
    else
        render_rows(vga, g, now_cycles, dac, image, 0, g.height);
    return image;
}

namespace {

// Where the bytes one unit of the picture is made of lie in the card's
// memory array (VgaMemory::data()): a text row's cells, or a graphics row's
// pixels; `count` 0 when they do not lie in one run (the address wraps),
// and the unit is then drawn every time.
using SourceRun = DisplayRenderer::Run;

SourceRun text_row_source(Vga& vga, const ScanGeometry& g, const TextLayout& t, unsigned row)
{
    const uint32_t address = vga.crtc().start_address() + row * g.line_step;
    const uint32_t first = (address * 2) & (VgaMemory::plane_size - 1);
    const uint32_t last = first + 2 * (t.columns - 1);
    if (t.columns == 0 || last >= VgaMemory::plane_size)
        return {};
    // Planes 0 and 1 of each cell's byte: the code and the attribute (the
    // planes 2 and 3 between them come along, which costs nothing but a
    // redraw when the font under the text changes, drawn anyway).
    return {first * 4, (last - first) * 4 + 2};
}

SourceRun graphics_row_source(Vga& vga, const ScanGeometry& g, unsigned y)
{
    const uint32_t width = g.width;
    if (g.format == PixelFormat::planar16) {
        const unsigned pan = vga.attribute().reg(AttributeController::pel_panning) & 0x07;
        const unsigned row_scans = g.cga_rows ? std::max(1u, g.char_height) : 1u;
        const uint32_t step = g.word_mode ? 2u : 1u;
        const uint32_t row = vga.crtc().start_address() + (y / row_scans) * g.line_step;
        auto byte_address = [&](uint32_t counter) {
            uint32_t address = counter * step;
            if (g.cga_rows)
                address = (address & ~0x2000u) | (((y % row_scans) & 1u) << 13);
            return address & (VgaMemory::plane_size - 1);
        };
        const uint32_t n = (width - 1 + pan) / 8 + 1;
        const uint32_t first = byte_address(row);
        const uint32_t last = byte_address(row + n - 1);
        if (last < first || last - first != (n - 1) * step)
            return {};
        return {first * 4, (last - first + 1) * 4};
    }
    const uint32_t reach = g.format == PixelFormat::vga256 ? VgaMemory::planar_span : vga.vram().size();
    const unsigned pan = (vga.attribute().reg(AttributeController::pel_panning) & 0x07) >> 1;
    const uint32_t first = (vga.crtc().start_address() * 4 + pan + y * g.line_step * 4) & (reach - 1);
    if (first + width > reach || first + width > vga.vram().size())
        return {};
    return {first, width};
}

// The two character maps of plane 2 a text mode draws with, one after the other.
void gather_fonts(Vga& vga, std::vector<uint8_t>& out)
{
    const uint8_t map_select = vga.sequencer().reg(Sequencer::char_map_select);
    const uint32_t maps[2] = {font_block_offset(((map_select >> 3) & 4u) | ((map_select >> 2) & 3u)),
                              font_block_offset(((map_select >> 2) & 4u) | (map_select & 3u))};
    constexpr uint32_t map_bytes = 256 * 32;
    out.resize(2 * map_bytes);
    const VgaMemory& vram = vga.vram();
    size_t at = 0;
    for (uint32_t map : maps)
        for (uint32_t i = 0; i < map_bytes; ++i)
            out[at++] = vram.plane_byte(2, map + i);
}

}  // namespace

const std::vector<DisplayRenderer::Rows>& DisplayRenderer::update(Vga& vga, uint64_t now_cycles)
{
    changed_.clear();
    const ScanGeometry& g = vga.timing().geometry();
    if (g.width == 0 || g.height == 0) {
        if (image_.width != 0) {
            image_ = Image{};
            valid_ = false;
        }
        return changed_;
    }
    scratch_.clear();
    scratch_.push_back(static_cast<uint8_t>(g.format));
    for (unsigned v : {g.width, g.height, g.char_height, g.char_width, g.dots_per_char, g.line_step})
        for (unsigned b = 0; b < 4; ++b)
            scratch_.push_back(static_cast<uint8_t>(v >> (8 * b)));
    append_registers(vga, scratch_, false);
    const bool text = g.format == PixelFormat::text;
    const bool blank = blanked(vga);
    const uint64_t writes = vga.vram().writes();

    // The blink phases of a text mode and where the cursor is.
    bool cursor_on = false;
    bool blink_off = false;
    uint32_t cursor_at = 0;
    bool blink_enabled = false;
    if (text) {
        const Crtc& crtc = vga.crtc();
        const uint8_t start = crtc.reg(Crtc::cursor_start);
        const uint64_t frame = vga.timing().beam(now_cycles).frame;
        cursor_on = !Crtc::CursorOff::test(start) && ((frame / cursor_blink_frames) & 1) == 0 &&
                    (start & 0x1F) <= (crtc.reg(Crtc::cursor_end) & 0x1F);
        cursor_at = crtc.cursor_location();
        blink_enabled = AttributeController::Blink::test(vga.attribute().reg(AttributeController::mode_control));
        blink_off = blink_enabled && ((frame / char_blink_frames) & 1) != 0;
    }

    const bool whole = !valid_ || scratch_ != state_;
    if (!whole && (blank || (writes == writes_ && cursor_on == cursor_on_ && cursor_at == cursor_at_ &&
                             blink_off == blink_off_)))
        return changed_;  // the same picture

    const Palette dac = dac_palette(vga.dac());
    const TextLayout layout = text ? text_layout(vga, g) : TextLayout{};
    const unsigned units = text ? layout.rows : g.height;
    const uint8_t* memory = vga.vram().data();
    if (whole) {
        image_.width = static_cast<int>(g.width);
        image_.height = static_cast<int>(g.height);
        image_.rgb.assign(static_cast<size_t>(g.width) * g.height * 3, 0);
        std::swap(state_, scratch_);
        // The snapshot of what each unit is drawn from.
        runs_.assign(units, SourceRun{});
        run_at_.assign(units + 1, 0);
        for (unsigned u = 0; u < units; ++u) {
            runs_[u] = text ? text_row_source(vga, g, layout, u) : graphics_row_source(vga, g, u);
            run_at_[u + 1] = run_at_[u] + runs_[u].count;
        }
        snapshot_.resize(run_at_[units]);
        for (unsigned u = 0; u < units; ++u)
            std::memcpy(snapshot_.data() + run_at_[u], memory + runs_[u].begin, runs_[u].count);
        if (text)
            gather_fonts(vga, fonts_);
        if (blank)
            render_blank(vga, dac, image_);
        else
            render_rows(vga, g, now_cycles, dac, image_, 0, g.height);
        changed_.push_back({0, image_.height});
    } else {
        // Which units differ from what was drawn.
        dirty_.assign(units, 0);
        bool all = false;
        if (writes != writes_) {
            for (unsigned u = 0; u < units; ++u) {
                const SourceRun& run = runs_[u];
                uint8_t* kept = snapshot_.data() + run_at_[u];
                if (run.count == 0) {
                    dirty_[u] = 1;
                } else if (std::memcmp(kept, memory + run.begin, run.count) != 0) {
                    std::memcpy(kept, memory + run.begin, run.count);
                    dirty_[u] = 1;
                }
            }
            if (text) {
                gather_fonts(vga, scratch_);
                if (scratch_ != fonts_) {
                    std::swap(fonts_, scratch_);
                    all = true;
                }
            }
        }
        if (text) {
            const uint32_t start = vga.crtc().start_address();
            for (unsigned u = 0; u < units; ++u) {
                const uint32_t row_address = (start + u * g.line_step) & 0xFFFF;
                auto holds = [&](uint32_t at) { return ((at - row_address) & 0xFFFF) < layout.columns; };
                if ((cursor_on_ && holds(cursor_at_)) || (cursor_on && holds(cursor_at)))
                    dirty_[u] |= cursor_on != cursor_on_ || cursor_at != cursor_at_;
                if (blink_off != blink_off_ && !dirty_[u]) {
                    // The cells that blink: attribute bit 7 (the kept
                    // attribute bytes, one every 8 bytes of the run).
                    const SourceRun& run = runs_[u];
                    const uint8_t* kept = snapshot_.data() + run_at_[u];
                    if (run.count == 0)
                        dirty_[u] = 1;
                    for (uint32_t i = 1; i < run.count && !dirty_[u]; i += 8)
                        dirty_[u] = (kept[i] & 0x80) != 0;
                }
            }
        }
        // Bands of dirty units, as image rows.
        const unsigned unit_height = text ? layout.char_height : 1;
        for (unsigned u = 0; u < units;) {
            if (!all && !dirty_[u]) {
                ++u;
                continue;
            }
            unsigned v = u;
            while (v < units && (all || dirty_[v]))
                ++v;
            const unsigned y0 = u * unit_height;
            const unsigned y1 = std::min(v * unit_height, g.height);
            render_rows(vga, g, now_cycles, dac, image_, y0, y1);
            changed_.push_back({static_cast<int>(y0), static_cast<int>(y1)});
            u = v;
        }
    }
    valid_ = true;
    writes_ = writes;
    cursor_on_ = cursor_on;
    cursor_at_ = cursor_at;
    blink_off_ = blink_off;
    return changed_;
}

DisplayFingerprint display_fingerprint(Vga& vga, uint64_t now_cycles)
{
    DisplayFingerprint f;
    f.vram_writes = vga.vram().writes();
    f.registers.reserve(Crtc::register_space + AttributeController::register_count + Sequencer::register_count +
                        GraphicsController::register_count + 256 * 3 + 4);
    append_registers(vga, f.registers, true);
    const AttributeController& attr = vga.attribute();
    if (vga.timing().geometry().format == PixelFormat::text) {
        // The cursor toggles every 8 frames when it shows; blinking
        // characters every 16 when blinking is on.
        const uint8_t cursor_start = vga.crtc().reg(Crtc::cursor_start);
        const bool cursor_shows = !Crtc::CursorOff::test(cursor_start) &&
                                  (cursor_start & 0x1F) <= (vga.crtc().reg(Crtc::cursor_end) & 0x1F);
        const bool blinking = AttributeController::Blink::test(attr.reg(AttributeController::mode_control));
        const uint64_t frame = vga.timing().beam(now_cycles).frame;
        if (cursor_shows)
            f.blink_phase = frame / cursor_blink_frames;
        else if (blinking)
            f.blink_phase = frame / char_blink_frames;
    }
    return f;
}

}  // namespace pc
