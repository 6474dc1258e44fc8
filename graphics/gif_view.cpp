// GIFVIEW: a GIF file shown as its format means it, in the current 256-colour
// mode. The logical screen is placed on the screen (centred, or at the
// caller's x, y) and clipped to it; each image goes to its own rectangle of
// the logical screen, row by row (interlaced images in their four passes),
// through the screen's window at the mode's line length. What the choices
// are where the format leaves them open is written with each below.
//
// Working memory: the decoder's blocks (gif::decoder_working_bytes(), 33 KB,
// with 16 KB of string places on the stack), two colour tables of 768 bytes,
// and, only for an image that asks to be undone afterwards (disposal 3), a
// block the size of its visible rectangle. The file is read as it is walked,
// never whole.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>

#include "graphics/fli_screen.h"
#include "graphics/frame_clock.h"
#include "graphics/gif.h"
#include "graphics/gif_decoder.h"
#include "graphics/host_blocks.h"
#include "graphics/palette.h"
#include "host/host_api.h"
#include "util/video_bios.h"

namespace dosgfx {

namespace {

using namespace gif;

// Extension labels (GIF89a, sections 23 and 26).
constexpr int graphic_control_label = 0xF9;
constexpr int application_label = 0xFF;
constexpr uint32_t graphic_control_size = 4;  // flags, delay (2), transparent index
constexpr uint8_t transparent_flag = 0x01;
constexpr unsigned disposal_shift = 2;
constexpr uint8_t disposal_bits = 0x07;
constexpr uint32_t application_id_size = 11;  // identifier and authentication code
constexpr uint8_t loop_sub_block_id = 0x01;

// Disposal methods (GIF89a, section 23): 0 and 1 (and the reserved 4-7)
// leave the image; 2 fills its rectangle with the background colour; 3 puts
// back what its rectangle held before it.
enum class Disposal : uint8_t { leave, background, previous };

// Interlaced rows: the first row and the step of each pass (GIF89a,
// appendix E).
struct InterlacePass {
    uint32_t first;
    uint32_t step;
};
constexpr std::array<InterlacePass, 4> interlace_passes = {{{0, 8}, {4, 8}, {2, 4}, {1, 2}}};

// Delays are in hundredths of a second.
constexpr uint64_t delay_units_per_second = 100;

// Where the caller put the logical screen's top left (centred where not).
struct Placing {
    std::optional<int64_t> x;
    std::optional<int64_t> y;
};

// A rectangle of screen pixels, [x0, x1) x [y0, y1).
struct Rect {
    int64_t x0 = 0;
    int64_t y0 = 0;
    int64_t x1 = 0;
    int64_t y1 = 0;

    bool empty() const { return x0 >= x1 || y0 >= y1; }
    uint32_t width() const { return empty() ? 0 : static_cast<uint32_t>(x1 - x0); }
    uint32_t height() const { return empty() ? 0 : static_cast<uint32_t>(y1 - y0); }
};

Rect intersect(const Rect& a, const Rect& b)
{
    return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

GifFrameListener frame_listener = nullptr;
void* frame_listener_context = nullptr;
GifViewEnd last_end = GifViewEnd::cannot_show;

// The rows of one image as the decoder delivers its pixels: each pixel goes
// to the screen when it lies in the visible rectangle and is not the
// transparent index; pixels past the image's last row are dropped.
class FrameRows final : public PixelSink {
public:
    FrameRows(FliScreen& screen, int64_t left, int64_t top, uint32_t width, uint32_t height, bool interlaced,
              int transparent, const Rect& visible)
        : screen_(screen), left_(left), top_(top), width_(width), height_(height), interlaced_(interlaced),
          transparent_(transparent), visible_(visible)
    {
    }

    bool take(const uint8_t* pixels, uint32_t count) override
    {
        while (count > 0 && rows_done_ < height_ && width_ > 0) {
            const uint32_t n = std::min(count, width_ - column_);
            const int64_t y = top_ + row_;
            const int64_t x = left_ + column_;
            if (y >= visible_.y0 && y < visible_.y1) {
                const int64_t a = std::max(x, visible_.x0);
                const int64_t b = std::min(x + n, visible_.x1);
                if (a < b)
                    put(static_cast<uint32_t>(y), static_cast<uint32_t>(a), pixels + (a - x), static_cast<uint32_t>(b - a));
            }
            pixels += n;
            count -= n;
            column_ += n;
            if (column_ == width_) {
                column_ = 0;
                next_row();
            }
        }
        return true;
    }

    // Every row of the image was delivered (an image of no pixels always is).
    bool complete() const { return width_ == 0 || rows_done_ >= height_; }

private:
    void put(uint32_t y, uint32_t x, const uint8_t* from, uint32_t n)
    {
        const uint32_t at = y * screen_.pitch() + x;
        if (transparent_ < 0) {
            screen_.copy(at, from, n);
            return;
        }
        // Runs of pixels that are not transparent, each copied as it is.
        const auto clear = static_cast<uint8_t>(transparent_);
        uint32_t i = 0;
        while (i < n) {
            while (i < n && from[i] == clear)
                ++i;
            const uint32_t start = i;
            while (i < n && from[i] != clear)
                ++i;
            if (i > start)
                screen_.copy(at + start, from + start, i - start);
        }
    }

    void next_row()
    {
        ++rows_done_;
        if (!interlaced_) {
            ++row_;
            return;
        }
        row_ += interlace_passes[pass_].step;
        while (row_ >= height_ && pass_ + 1 < interlace_passes.size()) {
            ++pass_;
            row_ = interlace_passes[pass_].first;
        }
    }

    FliScreen& screen_;
    int64_t left_;
    int64_t top_;
    uint32_t width_;
    uint32_t height_;
    bool interlaced_;
    int transparent_;  // the index not drawn, or -1
    Rect visible_;
    uint32_t column_ = 0;
    uint32_t row_ = 0;  // of the image, in the order the rows come
    uint32_t rows_done_ = 0;
    size_t pass_ = 0;
};

// The graphic control extension of the next image.
struct Control {
    Disposal disposal = Disposal::leave;
    uint32_t delay = 0;    // hundredths of a second
    int transparent = -1;  // the index not drawn, or -1
};

// What an image left to be done before the next one is drawn.
struct Pending {
    Disposal disposal = Disposal::leave;
    Rect area;  // visible part of the image's rectangle
};

class Show {
public:
    Show(FliScreen& screen, GifFile& file) : screen_(screen), file_(file) {}

    GifViewEnd run(int loops, const Placing& at);

private:
    enum class Step : uint8_t { next, trailer, end };

    bool read_header(const Placing& at);
    bool read_colour_table(uint8_t flags, FarPtr table, std::span<uint8_t> bytes);
    bool read_extension();
    bool read_graphic_control();
    bool read_application();
    GifViewEnd show_image();
    void dispose();
    bool wait_for_frame();

    FliScreen& screen_;
    GifFile& file_;
    HostBlocks<2> tables_;  // the global colour table, a local one
    HostBlocks<1> saved_;   // what the image to be undone covered
    bool global_table_ = false;
    uint32_t global_entries_ = 0;
    bool dac_global_ = true;  // the DAC holds the global table (or was never loaded)
    uint8_t background_ = 0;
    Rect logical_;            // the logical screen, visible part
    int64_t origin_x_ = 0;    // where its top left lies on the screen
    int64_t origin_y_ = 0;
    uint32_t first_block_ = 0;  // file offset after the header and global table
    Control control_;
    Pending pending_;
    int file_loops_ = -1;  // the application extension's count, -1 without one
    FrameClock clock_;
    uint64_t due_ = 0;     // when the next image may be drawn
    uint32_t frames_shown_ = 0;
};

bool Show::read_colour_table(uint8_t flags, FarPtr table, std::span<uint8_t> bytes)
{
    const uint32_t size = colour_table_bytes(flags);
    if (host_file_read(file_.handle(), table, size) < static_cast<int32_t>(size))
        return false;
    for (uint32_t i = 0; i < size; ++i)
        bytes[i] = bios::dac_component(bytes[i]);
    return true;
}

bool Show::read_header(const Placing& at)
{
    if (file_.read_structure(header_size) < static_cast<int32_t>(header_size))
        return false;
    const auto word = [this](uint32_t i) { return static_cast<uint32_t>(file_.structure(i) | (file_.structure(i + 1) << 8)); };
    if (file_.structure(0) != 'G' || file_.structure(1) != 'I' || file_.structure(2) != 'F')
        return false;
    const uint32_t width = word(6);
    const uint32_t height = word(8);
    const uint8_t flags = file_.structure(header_flags);
    background_ = file_.structure(header_background);
    // Centred by default; a logical screen larger than the screen shows its
    // middle part.
    origin_x_ = at.x ? *at.x : (static_cast<int64_t>(screen_.width()) - width) / 2;
    origin_y_ = at.y ? *at.y : (static_cast<int64_t>(screen_.height()) - height) / 2;
    logical_ = intersect({origin_x_, origin_y_, origin_x_ + width, origin_y_ + height},
                         {0, 0, screen_.width(), screen_.height()});
    first_block_ = header_size;
    if (flags & colour_table_flag) {
        if (!read_colour_table(flags, tables_.pointer(0), tables_.bytes(0)))
            return false;
        global_table_ = true;
        global_entries_ = colour_table_entries(flags);
        first_block_ += colour_table_bytes(flags);
        load_dac_block(tables_.pointer(0), global_entries_);
    } else {
        // Without a global colour table the background index means nothing:
        // a background fill uses colour 0.
        background_ = 0;
    }
    return true;
}

bool Show::read_graphic_control()
{
    const int size = read_byte(file_);
    if (size < 0)
        return false;
    if (static_cast<uint32_t>(size) >= graphic_control_size) {
        if (file_.read_structure(graphic_control_size) < static_cast<int32_t>(graphic_control_size))
            return false;
        const uint8_t flags = file_.structure(0);
        const unsigned method = (flags >> disposal_shift) & disposal_bits;
        control_.disposal = method == 2 ? Disposal::background : method == 3 ? Disposal::previous : Disposal::leave;
        control_.delay = file_.structure(1) | (file_.structure(2) << 8);
        control_.transparent = (flags & transparent_flag) ? file_.structure(3) : -1;
        const auto rest = static_cast<int32_t>(size - graphic_control_size);
        if (rest > 0 && host_file_seek(file_.handle(), rest, seek_from_current) == -1)
            return false;
    } else if (size > 0 && host_file_seek(file_.handle(), size, seek_from_current) == -1) {
        return false;  // too short to say anything: ignored
    }
    return size == 0 || skip_sub_blocks(file_);
}

bool Show::read_application()
{
    const int size = read_byte(file_);
    if (size < 0)
        return false;
    bool looping = false;
    if (static_cast<uint32_t>(size) == application_id_size) {
        if (file_.read_structure(application_id_size) < static_cast<int32_t>(application_id_size))
            return false;
        char id[application_id_size];
        for (uint32_t i = 0; i < application_id_size; ++i)
            id[i] = static_cast<char>(file_.structure(i));
        looping = std::memcmp(id, "NETSCAPE2.0", application_id_size) == 0 ||
                  std::memcmp(id, "ANIMEXTS1.0", application_id_size) == 0;
    } else if (size > 0 && host_file_seek(file_.handle(), size, seek_from_current) == -1) {
        return false;
    }
    if (size == 0)
        return true;
    for (;;) {
        const int n = read_byte(file_);
        if (n == 0)
            return true;
        if (n < 0)
            return false;
        if (looping && n >= 3 && static_cast<uint32_t>(n) <= GifFile::buffer_size) {
            if (file_.read_structure(static_cast<uint32_t>(n)) < n)
                return false;
            // Only the first count is kept: a file is not made to loop
            // differently on its second time through.
            if (file_.structure(0) == loop_sub_block_id && file_loops_ < 0)
                file_loops_ = file_.structure(1) | (file_.structure(2) << 8);
        } else if (host_file_seek(file_.handle(), n, seek_from_current) == -1) {
            return false;
        }
    }
}

bool Show::read_extension()
{
    const int label = read_byte(file_);
    if (label == graphic_control_label)
        return read_graphic_control();
    if (label == application_label)
        return read_application();
    return label >= 0 && skip_sub_blocks(file_);
}

void Show::dispose()
{
    const Rect& a = pending_.area;
    if (pending_.disposal == Disposal::background && !a.empty()) {
        for (int64_t y = a.y0; y < a.y1; ++y)
            screen_.fill(static_cast<uint32_t>(y) * screen_.pitch() + static_cast<uint32_t>(a.x0), background_, a.width());
    } else if (pending_.disposal == Disposal::previous && !a.empty() && !saved_.bytes(0).empty()) {
        const uint8_t* from = saved_.bytes(0).data();
        for (int64_t y = a.y0; y < a.y1; ++y, from += a.width())
            screen_.copy(static_cast<uint32_t>(y) * screen_.pitch() + static_cast<uint32_t>(a.x0), from, a.width());
    }
    saved_.release();
    pending_ = {};
}

// Waits until the next image is due; false when a key ended the wait.
bool Show::wait_for_frame()
{
    if (frames_shown_ == 0)
        return true;
    return !clock_.wait_until(due_);
}

GifViewEnd Show::show_image()
{
    if (file_.read_structure(descriptor_size) < static_cast<int32_t>(descriptor_size))
        return GifViewEnd::damaged;
    const auto word = [this](uint32_t i) { return static_cast<uint32_t>(file_.structure(i) | (file_.structure(i + 1) << 8)); };
    const uint32_t left = word(0);
    const uint32_t top = word(2);
    const uint32_t width = word(4);
    const uint32_t height = word(6);
    const uint8_t flags = file_.structure(descriptor_flags);
    const bool local_table = (flags & colour_table_flag) != 0;
    if (local_table && !read_colour_table(flags, tables_.pointer(1), tables_.bytes(1)))
        return GifViewEnd::damaged;
    const int min_code_size = read_byte(file_);
    if (min_code_size < 0)
        return GifViewEnd::damaged;

    // The image's time comes when the one before it has had its delay; then
    // what that one left to be undone is undone.
    if (!wait_for_frame())
        return GifViewEnd::key;
    dispose();

    if (local_table) {
        // The DAC has one set of colours for the whole screen: an image with
        // its own table changes the colours of what is already shown.
        load_dac_block(tables_.pointer(1), colour_table_entries(flags));
        dac_global_ = false;
    } else if (!dac_global_ && global_table_) {
        load_dac_block(tables_.pointer(0), global_entries_);
        dac_global_ = true;
    }

    // An image is clipped to the logical screen (and so to the screen):
    // what lies outside it is not shown.
    const int64_t x = origin_x_ + left;
    const int64_t y = origin_y_ + top;
    const Rect area = intersect({x, y, x + width, y + height}, logical_);
    Pending next{control_.disposal, area};
    if (next.disposal == Disposal::previous && !area.empty()) {
        // Not restored when the host has no room for the copy: the image
        // then stays, as with disposal 1.
        if (saved_.take({area.width() * area.height()})) {
            uint8_t* to = saved_.bytes(0).data();
            for (int64_t row = area.y0; row < area.y1; ++row, to += area.width())
                screen_.read(static_cast<uint32_t>(row) * screen_.pitch() + static_cast<uint32_t>(area.x0), to,
                             area.width());
        } else {
            next.disposal = Disposal::leave;
        }
    }

    FrameRows rows(screen_, x, y, width, height, (flags & interlace_flag) != 0, control_.transparent, area);
    const ImageEnd end = decode_image(file_, min_code_size, rows);
    const uint64_t shown_at = clock_.now();
    due_ = shown_at + control_.delay * pit_cycles_per_second / delay_units_per_second;
    pending_ = next;
    control_ = {};
    if (end == ImageEnd::no_blocks)
        return GifViewEnd::cannot_show;
    // The walk goes on after the image's data, also where they ended
    // before their terminator (an end code or a bad code followed by more).
    if (file_.data_end() == GifFile::DataEnd::among_sub_blocks &&
        ((file_.data_bytes_left() > 0 &&
          host_file_seek(file_.handle(), static_cast<int32_t>(file_.data_bytes_left()), seek_from_current) == -1) ||
         !skip_sub_blocks(file_)))
        return rows.complete() ? GifViewEnd::damaged : GifViewEnd::image_incomplete;
    const uint32_t frame = frames_shown_++;
    if (!rows.complete())
        return GifViewEnd::image_incomplete;
    if (frame_listener != nullptr && !frame_listener(frame_listener_context, frame))
        return GifViewEnd::listener;
    return GifViewEnd::complete;
}

GifViewEnd Show::run(int loops, const Placing& at)
{
    if (!tables_.take({palette_bytes, palette_bytes}))
        return GifViewEnd::cannot_show;
    if (!read_header(at))
        return GifViewEnd::damaged;
    // How many times the images are shown: the caller's count; else the
    // file's (its application extension counts the repeats after the first
    // time, 0 for ever); once without one.
    for (uint32_t pass = 1;; ++pass) {
        const uint32_t frames_before = frames_shown_;
        for (;;) {
            const int introducer = read_byte(file_);
            if (introducer == image_separator) {
                const GifViewEnd end = show_image();
                if (end != GifViewEnd::complete)
                    return end;
            } else if (introducer == extension_introducer) {
                if (!read_extension())
                    return GifViewEnd::damaged;
            } else if (introducer == trailer || introducer < 0) {
                // The end of the file where a block would begin ends the
                // walk as the trailer does.
                break;
            } else {
                return GifViewEnd::damaged;
            }
        }
        const uint32_t passes = loops > 0 ? static_cast<uint32_t>(loops)
                                : file_loops_ == 0 ? 0
                                : file_loops_ > 0  ? static_cast<uint32_t>(file_loops_) + 1
                                                   : 1;
        if ((passes != 0 && pass >= passes) || frames_shown_ == frames_before)
            return GifViewEnd::complete;
        if (host_file_seek(file_.handle(), static_cast<int32_t>(first_block_), seek_from_start) == -1)
            return GifViewEnd::damaged;
    }
}

GifViewEnd view_file(FarPtr name, int loops, const Placing& at)
{
    FliScreen screen;
    if (!screen.find())
        return GifViewEnd::cannot_show;
    GifFile file;
    if (!file.open(name))
        return GifViewEnd::cannot_show;
    Show show(screen, file);
    return show.run(loops, at);
}

}  // namespace

void set_gif_frame_listener(GifFrameListener listener, void* context)
{
    frame_listener = listener;
    frame_listener_context = context;
}

GifViewEnd last_gif_view_end()
{
    return last_end;
}

void GIFVIEW()
{
    const int loops = host_param_type(2) == param_type::numeric ? host_param_int(2) : 0;
    Placing at;
    if (host_param_type(3) == param_type::numeric)
        at.x = static_cast<int64_t>(host_param_double(3));
    if (host_param_type(4) == param_type::numeric)
        at.y = static_cast<int64_t>(host_param_double(4));
    last_end = view_file(host_param_string(1), loops, at);
    host_return_logical(last_end == GifViewEnd::complete ? 1 : 0);
}

}  // namespace dosgfx
