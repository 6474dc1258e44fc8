// The text screen: ROW COL SETPOS DEVPOS MAXROW MAXCOL, DEVOUT DISPOUT
// (a value at the position, as the console shows it), DEVOUTPICT (as
// TRANSFORM shows it), SETCOLOR SETCURSOR, SAVESCREEN RESTSCREEN (2 bytes
// a cell, as the text buffer holds them), DISPBOX and SCROLL. Rectangles are clipped to the screen and their
// corners swapped when reversed.
#include <algorithm>
#include <string>

#include "rtl/builtins_support.h"
#include "host/color.h"
#include "rtl/console_format.h"

namespace dosgfx {

namespace {

constexpr char double_frame[] = "\xC9\xCD\xBB\xBA\xBC\xCD\xC8\xBA";
constexpr char blank = ' ';

// A colour argument: a colour string (its first pair) or an attribute
// number; the colour COLORSELECT chose (Standard unless another) when it
// is missing or empty.
uint8_t colour_arg(Terminal& terminal, const Value* v)
{
    if (v != nullptr && v->is_string()) {
        size_t index = 0;
        return parse_color_pair(v->as_string(), &index).value_or(terminal.selected());
    }
    if (v != nullptr && v->is_number())
        return static_cast<uint8_t>(to_int(v->as_double()) & 0xFF);
    return terminal.selected();
}

Value row(BuiltinContext& context, const Args&)
{
    return Value::integer(context.host.terminal.row());
}

Value col(BuiltinContext& context, const Args&)
{
    return Value::integer(context.host.terminal.col());
}

Value maxrow(BuiltinContext& context, const Args&)
{
    return Value::integer(context.host.terminal.max_row());
}

Value maxcol(BuiltinContext& context, const Args&)
{
    return Value::integer(context.host.terminal.max_col());
}

Value setpos(BuiltinContext& context, const Args& args)
{
    context.host.terminal.set_pos(int_arg(args, 1), int_arg(args, 2));
    return Value();
}

// DEVOUT(value [, colour]) and DISPOUT: the value's console text at the
// position, no control character interpreted; the column moves past it.
void write_here(Terminal& terminal, const std::string& text, const Value* colour)
{
    uint8_t attribute = colour_arg(terminal, colour);
    int r = terminal.row();
    int c = terminal.col();
    terminal.write_at(r, c, text, attribute);
    int64_t next = static_cast<int64_t>(c) + static_cast<int64_t>(text.size());
    terminal.set_pos(r, static_cast<int>(std::min<int64_t>(next, 0x7FFF)));
}

Value dispout(BuiltinContext& context, const Args& args)
{
    const Value* v = arg(args, 1);
    write_here(context.host.terminal, v == nullptr ? "NIL" : console_text(*v, context.state.display()), arg(args, 2));
    return Value();
}

// DEVPOS, DEVOUT and DEVOUTPICT go to the printer while SET DEVICE is
// PRINTER: a row above the printer's ejects the page, then new lines and
// blanks bring it to the row and column.
Value devpos(BuiltinContext& context, const Args& args)
{
    if (!context.state.device_is_printer())
        return setpos(context, args);
    BuiltinState& state = context.state;
    int r = std::max(int_arg(args, 1), 0);
    int c = std::max(int_arg(args, 2), 0);
    if (r < state.printer_row) {
        state.printer_file.write("\f");
        state.printer_row = 0;
        state.printer_col = 0;
    }
    std::string moves;
    for (; state.printer_row < r; ++state.printer_row) {
        moves += "\r\n";
        state.printer_col = 0;
    }
    if (c < state.printer_col) {
        moves += '\r';
        state.printer_col = 0;
    }
    moves.append(static_cast<size_t>(std::min(c - state.printer_col, 1000)), ' ');
    state.printer_col = std::max(c, state.printer_col);
    state.printer_file.write(moves);
    return Value();
}

Value devout(BuiltinContext& context, const Args& args)
{
    if (!context.state.device_is_printer())
        return dispout(context, args);
    const Value* v = arg(args, 1);
    printer_output(context.state, v == nullptr ? "NIL" : console_text(*v, context.state.display()));
    return Value();
}

// DEVOUTPICT(value, picture [, colour]): @ ... SAY ... PICTURE.
Value devoutpict(BuiltinContext& context, const Args& args)
{
    const Value* v = arg(args, 1);
    std::string text = transform_text(v == nullptr ? Value() : *v, string_arg(args, 2), context.state.display());
    if (context.state.device_is_printer())
        printer_output(context.state, text);
    else
        write_here(context.host.terminal, text, arg(args, 3));
    return Value();
}

Value setcolor(BuiltinContext& context, const Args& args)
{
    ColorSetting& colors = context.host.terminal.colors();
    std::string previous = colors.text();
    // A new setting that is not a text changes nothing.
    if (given(args, 1) && args[0].is_string())
        colors.apply(args[0].as_string());
    return Value::string(std::move(previous));
}

// COLORSELECT(n): output goes on in slot n of the setting (0 Standard, 1
// Enhanced ...); a number past the setting's slots changes nothing.
Value colorselect(BuiltinContext& context, const Args& args)
{
    ColorSetting& colors = context.host.terminal.colors();
    if (given(args, 1) && args[0].is_number()) {
        const double n = args[0].as_double();
        if (n >= 0 && n < static_cast<double>(colors.slots.size()))
            colors.selected = static_cast<size_t>(n);
    }
    return Value();
}

Value setcursor(BuiltinContext& context, const Args& args)
{
    Terminal& terminal = context.host.terminal;
    int previous = terminal.cursor_shape();
    if (given(args, 1) && args[0].is_number())  // anything else only asks
        terminal.set_cursor_shape(static_cast<uint16_t>(std::clamp(int_arg(args, 1), 0, 0xFFFF)));
    return Value::integer(previous);
}

// The rectangle of arguments n..n+3, the whole screen where they are
// missing or not numbers (as the language reads them).
struct Corners {
    int top, left, bottom, right;
};

Corners corners_arg(Terminal& terminal, const Args& args, int n)
{
    auto number = [&](int i, int otherwise) {
        const Value* v = arg(args, i);
        return v != nullptr && v->is_number() ? int_arg(args, i) : otherwise;
    };
    return {number(n, 0), number(n + 1, 0), number(n + 2, terminal.max_row()), number(n + 3, terminal.max_col())};
}

Value savescreen(BuiltinContext& context, const Args& args)
{
    Terminal& terminal = context.host.terminal;
    Corners r = corners_arg(terminal, args, 1);
    return Value::string(terminal.save(r.top, r.left, r.bottom, r.right));
}

Value restscreen(BuiltinContext& context, const Args& args)
{
    Terminal& terminal = context.host.terminal;
    Corners r = corners_arg(terminal, args, 1);
    const Value* cells = arg(args, 5);
    if (cells != nullptr && cells->is_string())
        terminal.restore(r.top, r.left, r.bottom, r.right, cells->as_string());
    return Value();
}

// DISPBOX(top, left, bottom, right [, frame [, colour]]): frame a string of
// up to 9 characters, or 2 for the double frame; anything else single.
Value dispbox(BuiltinContext& context, const Args& args)
{
    Terminal& terminal = context.host.terminal;
    int top = int_arg(args, 1);
    int left = int_arg(args, 2);
    int bottom = int_arg(args, 3);
    int right = int_arg(args, 4);
    std::optional<std::string_view> frame;
    const Value* f = arg(args, 5);
    if (f != nullptr && f->is_string())
        frame = f->as_string();
    else if (f != nullptr && f->is_number() && to_int(f->as_double()) == 2)
        frame = double_frame;
    terminal.box(top, left, bottom, right, frame, colour_arg(terminal, arg(args, 6)));
    return Value();
}

// SCROLL([top, left, bottom, right] [, rows [, cols]]): moves the
// rectangle's contents up by rows (down when negative) and left by cols
// (right when negative), blanking what is uncovered in the Standard colour;
// with neither, or a move as large as the rectangle, it is cleared.
Value scroll(BuiltinContext& context, const Args& args)
{
    Terminal& terminal = context.host.terminal;
    Corners r = corners_arg(terminal, args, 1);
    int64_t up = optional_int(args, 5).value_or(0);
    int64_t leftward = optional_int(args, 6).value_or(0);
    if (r.top > r.bottom)
        std::swap(r.top, r.bottom);
    if (r.left > r.right)
        std::swap(r.left, r.right);
    r.top = std::max(r.top, 0);
    r.left = std::max(r.left, 0);
    r.bottom = std::min(r.bottom, terminal.max_row());
    r.right = std::min(r.right, terminal.max_col());
    if (r.top > r.bottom || r.left > r.right)
        return Value();
    int64_t height = r.bottom - r.top + 1;
    int64_t width = r.right - r.left + 1;
    std::string cells = terminal.save(r.top, r.left, r.bottom, r.right);
    std::string moved(cells.size(), '\0');
    uint8_t attribute = terminal.standard();
    for (int64_t y = 0; y < height; ++y) {
        for (int64_t x = 0; x < width; ++x) {
            int64_t from_y = y + up;
            int64_t from_x = x + leftward;
            size_t to = static_cast<size_t>((y * width + x) * 2);
            bool clear = (up == 0 && leftward == 0) || from_y < 0 || from_y >= height || from_x < 0 || from_x >= width;
            if (clear) {
                moved[to] = blank;
                moved[to + 1] = static_cast<char>(attribute);
            } else {
                size_t from = static_cast<size_t>((from_y * width + from_x) * 2);
                moved[to] = cells[from];
                moved[to + 1] = cells[from + 1];
            }
        }
    }
    terminal.restore(r.top, r.left, r.bottom, r.right, moved);
    return Value();
}

constexpr Builtin table[] = {
    {"ROW", row},
    {"COL", col},
    {"MAXROW", maxrow},
    {"MAXCOL", maxcol},
    {"SETPOS", setpos, OddAnswer::nil},
    {"DEVPOS", devpos, OddAnswer::nil},
    {"DEVOUT", devout},
    {"DISPOUT", dispout},
    {"DEVOUTPICT", devoutpict},
    {"SETCOLOR", setcolor},
    {"COLORSELECT", colorselect, OddAnswer::nil},
    {"SETCURSOR", setcursor},
    {"SAVESCREEN", savescreen},
    {"RESTSCREEN", restscreen},
    {"DISPBOX", dispbox, OddAnswer::nil},
    {"SCROLL", scroll, OddAnswer::nil},
};

}  // namespace

std::span<const Builtin> screen_builtins()
{
    return table;
}

}  // namespace dosgfx
