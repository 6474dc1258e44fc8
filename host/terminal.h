// The host's text terminal: the PC's text buffer (B800h, B000h in mode 7)
// read and written cell by cell, two bytes a cell (character, attribute),
// with the size, cursor and page taken from the BIOS data area and the
// hardware cursor set through interrupt 10h. What it writes shows on the
// rendered display.
//
// Everything it draws is clipped at the screen edges. The position may lie
// off the screen (a write there changes nothing); the hardware cursor
// follows it while it is on the screen. When someone else moves the BIOS
// cursor (a mode set does), the terminal takes the BIOS position over.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include "host/color.h"

namespace pc {
class Machine;
}

namespace dosgfx {

// The host's cursor shapes, as host_cursor_get/host_cursor_set pass them.
namespace cursor_shape {
inline constexpr uint16_t none = 0;
inline constexpr uint16_t normal = 1;       // underline
inline constexpr uint16_t insert = 2;       // lower half
inline constexpr uint16_t block = 3;        // full cell
inline constexpr uint16_t upper_half = 4;
}  // namespace cursor_shape

class Terminal {
public:
    explicit Terminal(pc::Machine& machine);

    // Console echo: every line QOUT/QQOUT write also goes to `out` as text.
    void set_echo(std::ostream* out) { echo_ = out; }
    void set_bell(std::function<void()> bell) { bell_ = std::move(bell); }

    int rows() const;
    int cols() const;
    int max_row() const { return rows() - 1; }
    int max_col() const { return cols() - 1; }

    int row();
    int col();
    void set_pos(int row, int col);

    uint16_t cursor_shape() const { return shape_; }
    void set_cursor_shape(uint16_t shape);

    ColorSetting& colors() { return colors_; }
    const ColorSetting& colors() const { return colors_; }
    uint8_t standard() const { return colors_.slots[color_slot::standard]; }
    // The slot COLORSELECT chose (Standard unless another is chosen).
    uint8_t selected() const
    {
        return colors_.selected < colors_.slots.size() ? colors_.slots[colors_.selected] : standard();
    }

    // At the position in the selected colour, no control characters
    // interpreted; the column moves on by the count.
    void write(std::string_view bytes);
    void write_at(int row, int col, std::string_view bytes, uint8_t attribute);

    uint8_t char_at(int row, int col) const;
    uint8_t attribute_at(int row, int col) const;

    // Rectangles, corners inclusive, swapped when reversed and clipped to the
    // screen; the cells of the clipped rectangle row-major, 2 bytes a cell.
    uint32_t rect_size(int top, int left, int bottom, int right) const;
    std::string save(int top, int left, int bottom, int right) const;
    // Writes the cells back; a short `cells` is padded with zero bytes.
    void restore(int top, int left, int bottom, int right, std::string_view cells);

    // A box in `attribute`: a frame of 8 characters (top-left clockwise to
    // left) and an optional 9th to fill the inside; fewer than 8 repeat the
    // last; empty is nine spaces; nullopt is the host's single-line frame.
    // The position is then (top + 1, left + 1).
    void box(int top, int left, int bottom, int right, std::optional<std::string_view> frame, uint8_t attribute);

    // The console writer of QOUT/QQOUT: BEL sounds, BS steps back and blanks,
    // CR goes to column 0, LF to the next row; text wraps at the right edge
    // and writing past the last row scrolls the screen up.
    void console(std::string_view bytes);
    // QOUT's new line (CR LF).
    void console_newline();
    void flush_echo();

    // Moves the whole screen up one row, blanking the last in the Standard
    // colour.
    void scroll_up();

private:
    struct Rect {
        int top = 0, left = 0, bottom = -1, right = -1;
        bool empty() const { return bottom < top || right < left; }
    };
    Rect clip(int top, int left, int bottom, int right) const;
    uint32_t cell_address(int row, int col) const;
    bool on_screen(int row, int col) const;
    void put(int row, int col, uint8_t ch, uint8_t attribute);
    void adopt_bios_cursor();
    uint16_t bios_cursor() const;
    void sync_hardware_cursor();
    void console_byte(uint8_t byte);
    void next_line();

    pc::Machine& machine_;
    ColorSetting colors_;
    uint16_t shape_ = cursor_shape::normal;
    int row_ = 0;
    int col_ = 0;
    uint16_t last_bios_cursor_ = 0;
    std::ostream* echo_ = nullptr;
    bool echo_line_open_ = false;
    std::function<void()> bell_;
};

}  // namespace dosgfx
