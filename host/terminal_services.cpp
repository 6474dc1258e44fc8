// Text terminal services: the host_* calls on the current host's terminal.
#include <string>

#include "host/color.h"
#include "host/host_api.h"
#include "host/host_impl.h"

namespace dosgfx {

namespace {

// The colour record: the Standard, Enhanced and Unselected attributes, and
// Border and Background packed in the last word. The library only saves,
// sets and fills records; it never looks inside.
ColorRecord record_of(const ColorSetting& setting)
{
    const auto& s = setting.slots;
    ColorRecord record;
    record.words[0] = s[color_slot::standard];
    record.words[1] = s[color_slot::enhanced];
    record.words[2] = s[color_slot::unselected];
    // Border takes the low byte and Background the high byte: border 0x07 with background 0x01
    // packs as 0x0107.
    record.words[3] = static_cast<uint16_t>(s[color_slot::border] | (s[color_slot::background] << 8));
    return record;
}

// The inverse of record_of, so the two must agree on the packing. Only the low byte of the first
// three words is kept.
void apply_record(ColorSetting& setting, const ColorRecord& record)
{
    auto& s = setting.slots;
    s[color_slot::standard] = static_cast<uint8_t>(record.words[0]);
    s[color_slot::enhanced] = static_cast<uint8_t>(record.words[1]);
    s[color_slot::unselected] = static_cast<uint8_t>(record.words[2]);
    s[color_slot::border] = static_cast<uint8_t>(record.words[3]);
    s[color_slot::background] = static_cast<uint8_t>(record.words[3] >> 8);
}

Terminal& terminal()
{
    return current_impl().terminal;
}

// Copies `count` bytes into a string of that exact length; zero bytes are kept as text and do not
// end it.
std::string far_text(FarPtr p, uint32_t count)
{
    std::string text(count, '\0');
    far_copy_out(text.data(), p, 0, count);
    return text;
}

}  // namespace

int host_screen_max_row()
{
    return terminal().max_row();
}

int host_screen_max_col()
{
    return terminal().max_col();
}

void host_cursor_get(uint16_t* shape)
{
    if (shape != nullptr)
        *shape = terminal().cursor_shape();
}

void host_cursor_set(uint16_t shape)
{
    terminal().set_cursor_shape(shape);
}

void host_pos_set(int row, int col)
{
    terminal().set_pos(row, col);
}

void host_write(FarPtr text, uint32_t count)
{
    if (text.is_null() || count == 0)
        return;
    terminal().write(far_text(text, count));
}

void host_write(const char* text, uint32_t count)
{
    if (text == nullptr || count == 0)
        return;
    // The count sets the length, so the text needs no terminator and may contain zeros.
    terminal().write(std::string_view(text, count));
}

void host_color_get(ColorRecord* record)
{
    if (record != nullptr)
        *record = record_of(terminal().colors());
}

void host_color_set(const ColorRecord* record)
{
    // colors() gives a reference here, so this changes the terminal's own setting, not a copy.
    if (record != nullptr)
        apply_record(terminal().colors(), *record);
}

int host_color_parse(const char* text, uint16_t* index, ColorRecord* record)
{
    // The record starts as the current setting, so a text without a colour
    // leaves a record that changes nothing when it is set.
    ColorSetting setting = terminal().colors();
    if (record != nullptr)
        *record = record_of(setting);
    // The record is already filled by now, so every early return leaves it usable.
    if (text == nullptr)
        return 0;
    std::string_view view(text);
    // A null index means parsing from the start. A position at or past the end returns 0 with the
    // index untouched.
    size_t position = index != nullptr ? *index : 0;
    if (position >= view.size())
        return 0;
    auto pair = parse_color_pair(view, &position);
    // Stored even when no colour was found. The cap prevents wrapping: 70000 would otherwise
    // become 4464.
    if (index != nullptr)
        *index = static_cast<uint16_t>(std::min<size_t>(position, 0xFFFF));
    if (!pair)
        return 0;
    // Only the local copy changes; the screen colours stay as they are until the record goes to
    // host_color_set.
    setting.slots[color_slot::standard] = *pair;
    if (record != nullptr)
        *record = record_of(setting);
    return 1;
}

uint16_t host_rect_size(int top, int left, int bottom, int right)
{
    uint32_t size = terminal().rect_size(top, left, bottom, right);
    // Capped, not truncated: 65536 bytes would otherwise be reported as 0.
    return static_cast<uint16_t>(std::min<uint32_t>(size, 0xFFFF));
}

void host_rect_save(int top, int left, int bottom, int right, FarPtr buffer)
{
    // The buffer must have room for the whole clipped rectangle; 25 rows of 80 columns take 4000
    // bytes.
    std::string cells = terminal().save(top, left, bottom, right);
    far_copy_in(buffer, 0, cells.data(), cells.size());
}

void host_rect_restore(int top, int left, int bottom, int right, FarPtr buffer)
{
    // The byte count is worked out again from the corners, so they should match those of the save.
    uint32_t size = terminal().rect_size(top, left, bottom, right);
    terminal().restore(top, left, bottom, right, far_text(buffer, size));
}

void host_box(int top, int left, int bottom, int right, const char* frame)
{
    Terminal& t = terminal();
    // Stays empty for a null frame, which box() treats differently from an empty string.
    std::optional<std::string_view> chars;
    if (frame != nullptr)
        chars = std::string_view(frame);
    t.box(top, left, bottom, right, chars, t.standard());
}

}  // namespace dosgfx
