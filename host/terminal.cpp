#include "host/terminal.h"

#include <algorithm>
#include <limits>
#include <ostream>
#include <vector>

#include "pc/machine.h"

namespace dosgfx {

namespace {

// BIOS data area fields (linear addresses).
constexpr uint32_t bda_video_mode = 0x449;
constexpr uint32_t bda_columns = 0x44A;       // word
constexpr uint32_t bda_page_offset = 0x44E;   // word: start of the active page in the buffer
constexpr uint32_t bda_cursor_pos = 0x450;    // 8 words, column low byte, row high byte
constexpr uint32_t bda_active_page = 0x462;
constexpr uint32_t bda_last_row = 0x484;      // rows - 1
constexpr uint32_t bda_char_height = 0x485;   // word

constexpr uint32_t colour_text_buffer = 0xB8000;
constexpr uint32_t mono_text_buffer = 0xB0000;
constexpr uint32_t text_buffer_size = 0x8000;

// The host's default frame: single lines, CP437 (top-left clockwise).
constexpr char single_frame[] = "\xDA\xC4\xBF\xB3\xD9\xC4\xC0\xB3";

constexpr uint8_t blank = 0x20;

}  // namespace

// Starts where the BIOS cursor stands: a word of 0518h means row 5, column 24.
Terminal::Terminal(pc::Machine& machine) : machine_(machine)
{
    last_bios_cursor_ = bios_cursor();
    row_ = last_bios_cursor_ >> 8;
    col_ = last_bios_cursor_ & 0xFF;
}

// The field holds the last row's number, so 24 means 25 rows and 49 means 50. Zero is taken as 25
// rows.
int Terminal::rows() const
{
    int last = machine_.memory().read8(bda_last_row);
    return last == 0 ? 25 : last + 1;
}

int Terminal::cols() const
{
    int columns = machine_.memory().read16(bda_columns);
    return columns == 0 ? 80 : columns;
}

uint16_t Terminal::bios_cursor() const
{
    // The mask keeps the page within the eight cursor words; page 3 reads the word at 456h.
    uint8_t page = machine_.memory().read8(bda_active_page) & 7;
    return machine_.memory().read16(bda_cursor_pos + 2u * page);
}

// A BIOS cursor that differs from the one last seen was moved by someone else, and that move wins.
// If it is unchanged the own position stands, even one off the screen that the BIOS never
// received.
void Terminal::adopt_bios_cursor()
{
    uint16_t now = bios_cursor();
    if (now != last_bios_cursor_) {
        row_ = now >> 8;
        col_ = now & 0xFF;
        last_bios_cursor_ = now;
    }
}

void Terminal::sync_hardware_cursor()
{
    if (!on_screen(row_, col_))
        return;
    pc::Regs regs;
    regs.set_ah(0x02);
    regs.set_bh(machine_.memory().read8(bda_active_page) & 7);
    regs.set_dh(static_cast<uint8_t>(row_));
    regs.set_dl(static_cast<uint8_t>(col_));
    // The terminal's cursor follows every write: a short service.
    machine_.interrupt(0x10, regs, pc::short_bios_call_cycles);
    last_bios_cursor_ = bios_cursor();
}

int Terminal::row()
{
    adopt_bios_cursor();
    return row_;
}

int Terminal::col()
{
    adopt_bios_cursor();
    return col_;
}

void Terminal::set_pos(int row, int col)
{
    // Both coordinates are overwritten next, but this call still matters: it marks an outstanding
    // BIOS move as seen. Without it, a new position off the screen, which is never sent to the
    // BIOS, would be replaced by that old move on the next use.
    adopt_bios_cursor();
    row_ = row;
    col_ = col;
    sync_hardware_cursor();
}

void Terminal::set_cursor_shape(uint16_t shape)
{
    shape_ = shape;
    int height = machine_.memory().read16(bda_char_height);
    // An unusable character height is replaced by 16 lines.
    if (height <= 0 || height > 32)
        height = 16;
    int start = 0;
    int end = 0;
    switch (shape) {
    case cursor_shape::none:
        break;
    case cursor_shape::insert:
        start = height / 2;
        end = height - 1;
        break;
    case cursor_shape::block:
        start = 0;
        end = height - 1;
        break;
    case cursor_shape::upper_half:
        start = 0;
        end = height / 2 - 1;
        break;
    default:  // normal, and any shape the host does not know
        end = height * 7 / 8;
        start = end - 1;
        break;
    }
    pc::Regs regs;
    regs.set_ah(0x01);
    // Bit 5 of the start line switches the cursor off.
    regs.cx = shape == cursor_shape::none ? 0x2000 : static_cast<uint16_t>((start << 8) | end);
    machine_.interrupt(0x10, regs);
}

bool Terminal::on_screen(int row, int col) const
{
    return row >= 0 && col >= 0 && row < rows() && col < cols();
}

// Expects a cell on the screen, since a negative coordinate would turn into a huge unsigned
// offset. With 80 columns and page offset 0, row 2 column 5 is at 2 * 165 = 14Ah from the start of
// the buffer.
uint32_t Terminal::cell_address(int row, int col) const
{
    uint32_t base = machine_.memory().read8(bda_video_mode) == 7 ? mono_text_buffer : colour_text_buffer;
    uint32_t offset = machine_.memory().read16(bda_page_offset) +
                      2u * (static_cast<uint32_t>(row) * static_cast<uint32_t>(cols()) + static_cast<uint32_t>(col));
    return base + offset % text_buffer_size;
}

// The word is stored low byte first, so the character lies at the even address and the attribute
// right after it, where char_at() and attribute_at() read them.
void Terminal::put(int row, int col, uint8_t ch, uint8_t attribute)
{
    if (on_screen(row, col))
        machine_.memory().write16(cell_address(row, col), static_cast<uint16_t>(ch | (attribute << 8)));
}

// Off the screen the answer is 0, which a cell holding character 0 gives as well.
uint8_t Terminal::char_at(int row, int col) const
{
    return on_screen(row, col) ? machine_.memory().read8(cell_address(row, col)) : 0;
}

uint8_t Terminal::attribute_at(int row, int col) const
{
    return on_screen(row, col) ? machine_.memory().read8(cell_address(row, col) + 1) : 0;
}

void Terminal::write_at(int row, int col, std::string_view bytes, uint8_t attribute)
{
    if (row < 0 || row >= rows())
        return;
    int columns = cols();
    // Only the part that lies on the row is written, as one block.
    long first = std::max<long>(col, 0);
    long last = std::min<long>(static_cast<long>(col) + static_cast<long>(bytes.size()), columns);
    if (first >= last)
        return;
    std::vector<uint8_t> cells;
    cells.reserve(static_cast<size_t>(last - first) * 2);
    for (long c = first; c < last; ++c) {
        cells.push_back(static_cast<uint8_t>(bytes[static_cast<size_t>(c - col)]));
        cells.push_back(attribute);
    }
    machine_.memory().write_block(cell_address(row, static_cast<int>(first)), cells.data(), cells.size());
    // Direct writes into video memory take the bus's time.
    const uint64_t count = static_cast<uint64_t>(last - first);
    machine_.clock().advance((count + pc::video_cells_per_cycle - 1) / pc::video_cells_per_cycle);
}

void Terminal::write(std::string_view bytes)
{
    adopt_bios_cursor();
    write_at(row_, col_, bytes, selected());
    long next = static_cast<long>(col_) + static_cast<long>(bytes.size());
    col_ = static_cast<int>(std::min<long>(next, 0x7FFF));
    sync_hardware_cursor();
}

// Corners may come in either order. A rectangle wholly off the screen ends up with crossed edges,
// for example top 30 and bottom 24 on a 25-row screen, and callers must test for that before
// computing sizes.
Terminal::Rect Terminal::clip(int top, int left, int bottom, int right) const
{
    if (top > bottom)
        std::swap(top, bottom);
    if (left > right)
        std::swap(left, right);
    Rect r{std::max(top, 0), std::max(left, 0), std::min(bottom, max_row()), std::min(right, max_col())};
    return r;
}

// The number of bytes save() returns for the same corners: rows 0-4 by columns 0-9 take 5 * 10 * 2
// = 100.
uint32_t Terminal::rect_size(int top, int left, int bottom, int right) const
{
    Rect r = clip(top, left, bottom, right);
    if (r.empty())
        return 0;
    return static_cast<uint32_t>(r.bottom - r.top + 1) * static_cast<uint32_t>(r.right - r.left + 1) * 2;
}

// Holds just the visible part, row after row and without its dimensions, so restore() needs the
// same corners and the same screen size for the cells to line up.
std::string Terminal::save(int top, int left, int bottom, int right) const
{
    Rect r = clip(top, left, bottom, right);
    std::string cells;
    if (r.empty())
        return cells;
    size_t row_bytes = static_cast<size_t>(r.right - r.left + 1) * 2;
    cells.resize(row_bytes * static_cast<size_t>(r.bottom - r.top + 1));
    for (int row = r.top; row <= r.bottom; ++row)
        machine_.memory().read_block(cell_address(row, r.left), cells.data() + row_bytes * static_cast<size_t>(row - r.top),
                                     row_bytes);
    return cells;
}

void Terminal::restore(int top, int left, int bottom, int right, std::string_view cells)
{
    Rect r = clip(top, left, bottom, right);
    if (r.empty())
        return;
    size_t row_bytes = static_cast<size_t>(r.right - r.left + 1) * 2;
    // Surplus cells are cut off and missing ones become zero bytes, so the block writes below
    // never read past the end of the string.
    std::string padded(cells.substr(0, row_bytes * static_cast<size_t>(r.bottom - r.top + 1)));
    padded.resize(row_bytes * static_cast<size_t>(r.bottom - r.top + 1), '\0');
    for (int row = r.top; row <= r.bottom; ++row)
        machine_.memory().write_block(cell_address(row, r.left),
                                      padded.data() + row_bytes * static_cast<size_t>(row - r.top), row_bytes);
}

// Frame characters run clockwise from the top left corner, with an optional ninth that fills the
// inside. The default frame has eight and leaves the inside as it was; an empty frame has nine
// blanks and clears it.
void Terminal::box(int top, int left, int bottom, int right, std::optional<std::string_view> frame, uint8_t attribute)
{
    // One step inside what an int holds, so that the edges' neighbours
    // (top + 1, right - 1) below exist; that far off the screen nothing drawn
    // changes.
    constexpr int far_edge = std::numeric_limits<int>::max() - 1;
    for (int* edge : {&top, &left, &bottom, &right})
        *edge = std::clamp(*edge, -far_edge, far_edge);
    if (top > bottom)
        std::swap(top, bottom);
    if (left > right)
        std::swap(left, right);
    std::string chars;
    if (!frame)
        chars = single_frame;
    else if (frame->empty())
        chars = std::string(9, ' ');
    else {
        chars = std::string(frame->substr(0, 9));
        // A short frame repeats its last character, so a single one draws the whole border. The
        // padding stops at eight and thus never adds a fill. back() is valid because the empty
        // frame was handled above.
        while (chars.size() < 8)
            chars += chars.back();
    }
    auto ch = [&](size_t i) { return static_cast<uint8_t>(chars[i]); };
    // Loops run over the on-screen part only, so far-off corners cost nothing.
    int first_col = std::max(left + 1, 0);
    int last_col = std::min(right - 1, max_col());
    int first_row = std::max(top + 1, 0);
    int last_row = std::min(bottom - 1, max_row());
    // A box one row high is drawn as a plain line with the top edge character, ends included; one
    // a single column wide uses the right edge character. Corners would otherwise overwrite each
    // other.
    if (top == bottom) {
        for (int c = std::max(left, 0); c <= std::min(right, max_col()); ++c)
            put(top, c, ch(1), attribute);
    } else if (left == right) {
        for (int r = std::max(top, 0); r <= std::min(bottom, max_row()); ++r)
            put(r, left, ch(3), attribute);
    } else {
        put(top, left, ch(0), attribute);
        for (int c = first_col; c <= last_col; ++c)
            put(top, c, ch(1), attribute);
        put(top, right, ch(2), attribute);
        for (int r = first_row; r <= last_row; ++r) {
            put(r, right, ch(3), attribute);
            put(r, left, ch(7), attribute);
            if (chars.size() > 8)
                for (int c = first_col; c <= last_col; ++c)
                    put(r, c, ch(8), attribute);
        }
        put(bottom, right, ch(4), attribute);
        for (int c = first_col; c <= last_col; ++c)
            put(bottom, c, ch(5), attribute);
        put(bottom, left, ch(6), attribute);
    }
    // The cursor goes to the first cell inside the frame, even when the box is a line or lies off
    // the screen.
    set_pos(top + 1, left + 1);
}

// Moves rows 1 to last up by one through a buffer, as source and target overlap; at 80 by 25 that
// is 24 * 160 = 3840 bytes. The cursor position is left to the caller.
void Terminal::scroll_up()
{
    int columns = cols();
    int last = max_row();
    size_t row_bytes = static_cast<size_t>(columns) * 2;
    std::vector<uint8_t> moved(row_bytes * static_cast<size_t>(last));
    if (last > 0) {
        machine_.memory().read_block(cell_address(1, 0), moved.data(), moved.size());
        machine_.memory().write_block(cell_address(0, 0), moved.data(), moved.size());
    }
    std::vector<uint8_t> blanks(row_bytes);
    for (size_t i = 0; i < row_bytes; i += 2) {
        blanks[i] = blank;
        blanks[i + 1] = standard();
    }
    machine_.memory().write_block(cell_address(last, 0), blanks.data(), blanks.size());
}

void Terminal::next_line()
{
    col_ = 0;
    // On the bottom row the screen moves instead of the cursor, which stays on that row.
    if (++row_ > max_row()) {
        scroll_up();
        row_ = max_row();
    }
}

void Terminal::console_byte(uint8_t byte)
{
    switch (byte) {
    case 0x07:  // BEL
        if (bell_)
            bell_();
        return;
    case 0x08:  // BS: one step back (to the end of the row above from column 0), blanked
        if (col_ > 0) {
            --col_;
        } else if (row_ > 0) {
            --row_;
            col_ = max_col();
        } else {
            return;
        }
        put(row_, col_, blank, standard());
        return;
    case 0x0D:  // CR
        col_ = 0;
        return;
    case 0x0A:  // LF
        next_line();
        if (echo_) {
            *echo_ << '\n';
            echo_line_open_ = false;
        }
        return;
    default:
        put(row_, col_, byte, selected());
        if (echo_) {
            *echo_ << static_cast<char>(byte);
            echo_line_open_ = true;
        }
        if (++col_ > max_col())
            next_line();
        return;
    }
}

void Terminal::console(std::string_view bytes)
{
    adopt_bios_cursor();
    // The console writer starts on the screen, whatever the position was.
    row_ = std::clamp(row_, 0, max_row());
    if (col_ < 0)
        col_ = 0;
    // A position beyond the right edge, as write() can leave it, continues at the start of the
    // next row. The row was clamped first, so next_line() counts from a real row.
    if (col_ > max_col())
        next_line();
    for (char c : bytes)
        console_byte(static_cast<uint8_t>(c));
    if (echo_)
        echo_->flush();
    sync_hardware_cursor();
}

void Terminal::console_newline()
{
    if (echo_) {
        // A QOUT ends the echo line before it and opens its own, even when it
        // prints nothing.
        if (echo_line_open_)
            *echo_ << '\n';
        // An empty line counts as open too, so the next newline or flush_echo() ends it. Two calls
        // in a row from a closed state write one line break, from the second.
        echo_line_open_ = true;
    }
    std::ostream* echo = echo_;
    // With the stream still set, the LF would write a second line break and mark the line just
    // opened as closed.
    echo_ = nullptr;  // the CR LF itself is not echoed again
    console("\r\n");
    echo_ = echo;
}

// Ends an unfinished echo line; calling it again adds nothing, because the flag is cleared.
void Terminal::flush_echo()
{
    if (echo_ && echo_line_open_) {
        *echo_ << '\n';
        echo_->flush();
    }
    echo_line_open_ = false;
}

}  // namespace dosgfx
