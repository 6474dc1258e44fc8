// The video BIOS's character services, in text and graphics modes.
//
//   06h  scroll up AL lines (0: clear) the window CH,CL (top, left) to DH,DL
//        (bottom, right) of the active page; new lines get attribute BH
//        (graphics: colour BH)
//   07h  the same, down
//   08h  read the character (AL) and attribute (AH) at the cursor of page BH;
//        in graphics modes the character whose glyph the cell shows, or 00h
//   09h  write character AL with attribute BL (graphics: colour BL, bit 7 XOR)
//        CX times from the cursor of page BH; the cursor stays
//   0Ah  the same, keeping the attributes (graphics: as 09h)
//   0Eh  teletype AL on the active page: 07h bell (no output), 08h back one
//        column, 0Ah next line, 0Dh column 0, anything else written (keeping the
//        attribute; graphics: colour BL) with the cursor moved on, to the next
//        line at the end of one; below the last line the page scrolls up one
//        line, the new line in the attribute under the cursor
//   13h  write string: CX characters from ES:BP at row DH, column DL of page
//        BH; AL bit 1: the string holds character and attribute pairs, else
//        every character gets BL; bit 0: the cursor stays after the string,
//        else it goes back. 07h, 08h, 0Ah and 0Dh act as in teletype
//
// In graphics modes a character cell is 8 pixels by the character height
// (0040:0085h), drawn from the font that vector 43h points at; the 256-colour
// modes have a single page.
#include <algorithm>
#include <optional>
#include <vector>

#include "pc/bios/video_state.h"
#include "pc/vga/vga_memory.h"

namespace pc {

namespace {

constexpr uint8_t bell = 0x07;
constexpr uint8_t backspace = 0x08;
constexpr uint8_t line_feed = 0x0A;
constexpr uint8_t carriage_return = 0x0D;
constexpr uint8_t vector_font_graphics = 0x43;

struct Position {
    unsigned row = 0;
    unsigned col = 0;
};

// The screen of the current mode as the character services see it.
class Screen {
public:
    explicit Screen(VideoBios::State& s) : s_(s), m_(*s.mode)
    {
        cols_ = std::max<unsigned>(1, s.bda16(bda::columns));
        rows_ = static_cast<unsigned>(s.bda8(bda::rows_minus_one)) + 1;
        cell_height_ = std::max<unsigned>(1, s.bda16(bda::char_height));
    }

    unsigned rows() const { return rows_; }
    unsigned cols() const { return cols_; }
    bool text() const { return m_.is_text(); }

    Position cursor(uint8_t page) const
    {
        uint16_t word = s_.bda16(static_cast<uint16_t>(bda::cursor_positions + (page & 7) * 2));
        return {static_cast<unsigned>(word >> 8), static_cast<unsigned>(word & 0xFF)};
    }
    void set_cursor(uint8_t page, Position p) const
    {
        s_.set_cursor(page, static_cast<uint16_t>(p.row << 8 | p.col));
    }

    // Text modes --------------------------------------------------------------
    uint32_t cell_address(uint8_t page, Position p) const
    {
        uint32_t offset = (page & 7) * static_cast<uint32_t>(s_.bda16(bda::page_size)) + (p.row * cols_ + p.col) * 2u;
        return linear(m_.segment, static_cast<uint16_t>(offset));
    }
    uint16_t read_cell(uint8_t page, Position p) const { return s_.memory.read16(cell_address(page, p)); }
    void write_cell(uint8_t page, Position p, uint8_t ch, uint8_t attr) const
    {
        const uint32_t at = cell_address(page, p);
        s_.memory.write8(at, ch);
        s_.memory.write8(at + 1, attr);
    }
    void write_char(uint8_t page, Position p, uint8_t ch) const { s_.memory.write8(cell_address(page, p), ch); }

    // Graphics modes, straight to video memory (no XOR) -------------------------
    uint8_t pixel(uint8_t page, unsigned x, unsigned y) const
    {
        VgaMemory& vram = s_.vga.vram();
        switch (m_.kind) {
        case ModeKind::vga256: return vram.linear(y * s_.pitch() + x);
        case ModeKind::packed256: return vram.linear(y * s_.pitch() + x);
        case ModeKind::planar16: {
            const uint32_t offset = planar_offset(page, x, y);
            uint8_t colour = 0;
            for (unsigned plane = 0; plane < 4; ++plane)
                if (vram.plane_byte(plane, offset) & (0x80u >> (x & 7)))
                    colour = static_cast<uint8_t>(colour | (1u << plane));
            return colour;
        }
        case ModeKind::cga4:
        case ModeKind::cga2: return s_.cga_read_pixel(static_cast<uint16_t>(x), static_cast<uint16_t>(y));
        case ModeKind::text: break;
        }
        return 0;
    }
    void set_pixel(uint8_t page, unsigned x, unsigned y, uint8_t colour) const
    {
        VgaMemory& vram = s_.vga.vram();
        switch (m_.kind) {
        case ModeKind::vga256:
        case ModeKind::packed256: vram.set_linear(y * s_.pitch() + x, colour); break;
        case ModeKind::planar16: {
            const uint32_t offset = planar_offset(page, x, y);
            const auto bit = static_cast<uint8_t>(0x80u >> (x & 7));
            for (unsigned plane = 0; plane < 4; ++plane) {
                uint8_t byte = vram.plane_byte(plane, offset);
                byte = (colour >> plane) & 1 ? static_cast<uint8_t>(byte | bit) : static_cast<uint8_t>(byte & ~bit);
                vram.set_plane_byte(plane, offset, byte);
            }
            break;
        }
        case ModeKind::cga4:
        case ModeKind::cga2:
            s_.cga_write_pixel(static_cast<uint16_t>(x), static_cast<uint16_t>(y), static_cast<uint8_t>(colour & 0x7F));
            break;
        case ModeKind::text: break;
        }
    }

    // The glyph rows of a character in the font vector 43h points at.
    std::vector<uint8_t> glyph(uint8_t ch) const
    {
        std::vector<uint8_t> rows(cell_height_);
        const uint16_t offset = s_.memory.read16(vector_font_graphics * 4u);
        const uint16_t segment = s_.memory.read16(vector_font_graphics * 4u + 2);
        s_.read_far(segment, static_cast<uint16_t>(offset + ch * cell_height_), rows.data(), rows.size());
        return rows;
    }

    // A character drawn in its cell: lit dots in `colour`, the rest in 0; with
    // bit 7 the lit dots are XORed in and the rest left alone.
    void draw_char(uint8_t page, Position p, uint8_t ch, uint8_t colour) const
    {
        const std::vector<uint8_t> rows = glyph(ch);
        const bool xor_in = (colour & 0x80) != 0 && m_.kind != ModeKind::vga256 && m_.kind != ModeKind::packed256;
        const auto value = static_cast<uint8_t>(xor_in ? colour & 0x7F : colour);
        for (unsigned y = 0; y < cell_height_; ++y)
            for (unsigned x = 0; x < 8; ++x) {
                const unsigned px = p.col * 8 + x, py = p.row * cell_height_ + y;
                const bool lit = (rows[y] & (0x80u >> x)) != 0;
                if (xor_in) {
                    if (lit)
                        set_pixel(page, px, py, static_cast<uint8_t>(pixel(page, px, py) ^ value));
                } else {
                    set_pixel(page, px, py, lit ? value : 0);
                }
            }
    }

    // The character whose glyph the cell shows (any colour on 0), or 0.
    uint8_t read_char(uint8_t page, Position p) const
    {
        std::vector<uint8_t> shown(cell_height_);
        for (unsigned y = 0; y < cell_height_; ++y)
            for (unsigned x = 0; x < 8; ++x)
                if (pixel(page, p.col * 8 + x, p.row * cell_height_ + y) != 0)
                    shown[y] = static_cast<uint8_t>(shown[y] | (0x80u >> x));
        for (unsigned ch = 0; ch < 256; ++ch)
            if (glyph(static_cast<uint8_t>(ch)) == shown)
                return static_cast<uint8_t>(ch);
        return 0;
    }

    // Moves rows [top, bottom] of columns [left, right] by `lines` (up when
    // positive) and fills the rows left over.
    void scroll(uint8_t page, int lines, Position top_left, Position bottom_right, uint8_t fill) const
    {
        const int height = static_cast<int>(bottom_right.row - top_left.row) + 1;
        if (lines >= height || lines <= -height || lines == 0)
            lines = height;  // the whole window cleared
        const bool up = lines > 0;
        const int count = up ? lines : -lines;
        for (int i = 0; i < height; ++i) {
            // Up: from the top down; down: from the bottom up, so nothing is
            // read after it was overwritten.
            const unsigned row = up ? top_left.row + static_cast<unsigned>(i) : bottom_right.row - static_cast<unsigned>(i);
            const int from = up ? static_cast<int>(row) + count : static_cast<int>(row) - count;
            const bool inside = from >= static_cast<int>(top_left.row) && from <= static_cast<int>(bottom_right.row);
            for (unsigned col = top_left.col; col <= bottom_right.col; ++col)
                copy_cell(page, {row, col}, inside ? std::optional<Position>(Position{static_cast<unsigned>(from), col}) : std::nullopt, fill);
        }
    }

private:
    uint32_t planar_offset(uint8_t page, unsigned x, unsigned y) const
    {
        return (page * static_cast<uint32_t>(s_.bda16(bda::page_size)) + y * s_.pitch() + x / 8) & (VgaMemory::plane_size - 1);
    }

    void copy_cell(uint8_t page, Position to, std::optional<Position> from, uint8_t fill) const
    {
        if (text()) {
            if (from) {
                const uint16_t cell = read_cell(page, *from);
                write_cell(page, to, static_cast<uint8_t>(cell), static_cast<uint8_t>(cell >> 8));
            } else {
                write_cell(page, to, ' ', fill);
            }
            return;
        }
        for (unsigned y = 0; y < cell_height_; ++y)
            for (unsigned x = 0; x < 8; ++x) {
                const uint8_t colour =
                    from ? pixel(page, from->col * 8 + x, from->row * cell_height_ + y) : fill;
                set_pixel(page, to.col * 8 + x, to.row * cell_height_ + y, colour);
            }
    }

    VideoBios::State& s_;
    const VideoModeParams& m_;
    unsigned cols_ = 80;
    unsigned rows_ = 25;
    unsigned cell_height_ = 16;
};

// The page a graphics mode really has: the 256-colour modes have only one.
uint8_t page_for(const VideoModeParams& m, uint8_t page)
{
    return m.kind == ModeKind::vga256 || m.kind == ModeKind::packed256 || m.is_cga() ? 0 : static_cast<uint8_t>(page & 7);
}

// One character as teletype writes it, at the cursor of `page`, which it moves.
void teletype(const Screen& screen, uint8_t page, uint8_t ch, uint8_t colour, std::optional<uint8_t> attribute)
{
    Position p = screen.cursor(page);
    switch (ch) {
    case bell: return;
    case backspace:
        if (p.col > 0)
            --p.col;
        break;
    case carriage_return: p.col = 0; break;
    case line_feed: ++p.row; break;
    default:
        if (screen.text()) {
            if (attribute)
                screen.write_cell(page, p, ch, *attribute);
            else
                screen.write_char(page, p, ch);
        } else {
            screen.draw_char(page, p, ch, colour);
        }
        if (++p.col >= screen.cols()) {
            p.col = 0;
            ++p.row;
        }
        break;
    }
    if (p.row >= screen.rows()) {
        // The new line takes the attribute under the cursor (0 in graphics).
        p.row = screen.rows() - 1;
        uint8_t fill = screen.text() ? static_cast<uint8_t>(screen.read_cell(page, p) >> 8) : 0;
        screen.scroll(page, 1, {0, 0}, {screen.rows() - 1, screen.cols() - 1}, fill);
    }
    screen.set_cursor(page, p);
}

}  // namespace

void VideoBios::State::text_service(Regs& r)
{
    if (mode == nullptr)
        return;
    const Screen screen(*this);
    const uint8_t active = bda8(bda::active_page);
    switch (r.ah()) {
    case 0x06:
    case 0x07: {
        Position top_left{r.ch(), r.cl()};
        Position bottom_right{std::min<unsigned>(r.dh(), screen.rows() - 1), std::min<unsigned>(r.dl(), screen.cols() - 1)};
        if (top_left.row > bottom_right.row || top_left.col > bottom_right.col)
            return;
        const int lines = r.al() == 0 ? 0 : (r.ah() == 0x06 ? r.al() : -static_cast<int>(r.al()));
        screen.scroll(page_for(*mode, active), lines, top_left, bottom_right, r.bh());
        break;
    }
    case 0x08: {
        const uint8_t page = page_for(*mode, r.bh());
        const Position p = screen.cursor(page);
        if (p.row >= screen.rows() || p.col >= screen.cols())
            return;
        if (screen.text()) {
            r.ax = screen.read_cell(page, p);
        } else {
            r.set_al(screen.read_char(page, p));
            r.set_ah(0);
        }
        break;
    }
    case 0x09:
    case 0x0A: {
        const uint8_t page = page_for(*mode, r.bh());
        Position p = screen.cursor(page);
        // CX cells from the cursor on, line after line, never past the page.
        for (unsigned n = 0; n < r.cx && p.row < screen.rows(); ++n) {
            if (p.col >= screen.cols()) {
                p.col = 0;
                ++p.row;
                if (p.row >= screen.rows())
                    break;
            }
            if (!screen.text())
                screen.draw_char(page, p, r.al(), r.bl());
            else if (r.ah() == 0x09)
                screen.write_cell(page, p, r.al(), r.bl());
            else
                screen.write_char(page, p, r.al());
            ++p.col;
        }
        break;
    }
    case 0x0E: teletype(screen, page_for(*mode, active), r.al(), r.bl(), std::nullopt); break;
    case 0x13: {
        if (r.al() > 3)
            return;
        const uint8_t page = page_for(*mode, r.bh());
        const Position saved = screen.cursor(page);
        if (r.dh() >= screen.rows() || r.dl() >= screen.cols())
            return;
        screen.set_cursor(page, {r.dh(), r.dl()});
        const bool pairs = (r.al() & 0x02) != 0;
        std::vector<uint8_t> text(static_cast<size_t>(r.cx) * (pairs ? 2 : 1));
        read_far(r.es, r.bp, text.data(), text.size());
        for (size_t i = 0; i < r.cx; ++i) {
            const uint8_t ch = text[pairs ? 2 * i : i];
            const uint8_t attribute = pairs ? text[2 * i + 1] : r.bl();
            teletype(screen, page, ch, attribute, attribute);
        }
        if ((r.al() & 0x01) == 0)
            screen.set_cursor(page, saved);
        break;
    }
    default: break;
    }
}

}  // namespace pc
