#include "textscreen/box_parts.h"

#include <algorithm>

#include "util/color_text.h"
#include "util/screen_save.h"
#include "util/work_block.h"

namespace dosgfx {

namespace {

// The margin written on each side of a title.
constexpr char title_margin[] = " ";

}  // namespace

int16_t int_param_or(int n, int16_t fallback)
{
    return host_param_type(n) != 0 ? host_param_int(n) : fallback;
}

std::optional<uint16_t> cell_buffer_size(int top, int left, int bottom, int right)
{
    if (top < 0 || left < 0 || bottom < top || right < left)
        return std::nullopt;
    const uint64_t bytes = uint64_t(bottom - top + 1) * uint64_t(right - left + 1) * 2;
    if (bytes > 0xFFFF)
        return std::nullopt;
    return static_cast<uint16_t>(bytes);
}

void box_begin(FarPtr colour_text, uint16_t* cursor, ColorRecord* saved, ColorRecord* box)
{
    host_cursor_get(cursor);
    host_cursor_set(0);
    host_color_get(saved);
    if (colour_text)
        parse_color_text(colour_text, box);  // a text without a colour leaves what the parser left
    else
        host_color_get(box);
    host_color_set(box);
}

void box_end(int shadow, int top, int left, int bottom, int right, FarPtr title, uint32_t title_length,
             uint16_t cursor, const ColorRecord* saved)
{
    if (shadow != 0 && host_screen_max_row() > bottom && host_screen_max_col() > right) {
        // The box moved one row down and two columns right, less the box:
        // the row under it and the two columns right of it.
        shadow_rect(bottom + 1, left + 2, bottom + 1, right);
        shadow_rect(top + 1, right + 1, bottom + 1, right + 2);
    }
    if (title_length != 0) {
        const uint32_t width = static_cast<uint32_t>(right - left + 1);
        const uint32_t length = title ? std::min<uint32_t>(static_cast<uint32_t>(far_strlen(title)), width) : 0;
        host_pos_set(top, left + static_cast<int>((width - length) >> 1) - 1);
        host_write(title_margin, 1);
        host_write(title, length);
        host_write(title_margin, 1);
    }
    host_cursor_set(cursor);
    host_color_set(saved);
}

void shadow_rect(int top, int left, int bottom, int right)
{
    const std::optional<uint16_t> size = cell_buffer_size(top, left, bottom, right);
    if (!size)
        return;
    WorkBlock buffer;
    if (!buffer.take(*size))
        return;
    if (screen_save_is_12())
        return;  // saved screen data is left alone
    host_rect_save(top, left, bottom, right, buffer.pointer());
    const std::span<uint8_t> cells = buffer.bytes();
    for (size_t i = 1; i < cells.size(); i += 2)
        cells[i] = shadow_attribute;
    host_rect_restore(top, left, bottom, right, buffer.pointer());
}

void blank_cells(FarPtr buffer, uint16_t limit, uint16_t start, uint16_t step, uint8_t attribute)
{
    if (step == 0 || !buffer)
        return;
    const std::span<uint8_t> cells = far_span(buffer, 0, std::min<uint32_t>(limit, buffer.limit));
    // Offsets are counted past 16 bits, so a step that would wrap ends the
    // walk instead of starting it again.
    for (uint32_t k = start; k < cells.size(); k += step) {
        cells[k] = blank_char;
        if (k + 1 < cells.size())
            cells[k + 1] = attribute;
    }
}

}  // namespace dosgfx
