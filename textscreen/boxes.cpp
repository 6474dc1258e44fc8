#include "textscreen/boxes.h"

#include <algorithm>
#include <string>

#include "host/host_api.h"
#include "textscreen/box_parts.h"
#include "util/fine_clock.h"
#include "util/screen_save.h"
#include "util/work_block.h"

namespace dosgfx {

namespace {

// The step count blanking needs: 2 x steps must fit in 16 bits.
constexpr uint16_t max_blanking_steps = 0x7FFF;

// A text parameter copied out of host memory, for the host's box drawing.
class FrameText {
public:
    explicit FrameText(FarPtr text)
    {
        if (!text)
            return;
        text_.resize(far_strlen(text));
        far_copy_out(text_.data(), text, 0, text_.size());
        // Keeps an empty text distinct from a null one: get() gives "" for the first and null for
        // the second.
        present_ = true;
    }
    // The pointer is into text_, so it is valid only while this object lives.
    const char* get() const { return present_ ? text_.c_str() : nullptr; }

private:
    std::string text_;
    bool present_ = false;
};

// The parameters both functions share, read in the order they take them.
struct BoxParams {
    int top = 0, left = 0, bottom = 0, right = 0;
    FarPtr title;
    uint32_t title_length = 0;
    FarPtr frame;
    int shadow = 0;
    FarPtr colour_text;
};

BoxParams read_box_params()
{
    BoxParams p;
    p.top = int_param_or(1, 0);
    p.left = int_param_or(2, 0);
    p.bottom = int_param_or(3, static_cast<int16_t>(host_screen_max_row()));
    p.right = int_param_or(4, static_cast<int16_t>(host_screen_max_col()));
    p.title = host_param_type(5) != 0 ? host_param_string(5) : FarPtr{};
    // box_end decides by this length whether to write a title, but measures the text itself up to
    // its first zero byte.
    p.title_length = host_param_length(5);
    p.frame = host_param_string(6);
    p.shadow = host_param_logical(7);
    p.colour_text = host_param_type(8) != 0 ? host_param_string(8) : FarPtr{};
    return p;
}

// The blanking effect over the box area, in a cell buffer of `size` bytes.
void blank_area(const BoxParams& p, uint16_t size, uint16_t steps, uint16_t delay, uint8_t fill)
{
    WorkBlock buffer;
    if (!buffer.take(size))
        return;
    host_rect_save(p.top, p.left, p.bottom, p.right, buffer.pointer());
    // The area is saved once and blanks accumulate in the buffer. With 10 steps, step 0 blanks
    // bytes 0, 20, 40 and step 1 bytes 2, 22, 42, two bytes a cell.
    for (uint16_t i = 0; i < steps; ++i) {
        fine_delay(delay);
        blank_cells(buffer.pointer(), size, static_cast<uint16_t>(2 * i), static_cast<uint16_t>(2 * steps), fill);
        host_rect_restore(p.top, p.left, p.bottom, p.right, buffer.pointer());
    }
}

}  // namespace

void OTHERBOX()
{
    const BoxParams p = read_box_params();
    // A negative count becomes 32,768 or more here, such as -1 to 65,535, and so fails the range
    // test below.
    const auto steps = static_cast<uint16_t>(int_param_or(9, 10));
    // Tens of units, kept in 16 bits: the default is 100 units, about 21 ms.
    const auto delay = static_cast<uint16_t>(int_param_or(10, 10) * 10);
    const auto fill = static_cast<uint8_t>(host_param_int(11));
    const std::optional<uint16_t> size = cell_buffer_size(p.top, p.left, p.bottom, p.right);
    if (!size)
        return;

    uint16_t cursor = 0;
    ColorRecord saved;
    ColorRecord box;
    box_begin(p.colour_text, &cursor, &saved, &box);
    if (!screen_save_is_12() && steps >= 1 && steps <= max_blanking_steps)
        blank_area(p, *size, steps, delay, fill);
    const FrameText frame(p.frame);
    // The frame must precede box_end, which writes the title over its top row.
    host_box(p.top, p.left, p.bottom, p.right, frame.get());
    box_end(p.shadow, p.top, p.left, p.bottom, p.right, p.title, p.title_length, cursor, &saved);
}

void GROWBOX()
{
    const BoxParams p = read_box_params();
    const bool animate = host_param_type(9) != 0 ? host_param_logical(9) != 0 : true;
    if (!cell_buffer_size(p.top, p.left, p.bottom, p.right))
        return;
    // Halving rounds down: columns 0 to 79 give centre 39, so the right edge needs 40 frames and
    // the left 39.
    const int centre_row = p.top + (p.bottom - p.top) / 2;
    const int centre_col = p.left + (p.right - p.left) / 2;

    uint16_t cursor = 0;
    ColorRecord saved;
    ColorRecord box;
    box_begin(p.colour_text, &cursor, &saved, &box);
    const FrameText frame(p.frame);
    if (animate) {
        int top = centre_row, left = centre_col, bottom = centre_row, right = centre_col;
        while (left > p.left || right < p.right || top > p.top || bottom < p.bottom) {
            // Each edge stops at its own limit while the others keep moving, so a wide box reaches
            // full height first.
            top = std::max(top - 1, p.top);
            left = std::max(left - 1, p.left);
            bottom = std::min(bottom + 1, p.bottom);
            right = std::min(right + 1, p.right);
            host_box(top, left, bottom, right, frame.get());
        }
    }
    // This is the only frame drawn when animation is off or the box is a single cell.
    host_box(p.top, p.left, p.bottom, p.right, frame.get());
    box_end(p.shadow, p.top, p.left, p.bottom, p.right, p.title, p.title_length, cursor, &saved);
}

}  // namespace dosgfx
