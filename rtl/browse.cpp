// TBrowse and TBColumn: a browse of rows its blocks move over (skipBlock,
// goTopBlock, goBottomBlock: an array's index, or a table's records), in a
// window of the screen with headings, footings and their separators, and
// columns whose blocks give each row's values.
//
// The browse keeps a buffer of the rows it shows: each row's values and
// colours, whether it has been read and whether it still has to be drawn.
// A movement only asks for the data source to move (up, down, pageDown add
// to the rows to move); stabilize() then moves it, scrolls the window and
// the buffer, and reads and draws one row a call until every row is there,
// answering .T. once the browse is stable. Only what changed is drawn again:
// a scroll moves the rows on the screen and reads the new ones, a column
// pan draws the frames and rows again, refreshCurrent() reads one row.
//
// Columns: frozen ones stay at the left; the others are laid out from
// leftVisible (or back from rightVisible) as far as they fit, and the room
// left over goes half before the first unfrozen column, half after the
// last. A column's width is its width variable, or the widest of its
// heading's and footing's lines (";" starts a line) and its first value; a
// width of 0 hides it. Numbers sit at the right of a wider column, logicals
// in its middle.
//
// Colours: colorSpec's pairs are numbered from 1 (1 the standard, 2 the
// selected cell; 0 is black on black); a column's defColor gives the
// numbers of its cells, heading and footing, its colorBlock (given the
// cell's value) the numbers of one cell.
#include "rtl/browse.h"

#include <algorithm>
#include <array>
#include <optional>

#include "host/ascii.h"
#include "host/color.h"
#include "rtl/wait_state.h"

namespace dosgfx {

namespace {

// The lines of a heading or footing: ";" ends a line; a last ";" starts
// none.
std::vector<std::string> split_lines(const Value& v)
{
    std::vector<std::string> lines;
    if (!v.is_string() || v.as_string().empty())
        return lines;
    std::string text = v.as_string();
    if (text.back() == ';')
        text.pop_back();
    size_t start = 0;
    while (true) {
        const size_t end = text.find(';', start);
        lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return lines;
}

int int_of(const Value& v, int fallback)
{
    return v.is_number() ? to_int(v.as_double()) : fallback;
}

std::string text_of(const Value& v)
{
    return v.is_string() ? v.as_string() : std::string();
}

std::string repeat_last(const std::string& text, int count)
{
    if (count <= 0 || text.empty())
        return {};
    return std::string(static_cast<size_t>(count), text.back());
}

class ColumnObject : public ObjectBody {
public:
    std::string_view class_name() const override { return "TBCOLUMN"; }
    Value heading = Value::string(""), block, footing = Value::string(""), picture, cargo;
    Value col_sep, head_sep, foot_sep, color_block, width;
    Value def_color = Value::array({Value::integer(1), Value::integer(2)});

    Value send(const Value&, std::string_view message, const std::vector<Value>& args) override
    {
        const bool assigning = message.starts_with("_");
        const std::string_view what = assigning ? message.substr(1) : message;
        struct Field {
            std::string_view name;
            Value* value;
        };
        const Field fields[] = {{"HEADING", &heading},       {"BLOCK", &block},         {"FOOTING", &footing},
                                {"PICTURE", &picture},       {"CARGO", &cargo},         {"COLSEP", &col_sep},
                                {"HEADSEP", &head_sep},      {"FOOTSEP", &foot_sep},    {"COLORBLOCK", &color_block},
                                {"DEFCOLOR", &def_color},    {"WIDTH", &width}};
        for (const Field& f : fields) {
            if (what == f.name) {
                if (assigning)
                    *f.value = args.empty() ? Value() : args[0];
                return *f.value;
            }
        }
        throw HostError(std::string(assigning ? "no exported variable: " : "no exported method: ") + std::string(what));
    }
};

std::shared_ptr<ColumnObject> column_of(const Value& v)
{
    return v.is_object() ? std::dynamic_pointer_cast<ColumnObject>(v.as_object()) : nullptr;
}

// What the browse worked out of one column when it was configured.
struct ColumnLayout {
    std::shared_ptr<ColumnObject> column;  // null for a value that is no column (never shown)
    int width = 0;                          // the column's width on the screen
    int cell_width = 0;                     // its values' width; 0 hides the column
    int cell_pos = 0;                       // where a value starts in the column
    std::string col_sep, head_sep, foot_sep;
    std::vector<std::string> heading, footing;
    std::array<int, 4> def_color{1, 2, 1, 1};  // cell, selected cell, heading, footing
    std::optional<int> screen_col;              // where it starts (its separator); none when not shown
    int frozen_space = 0;                       // the room left over, before the first unfrozen column
    int last_space = 0;                         // room after the last column (negative: cut)
    int sep_width() const { return static_cast<int>(col_sep.size()); }
    bool shown() const { return cell_width > 0; }
};

struct BufferRow {
    bool read = false;   // its values are the data source's
    bool drawn = false;  // the screen shows them
    std::vector<std::string> values;
    std::vector<std::array<int, 2>> colors;
};

class BrowseObject : public ObjectBody {
public:
    std::string_view class_name() const override { return "TBROWSE"; }

    // Corners beyond any screen are held at this distance, so widths and
    // places stay in an int.
    static constexpr int far_corner = 32767;
    static int corner(int v) { return std::clamp(v, -far_corner, far_corner); }

    BrowseObject(BuiltinContext& context, int top, int left, int bottom, int right)
        : context_(&context), top_(corner(top)), left_(corner(left)), bottom_(corner(bottom)), right_(corner(right)),
          color_spec_(Value::string(context.host.terminal.colors().text()))
    {
    }

    Value send(const Value& me, std::string_view message, const std::vector<Value>& args) override;

private:
    BuiltinContext* context_;
    int top_, left_, bottom_, right_;
    Value skip_block_, go_top_block_, go_bottom_block_, cargo_, color_spec_;
    Value head_sep_ = Value::string(""), col_sep_ = Value::string(" "), foot_sep_ = Value::string("");
    std::vector<Value> columns_;

    // What configure() works out.
    bool configure_pending_ = true;
    std::vector<uint8_t> colors_;
    std::vector<ColumnLayout> layout_;
    int head_height_ = 0, foot_height_ = 0;
    bool head_sep_shown_ = false, foot_sep_shown_ = false;

    std::vector<BufferRow> buffer_;
    int row_pos_ = 1, col_pos_ = 1;
    int buffer_pos_ = 1;   // the buffer row the data source stands on
    int move_offset_ = 0;  // rows asked to move
    int last_row_ = 0;     // the last buffer row with data
    int last_scroll_ = 0;  // the last scroll, which decides the order rows are read in
    int last_pos_ = 0;     // the column the layout was made for
    int frozen_ = 0, left_visible_ = 0, right_visible_ = 0;
    bool hit_top_ = false, hit_bottom_ = false, auto_lite_ = true, stable_ = false;
    bool invalid_ = true, refresh_ = false, frames_ = false, lit_ = false;
    int cursor_row_ = 0, cursor_col_ = 0;

    Terminal& terminal() const { return context_->host.terminal; }
    int width() const { return right_ - left_ + 1; }
    int column_count() const { return static_cast<int>(columns_.size()); }
    ColumnLayout& at(int n) { return layout_[static_cast<size_t>(n - 1)]; }
    int data_top() const { return top_ + head_height_ + (head_sep_shown_ ? 1 : 0); }

    int row_count()
    {
        configured();
        const int n = bottom_ - top_ + 1 - head_height_ - (head_sep_shown_ ? 1 : 0) - foot_height_ -
                      (foot_sep_shown_ ? 1 : 0);
        return std::max(n, 0);
    }

    void configured()
    {
        if (configure_pending_)
            configure();
    }

    uint8_t color(int index) const
    {
        if (index >= 1 && static_cast<size_t>(index) <= colors_.size())
            return colors_[static_cast<size_t>(index - 1)];
        if (index == 0)
            return 0x00;
        return colors_[0];
    }

    int skip(int n)
    {
        if (!skip_block_.is_block())
            return 0;
        return int_of(skip_block_.as_block()->eval({Value::integer(n)}), 0);
    }

    // A move of `n` rows as the buffer counts it: never back past a move
    // forward, never less than asked backward.
    int counted_skip(int n)
    {
        const int moved = skip(n);
        if (n > 0)
            return std::max(moved, 0);
        return n < 0 ? n : 0;
    }

    std::string cell_text(const ColumnObject& c, const Value& v) const
    {
        const Value picture = c.picture.is_string() ? c.picture : Value();
        return context_->host.host.call("TRANSFORM", {v, picture}).as_string();
    }

    static bool displayable(const Value& v) { return v.is_string() || v.is_number() || v.is_date() || v.is_logical(); }

    // colorSpec's pairs; an empty one is W/N first, N/W second and the
    // first pair's colour after that; there are always four at least.
    void decode_colors()
    {
        colors_.clear();
        const std::string setting = text_of(color_spec_);
        size_t index = 0;
        while (index < setting.size()) {
            const std::optional<uint8_t> pair = parse_color_pair(setting, &index);
            const uint8_t fallback = colors_.empty() ? 0x07 : colors_.size() == 1 ? 0x70 : colors_[0];
            colors_.push_back(pair.value_or(fallback));
        }
        if (colors_.empty())
            colors_.push_back(0x07);
        if (colors_.size() < 2)
            colors_.push_back(0x70);
        while (colors_.size() < 4)
            colors_.push_back(colors_[0]);
    }

    void configure()
    {
        configure_pending_ = false;
        decode_colors();
        head_height_ = foot_height_ = 0;
        bool head_sep = false, foot_sep = false;
        layout_.assign(columns_.size(), ColumnLayout{});
        for (size_t i = 0; i < columns_.size(); ++i) {
            ColumnLayout& l = layout_[i];
            l.column = column_of(columns_[i]);
            if (!l.column)
                continue;
            const ColumnObject& c = *l.column;
            // The block runs even for a hidden column.
            const Value v = c.block.is_block() ? c.block.as_block()->eval({}) : Value();
            l.width = l.cell_width = displayable(v) ? static_cast<int>(cell_text(c, v).size()) : 0;
            l.col_sep = c.col_sep.is_string() ? c.col_sep.as_string() : text_of(col_sep_);
            l.head_sep = !text_of(c.head_sep).empty() ? text_of(c.head_sep) : text_of(head_sep_);
            l.foot_sep = !text_of(c.foot_sep).empty() ? text_of(c.foot_sep) : text_of(foot_sep_);
            if (c.def_color.is_array()) {
                const Array& d = c.def_color.as_array();
                for (size_t k = 0; k < 4; ++k) {
                    const int n = k < d.size() && d[k].is_number() ? to_int(d[k].as_double()) : -1;
                    if (n >= 0 && static_cast<size_t>(n) <= colors_.size())
                        l.def_color[k] = n;
                    else if (k >= 2)
                        l.def_color[k] = l.def_color[0];
                }
            }
            head_sep = head_sep || !l.head_sep.empty();
            foot_sep = foot_sep || !l.foot_sep.empty();
            l.heading = split_lines(c.heading);
            l.footing = split_lines(c.footing);
            for (const auto* lines : {&l.heading, &l.footing})
                for (const std::string& line : *lines)
                    l.width = std::max(l.width, static_cast<int>(line.size()));
            head_height_ = std::max(head_height_, static_cast<int>(l.heading.size()));
            foot_height_ = std::max(foot_height_, static_cast<int>(l.footing.size()));
            if (c.width.is_number()) {
                const int w = to_int(c.width.as_double());
                if (w > 0) {
                    l.width = w;
                    if (w < l.cell_width || v.is_string())
                        l.cell_width = w;
                } else {
                    l.cell_width = 0;
                }
            }
            if (l.cell_width > 0 && l.width > l.cell_width) {
                if (v.is_number())
                    l.cell_pos = l.width - l.cell_width;
                else if (v.is_logical())
                    l.cell_pos = (l.width - l.cell_width) / 2;
            }
        }
        int height = std::max(bottom_ - top_, 0);
        head_sep_shown_ = head_sep && height > 0;
        if (head_sep_shown_)
            --height;
        foot_sep_shown_ = foot_sep && height > 0;
        if (foot_sep_shown_)
            --height;
        if (head_height_ >= height) {
            head_height_ = height;
            height = 0;
        } else {
            height -= head_height_;
        }
        if (foot_height_ >= height)
            foot_height_ = height;
        for (ColumnLayout& l : layout_) {
            // Headings stand on the line above the data; a shorter one
            // has empty lines over it.
            l.heading.insert(l.heading.begin(), static_cast<size_t>(std::max(0, head_height_ - static_cast<int>(l.heading.size()))), std::string());
            l.heading.resize(static_cast<size_t>(head_height_));
            l.footing.resize(static_cast<size_t>(foot_height_));
            if (head_sep_shown_ && l.head_sep.empty())
                l.head_sep = " ";
            if (foot_sep_shown_ && l.foot_sep.empty())
                l.foot_sep = " ";
        }
        const int rows = row_count();
        if (rows == 0)
            throw HostError("limit error: the browse's window has no room for a row of data");
        buffer_.assign(static_cast<size_t>(rows), BufferRow{});
        for (BufferRow& r : buffer_) {
            r.values.assign(columns_.size(), std::string());
            r.colors.assign(columns_.size(), std::array<int, 2>{1, 2});
        }
        stable_ = false;
        frames_ = true;
        last_row_ = rows;
        last_scroll_ = 0;
        int room = width();
        lay_out(room);
        last_pos_ = 0;
        row_pos_ = std::clamp(row_pos_, 1, rows);
        buffer_pos_ = row_pos_;
    }

    // Column layout ----------------------------------------------------------

    int next_shown(int n) const
    {
        for (; n >= 1 && n <= column_count(); ++n)
            if (layout_[static_cast<size_t>(n - 1)].shown())
                return n;
        return 0;
    }
    int previous_shown(int n) const
    {
        for (n = std::min(n, column_count()); n >= 1; --n)
            if (layout_[static_cast<size_t>(n - 1)].shown())
                return n;
        return 0;
    }

    // How many of the first `n` columns can stay frozen in `room` (which
    // loses their width): all of them, or none when they do not fit with
    // at least one column of room for the next shown column.
    int fit_frozen(int n, int& room) const
    {
        if (n > column_count() || n < 1)
            return 0;
        int left = room;
        bool first = true;
        for (int i = 1; i <= n; ++i) {
            const ColumnLayout& l = layout_[static_cast<size_t>(i - 1)];
            if (!l.shown())
                continue;
            const int w = l.width + (first ? 0 : l.sep_width());
            first = false;
            if ((left -= w) < 0)
                break;
        }
        if (left > 0 || (left == 0 && next_shown(n + 1) == 0)) {
            room = left;
            return n;
        }
        return 0;
    }

    // Takes columns from `from` toward `to` while they fit in `room`;
    // `first` is the leftmost column taken so far (its separator counts for
    // a column put before it). The last column taken, or from - step.
    int take_columns(int from, int to, int step, int& first, int& room, bool& none_yet) const
    {
        int last = 0;
        if (room > 0) {
            for (int n = from; step > 0 ? n <= to : n >= to; n += step) {
                const ColumnLayout& l = layout_[static_cast<size_t>(n - 1)];
                if (!l.shown())
                    continue;
                int w = l.width;
                if (first != 0 && n < first)
                    w += layout_[static_cast<size_t>(first - 1)].sep_width();
                else if (first != 0 && n > first)
                    w += l.sep_width();
                if (room >= w) {
                    last = n;
                    room -= w;
                    none_yet = false;
                    if (first == 0 || n < first)
                        first = n;
                } else {
                    // A column wider than the window is shown cut.
                    if (none_yet) {
                        last = n;
                        room = 0;
                        none_yet = false;
                    }
                    break;
                }
            }
        }
        return last == 0 ? from - step : last;
    }

    // Which columns fit: the frozen ones, then from leftVisible to the
    // right (or from rightVisible to the left) and on to the other side.
    void lay_out(int& room)
    {
        frozen_ = fit_frozen(frozen_, room);
        const int count = column_count();
        if (count == 0 || next_shown(1) == 0) {
            left_visible_ = right_visible_ = 0;
            return;
        }
        bool left_ok = false, right_ok = false, none_yet = true;
        int first = 0;
        if (room >= 1) {
            right_ok = right_visible_ > frozen_ && right_visible_ <= count && at(right_visible_).shown();
            left_ok = left_visible_ > frozen_ && left_visible_ <= count && at(left_visible_).shown();
            if (!left_ok) {
                if (right_ok) {
                    left_visible_ = previous_shown(right_visible_);
                    if (left_visible_ < frozen_)
                        left_visible_ = right_visible_;
                } else {
                    int n = next_shown(std::max(left_visible_ + 1, frozen_ + 1));
                    if (n == 0)
                        n = previous_shown(std::min(count, left_visible_ - 1));
                    if (n > frozen_) {
                        left_visible_ = n;
                        left_ok = true;
                    }
                }
            }
            first = previous_shown(frozen_);
        }
        if (left_ok) {
            right_visible_ = take_columns(left_visible_, count, 1, first, room, none_yet);
            left_visible_ = take_columns(left_visible_ - 1, frozen_ + 1, -1, first, room, none_yet);
        } else if (right_ok) {
            left_visible_ = take_columns(right_visible_, frozen_ + 1, -1, first, room, none_yet);
            right_visible_ = take_columns(right_visible_ + 1, count, 1, first, room, none_yet);
        } else {
            left_visible_ = frozen_ + 1;
            right_visible_ = frozen_;
        }
    }

    // Brings the layout in line with the current column: pans to it, and
    // places the shown columns on the screen (a change of places redraws
    // the frames).
    void set_visible()
    {
        const int count = column_count();
        const bool current_ok = col_pos_ >= 1 && col_pos_ <= count && at(col_pos_).screen_col.has_value();
        if (current_ok && last_pos_ == col_pos_ && !frames_ && left_visible_ != 0 && right_visible_ != 0)
            return;
        if (col_pos_ > count) {
            col_pos_ = left_visible_ = right_visible_ = count;
        } else if (col_pos_ < 1) {
            col_pos_ = left_visible_ = right_visible_ = 1;
        } else if (col_pos_ != last_pos_) {
            if (col_pos_ > right_visible_) {
                right_visible_ = col_pos_;
                left_visible_ = 0;
            } else if (col_pos_ < left_visible_) {
                left_visible_ = col_pos_;
                right_visible_ = 0;
            }
        } else if (col_pos_ <= frozen_ && left_visible_ == 0) {
            const int n = next_shown(frozen_ + 1);
            col_pos_ = n == 0 ? count : n;
        }
        int room = width();
        lay_out(room);
        if (col_pos_ > right_visible_)
            col_pos_ = right_visible_;
        else if (col_pos_ > frozen_ && col_pos_ < left_visible_)
            col_pos_ = left_visible_;

        bool moved = false;
        int x = left_;
        bool first = true;
        for (int n = 1; n <= count; ++n) {
            ColumnLayout& l = at(n);
            if (n <= right_visible_ && l.shown() && (n <= frozen_ || n >= left_visible_)) {
                const int gap = n == left_visible_ ? room / 2 : 0;
                x += gap;
                const int place = x;
                x += l.width + (first ? 0 : l.sep_width());
                first = false;
                const int last = n == right_visible_ ? right_ - x + 1 : 0;
                if (l.screen_col != place || l.frozen_space != gap || l.last_space != last) {
                    moved = true;
                    l.screen_col = place;
                    l.frozen_space = gap;
                    l.last_space = last;
                }
            } else {
                moved = moved || l.screen_col.has_value();
                l.screen_col.reset();
            }
        }
        last_pos_ = col_pos_;
        if (moved)
            frames_ = true;
    }

    // Drawing ----------------------------------------------------------------

    void fill(int row, uint8_t attribute)
    {
        if (width() <= 0)
            return;
        put_text(*context_, row, left_, std::string(static_cast<size_t>(width()), ' '), attribute);
    }

    // A separator line under the headings or over the footings: each
    // column's separator string with its last character carried across the
    // column (the first shown column carries it across all of itself).
    void draw_separator(int row, bool heading)
    {
        bool first = true, first_visible = true;
        for (ColumnLayout& l : layout_) {
            if (!l.screen_col) {
                if (l.cell_width > 0)
                    first = false;
                continue;
            }
            std::string sep = heading ? l.head_sep : l.foot_sep;
            const int sw = l.sep_width();
            if (first) {
                first = first_visible = false;
                sep = repeat_last(sep, l.width + l.frozen_space);
            } else if (first_visible) {
                first_visible = false;
                const int len = static_cast<int>(sep.size());
                if (len <= sw) {
                    sep = repeat_last(sep, l.width + l.frozen_space);
                } else {
                    sep = sep.substr(static_cast<size_t>(sw), static_cast<size_t>(l.width));
                    const int short_by = l.width - (len - sw);
                    sep += repeat_last(sep, short_by);
                    if (l.frozen_space > 0)
                        sep = std::string(static_cast<size_t>(l.frozen_space), sep.front()) + sep;
                }
            } else {
                const int extra = static_cast<int>(sep.size()) - sw - l.width;
                if (extra > 0)
                    sep.resize(static_cast<size_t>(sw + l.width));
                else
                    sep += repeat_last(sep, -extra);
                if (l.frozen_space > 0 && static_cast<int>(sep.size()) > sw)
                    sep.insert(static_cast<size_t>(sw), static_cast<size_t>(l.frozen_space), sep[static_cast<size_t>(sw)]);
            }
            if (l.last_space > 0)
                sep += repeat_last(sep, l.last_space);
            else if (l.last_space < 0)
                sep.resize(static_cast<size_t>(std::max(0, static_cast<int>(sep.size()) + l.last_space)));
            put_text(*context_, row, *l.screen_col - l.frozen_space, sep, color(1));
        }
    }

    void draw_names(int row, int height, bool heading, int color_index)
    {
        for (int r = 0; r < height; ++r)
            fill(row + r, color(1));
        bool first = true;
        for (ColumnLayout& l : layout_) {
            if (!l.screen_col)
                continue;
            const int x = *l.screen_col + (first ? 0 : l.sep_width());
            first = false;
            const int w = l.width + std::min(l.last_space, 0);
            const std::vector<std::string>& lines = heading ? l.heading : l.footing;
            for (int r = 0; r < height; ++r) {
                std::string line = r < static_cast<int>(lines.size()) ? lines[static_cast<size_t>(r)] : std::string();
                line.resize(static_cast<size_t>(std::max(w, 0)), ' ');
                const int index = l.def_color[static_cast<size_t>(color_index)];
                put_text(*context_, row + r, x, line, index == 0 ? 0x00 : color(index));
            }
        }
    }

    void draw_frames()
    {
        if (head_height_ > 0)
            draw_names(top_, head_height_, true, head_sep_shown_ ? 2 : 0);
        if (head_sep_shown_)
            draw_separator(top_ + head_height_, true);
        if (foot_sep_shown_)
            draw_separator(bottom_ - foot_height_, false);
        if (foot_height_ > 0)
            draw_names(bottom_ - foot_height_ + 1, foot_height_, false, foot_sep_shown_ ? 3 : 0);
        frames_ = false;
    }

    void draw_row(int n)
    {
        if (n < 1 || n > row_count())
            return;
        BufferRow& b = buffer_[static_cast<size_t>(n - 1)];
        const int row = data_top() + n - 1;
        fill(row, color(1));
        bool first = true;
        for (size_t i = 0; i < layout_.size(); ++i) {
            const ColumnLayout& l = layout_[i];
            if (!l.screen_col)
                continue;
            int x = *l.screen_col;
            if (!first && l.sep_width() > 0) {
                put_text(*context_, row, *l.screen_col - l.frozen_space, l.col_sep, color(1));
                x += l.sep_width();
            }
            first = false;
            x += l.cell_pos;
            const int room = l.last_space < 0 ? right_ - x + 1 : l.width - l.cell_pos;
            put_text(*context_, row, x, std::string_view(b.values[i]).substr(0, static_cast<size_t>(std::max(room, 0))),
                     color(b.colors[i][0]));
        }
        b.drawn = true;
    }

    // Scrolls the window's data rows and the buffer by `n` (up for n > 0).
    void scroll_buffer(int n)
    {
        const int rows = row_count();
        last_scroll_ = n;
        if (n >= rows || n <= -rows) {
            for (BufferRow& r : buffer_)
                r.read = false;
            return;
        }
        const int first = data_top();
        const int keep = rows - std::abs(n);
        if (first < 0 || first + rows - 1 > terminal().max_row() || left_ < 0 || right_ > terminal().max_col()) {
            // Part of the window is off the screen: the rows are drawn
            // again instead of moved.
            for (BufferRow& r : buffer_)
                r.drawn = false;
        }
        const std::string cells = terminal().save(first + std::max(n, 0), left_, first + std::max(n, 0) + keep - 1, right_);
        terminal().restore(first + std::max(-n, 0), left_, first + std::max(-n, 0) + keep - 1, right_, cells);
        const int blank_from = n > 0 ? first + keep : first;
        for (int r = 0; r < std::abs(n); ++r)
            fill(blank_from + r, color(1));
        if (n > 0) {
            std::rotate(buffer_.begin(), buffer_.begin() + n, buffer_.end());
            for (int r = keep; r < rows; ++r) {
                buffer_[static_cast<size_t>(r)].read = false;
                buffer_[static_cast<size_t>(r)].drawn = false;
            }
        } else {
            std::rotate(buffer_.rbegin(), buffer_.rbegin() + (-n), buffer_.rend());
            for (int r = 0; r < -n; ++r) {
                buffer_[static_cast<size_t>(r)].read = false;
                buffer_[static_cast<size_t>(r)].drawn = false;
            }
        }
    }

    // Reads buffer row n from the data source (moving it there); .T. when
    // the source gave a row.
    bool read_row(int n)
    {
        const int rows = row_count();
        if (n < 1 || n > rows || buffer_[static_cast<size_t>(n - 1)].read)
            return false;
        bool got = false;
        if (n <= last_row_) {
            const int wanted = n - buffer_pos_;
            const int moved = counted_skip(wanted);
            buffer_pos_ += moved;
            if (wanted > 0 && moved < wanted)
                last_row_ = buffer_pos_;
            else
                got = true;
        }
        BufferRow& b = buffer_[static_cast<size_t>(n - 1)];
        for (size_t i = 0; i < layout_.size(); ++i) {
            const ColumnLayout& l = layout_[i];
            std::array<int, 2> colors{l.def_color[0], l.def_color[1]};
            std::string text;
            if (n <= last_row_ && l.column) {
                const Value v = l.column->block.is_block() ? l.column->block.as_block()->eval({}) : Value();
                if (l.column->color_block.is_block()) {
                    const Value c = l.column->color_block.as_block()->eval({v});
                    if (c.is_array()) {
                        const Array& a = c.as_array();
                        for (size_t k = 0; k < std::min<size_t>(a.size(), 2); ++k) {
                            const int index = a[k].is_number() ? to_int(a[k].as_double()) : -1;
                            if (index >= 0 && static_cast<size_t>(index) <= colors_.size())
                                colors[k] = index;
                        }
                    }
                }
                if (displayable(v))
                    text = cell_text(*l.column, v);
            }
            text.resize(static_cast<size_t>(std::max(l.cell_width, 0)), ' ');
            b.values[i] = std::move(text);
            b.colors[i] = colors;
        }
        b.read = true;
        b.drawn = false;
        return got;
    }

    // Moves the data source by the rows asked for, scrolling the buffer
    // when the move leaves the window.
    void set_position()
    {
        const int rows = row_count();
        int offset = move_offset_ + (row_pos_ - buffer_pos_);
        const int target = buffer_pos_ + offset;
        bool keep_row = true;
        if (target < 1) {
            if (move_offset_ < -1)
                offset -= row_pos_ - 1;
        } else if (target > last_row_) {
            if (move_offset_ > 1)
                offset += last_row_ - row_pos_;
        } else {
            row_pos_ = target;
        }
        const int moved = skip(offset);
        if (moved > 0) {
            buffer_pos_ += moved;
            for (int r = last_row_ + 1; r <= std::min(buffer_pos_, rows); ++r)
                buffer_[static_cast<size_t>(r - 1)].read = false;
            if (buffer_pos_ > rows) {
                scroll_buffer(buffer_pos_ - rows);
                buffer_pos_ = rows;
                keep_row = false;
            }
            if (buffer_pos_ > last_row_) {
                last_row_ = buffer_pos_;
                if (moved != offset)
                    keep_row = false;
            }
        } else if (moved < 0) {
            buffer_pos_ += moved;
            if (buffer_pos_ < 1) {
                last_row_ = std::min(rows, last_row_ - buffer_pos_ + 1);
                scroll_buffer(buffer_pos_ - 1);
                buffer_pos_ = 1;
                keep_row = false;
            }
        } else if (offset > 0) {
            if (buffer_pos_ == row_pos_)
                hit_bottom_ = true;
            last_row_ = buffer_pos_;
            for (int r = last_row_ + 1; r <= rows; ++r)
                buffer_[static_cast<size_t>(r - 1)].read = false;
        } else if (offset < 0) {
            if (buffer_pos_ == row_pos_)
                hit_top_ = true;
            if (buffer_pos_ > 1) {
                scroll_buffer(buffer_pos_ - 1);
                buffer_pos_ = 1;
            }
        }
        if (keep_row)
            row_pos_ = buffer_pos_;
        move_offset_ = 0;
    }

    bool stabilize()
    {
        configured();
        if (!stable_ || invalid_ || frames_ || refresh_ || move_offset_ != 0 || buffer_pos_ != row_pos_) {
            const int rows = row_count();
            if (refresh_) {
                for (BufferRow& r : buffer_)
                    r.read = false;
                last_row_ = rows;
                last_scroll_ = 0;
                refresh_ = false;
            }
            set_visible();
            if (frames_) {
                draw_frames();
                for (BufferRow& r : buffer_)
                    r.drawn = false;
            }
            bool read = false;
            if (move_offset_ != 0) {
                set_position();
                read = true;
            }
            // After a scroll up the new rows are at the bottom: read from
            // there, so the source moves the least.
            const bool upward = last_scroll_ > 0;
            for (int k = 0; k < rows; ++k) {
                const int n = upward ? rows - k : k + 1;
                BufferRow& b = buffer_[static_cast<size_t>(n - 1)];
                if (!b.read) {
                    if (read)
                        return false;
                    read = read_row(n);
                }
                if (!b.drawn)
                    draw_row(n);
            }
            if (row_pos_ > last_row_)
                row_pos_ = last_row_;
            if (buffer_pos_ != row_pos_) {
                buffer_pos_ += counted_skip(row_pos_ - buffer_pos_);
                row_pos_ = buffer_pos_;
            }
            stable_ = true;
            invalid_ = false;
        }
        if (auto_lite_)
            hilite();
        else
            place_cursor();
        return true;
    }

    // Puts the cursor at the current cell; .F. when it is not shown.
    bool place_cursor()
    {
        configured();
        if (row_pos_ < 1 || row_pos_ > row_count() || col_pos_ < 1 || col_pos_ > column_count())
            return false;
        const ColumnLayout& l = at(col_pos_);
        if (!l.screen_col)
            return false;
        cursor_row_ = data_top() + row_pos_ - 1;
        cursor_col_ = *l.screen_col + l.cell_pos;
        if (l.sep_width() > 0)
            for (int n = col_pos_ - 1; n >= 1; --n)
                if (at(n).screen_col) {
                    cursor_col_ += l.sep_width();
                    break;
                }
        terminal().set_pos(cursor_row_, cursor_col_);
        return true;
    }

    void draw_current(int which)
    {
        if (!place_cursor())
            return;
        const BufferRow& b = buffer_[static_cast<size_t>(row_pos_ - 1)];
        if (!b.read)
            return;
        std::string_view text = b.values[static_cast<size_t>(col_pos_ - 1)];
        if (cursor_col_ + static_cast<int>(text.size()) > right_)
            text = text.substr(0, static_cast<size_t>(std::max(0, right_ - cursor_col_ + 1)));
        put_text(*context_, cursor_row_, cursor_col_, text, color(b.colors[static_cast<size_t>(col_pos_ - 1)][static_cast<size_t>(which)]));
        terminal().set_pos(cursor_row_, cursor_col_);
        if (which == 1)
            lit_ = true;
    }

    void hilite() { draw_current(1); }
    void dehilite()
    {
        draw_current(0);
        lit_ = false;
    }

    void unstable()
    {
        configured();
        if (lit_)
            dehilite();
        hit_top_ = hit_bottom_ = false;
        stable_ = false;
    }

    void go_top()
    {
        unstable();
        if (go_top_block_.is_block())
            go_top_block_.as_block()->eval({});
        refresh_ = true;
        row_pos_ = buffer_pos_ = 1;
        move_offset_ = 0;
        skip(0);
    }

    void go_bottom()
    {
        unstable();
        if (go_bottom_block_.is_block())
            go_bottom_block_.as_block()->eval({});
        const int moved = skip(-(row_count() - 1));
        refresh_ = true;
        row_pos_ = buffer_pos_ = 1;
        move_offset_ = -moved;
        skip(0);
    }

    void refresh_all()
    {
        unstable();
        skip(1 - buffer_pos_);
        buffer_pos_ = 1;
        frames_ = true;
        refresh_ = true;
    }

    void step_column(int step)
    {
        unstable();
        do
            col_pos_ += step;
        while (col_pos_ >= 1 && col_pos_ <= column_count() && !at(col_pos_).shown());
    }

    void color_rect(const Value& rect, const Value& pair)
    {
        configured();
        const int rows = row_count(), cols = column_count();
        if (!rect.is_array() || rect.as_array().size() < 4 || !pair.is_array() || pair.as_array().size() < 2)
            return;
        const Array& r = rect.as_array();
        const Array& p = pair.as_array();
        for (size_t i = 0; i < 4; ++i)
            if (!r[i].is_number())
                return;
        const int t = int_of(r[0], 0), l = int_of(r[1], 0), b = int_of(r[2], 0), rt = int_of(r[3], 0);
        const int c0 = int_of(p[0], 0), c1 = int_of(p[1], 0);
        const int n = static_cast<int>(colors_.size());
        if (t < 1 || t > rows || l < 1 || l > cols || b < t || b > rows || rt < l || rt > cols || c0 < 1 || c0 > n ||
            c1 < 1 || c1 > n)
            return;
        set_visible();
        for (int row = t; row <= b; ++row) {
            read_row(row);
            for (int c = l; c <= rt; ++c)
                buffer_[static_cast<size_t>(row - 1)].colors[static_cast<size_t>(c - 1)] = {c0, c1};
            draw_row(row);
        }
    }

    Value set_column_list(std::string_view what, const std::vector<Value>& args)
    {
        const int n = args.empty() ? 0 : int_of(args[0], 0);
        const Value column = args.size() > 1 ? args[1] : Value();
        if (what == "DELCOLUMN") {
            if (n < 1 || n > column_count())
                return Value();
            Value old = columns_[static_cast<size_t>(n - 1)];
            columns_.erase(columns_.begin() + (n - 1));
            configure_pending_ = true;
            return old;
        }
        if (what == "INSCOLUMN") {
            if (n >= 1 && n <= column_count() + 1) {
                columns_.insert(columns_.begin() + (n - 1), column);
                configure_pending_ = true;
            }
            return column;
        }
        // SETCOLUMN
        if (n >= 1 && n <= column_count() && !column.is_nil()) {
            Value old = columns_[static_cast<size_t>(n - 1)];
            columns_[static_cast<size_t>(n - 1)] = column;
            configure_pending_ = true;
            return old;
        }
        return Value();
    }
};

Value BrowseObject::send(const Value& me, std::string_view message, const std::vector<Value>& args)
{
    const bool assigning = message.starts_with("_");
    const std::string_view what = assigning ? message.substr(1) : message;
    const Value arg0 = args.empty() ? Value() : args[0];

    // Variables that change the layout: configured again before the next use.
    struct Field {
        std::string_view name;
        Value* value;
        bool layout;
    };
    const Field fields[] = {{"SKIPBLOCK", &skip_block_, false}, {"GOTOPBLOCK", &go_top_block_, false},
                            {"GOBOTTOMBLOCK", &go_bottom_block_, false}, {"CARGO", &cargo_, false},
                            {"COLORSPEC", &color_spec_, true}, {"HEADSEP", &head_sep_, true},
                            {"COLSEP", &col_sep_, true}, {"FOOTSEP", &foot_sep_, true}};
    for (const Field& f : fields) {
        if (what == f.name) {
            if (assigning) {
                *f.value = arg0;
                configure_pending_ = configure_pending_ || f.layout;
            }
            return *f.value;
        }
    }
    struct Corner {
        std::string_view name;
        int* value;
    };
    const Corner corners[] = {{"NTOP", &top_}, {"NLEFT", &left_}, {"NBOTTOM", &bottom_}, {"NRIGHT", &right_}};
    for (const Corner& c : corners) {
        if (what == c.name) {
            if (assigning && arg0.is_number()) {
                *c.value = corner(to_int(arg0.as_double()));
                configure_pending_ = true;
            }
            return Value::integer(*c.value);
        }
    }
    auto flag = [&](bool& b) {
        configured();
        if (assigning && arg0.is_logical())
            b = arg0.as_logical();
        return Value::logical(b);
    };
    if (what == "ROWPOS") {
        const int rows = row_count();
        if (assigning)
            row_pos_ = arg0.is_number() ? std::clamp(to_int(arg0.as_double()), 1, std::max(rows, 1)) : std::min(rows, 1);
        return Value::integer(row_pos_);
    }
    if (what == "COLPOS") {
        configured();
        if (assigning)
            col_pos_ = int_of(arg0, 0);
        return Value::integer(col_pos_);
    }
    if (what == "FREEZE") {
        configured();
        if (assigning && arg0.is_number()) {
            const int n = to_int(arg0.as_double());
            int room = width();
            if (fit_frozen(n, room) == n) {
                frozen_ = n;
                frames_ = true;
                last_pos_ = 0;
                room = width();
                lay_out(room);
            }
            return Value::integer(n);
        }
        return Value::integer(frozen_);
    }
    if (what == "HITTOP") return flag(hit_top_);
    if (what == "HITBOTTOM") return flag(hit_bottom_);
    if (what == "AUTOLITE") return flag(auto_lite_);
    if (what == "STABLE") return flag(stable_);
    if (assigning)
        throw HostError("no exported variable: " + std::string(what));

    auto done = [&](auto action) {
        action();
        return me;
    };
    if (what == "ADDCOLUMN") {
        columns_.push_back(arg0);
        configure_pending_ = true;
        return me;
    }
    if (what == "DELCOLUMN" || what == "INSCOLUMN" || what == "SETCOLUMN")
        return set_column_list(what, args);
    if (what == "GETCOLUMN") {
        const int n = int_of(arg0, 0);
        return n >= 1 && n <= column_count() ? columns_[static_cast<size_t>(n - 1)] : Value();
    }
    if (what == "ROWCOUNT") return Value::integer(row_count());
    if (what == "COLCOUNT") return Value::integer(column_count());
    if (what == "COLWIDTH") {
        configured();
        const int n = int_of(arg0, 0);
        return Value::integer(n >= 1 && n <= column_count() ? at(n).width : 0);
    }
    if (what == "LEFTVISIBLE") { configured(); return Value::integer(left_visible_); }
    if (what == "RIGHTVISIBLE") { configured(); return Value::integer(right_visible_); }
    if (what == "UP") return done([&] { unstable(); --move_offset_; });
    if (what == "DOWN") return done([&] { unstable(); ++move_offset_; });
    if (what == "PAGEUP") return done([&] { unstable(); move_offset_ -= row_count(); });
    if (what == "PAGEDOWN") return done([&] { unstable(); move_offset_ += row_count(); });
    if (what == "LEFT") return done([&] { step_column(-1); });
    if (what == "RIGHT") return done([&] { step_column(1); });
    if (what == "HOME") return done([&] { unstable(); col_pos_ = std::min(left_visible_, right_visible_); });
    if (what == "END") return done([&] { unstable(); col_pos_ = right_visible_; });
    if (what == "PANLEFT")
        return done([&] {
            unstable();
            const int n = previous_shown(std::min(column_count(), left_visible_ - 1));
            if (n != 0 && n != left_visible_) {
                right_visible_ = 0;
                left_visible_ = n;
            }
        });
    if (what == "PANRIGHT")
        return done([&] {
            unstable();
            const int n = next_shown(std::max(1, right_visible_ + 1));
            if (n != 0 && n != right_visible_) {
                left_visible_ = 0;
                right_visible_ = n;
            }
        });
    if (what == "PANHOME") return done([&] { unstable(); col_pos_ = next_shown(1); });
    if (what == "PANEND") return done([&] { unstable(); col_pos_ = previous_shown(column_count()); });
    if (what == "GOTOP") return done([&] { go_top(); });
    if (what == "GOBOTTOM") return done([&] { go_bottom(); });
    if (what == "STABILIZE") return Value::logical(stabilize());
    if (what == "FORCESTABLE")
        return done([&] {
            while (!stabilize()) {
            }
        });
    if (what == "REFRESHALL") return done([&] { refresh_all(); });
    if (what == "REFRESHCURRENT")
        return done([&] {
            unstable();
            if (row_pos_ >= 1 && row_pos_ <= row_count())
                buffer_[static_cast<size_t>(row_pos_ - 1)].read = false;
        });
    if (what == "INVALIDATE") return done([&] { unstable(); invalid_ = frames_ = true; });
    if (what == "CONFIGURE") return done([&] { configure_pending_ = true; });
    if (what == "HILITE") return done([&] { configured(); hilite(); });
    if (what == "DEHILITE") return done([&] { configured(); dehilite(); });
    if (what == "COLORRECT") return done([&] { color_rect(arg0, args.size() > 1 ? args[1] : Value()); });
    throw HostError("no exported method: " + std::string(what));
}

Value tbcolumnnew(BuiltinContext&, const Args& args)
{
    return make_column(given(args, 1) ? args[0] : Value::string(""), given(args, 2) ? args[1] : Value());
}

Value tbrowsenew(BuiltinContext& context, const Args& args)
{
    Terminal& terminal = context.host.terminal;
    return make_browse(context, optional_int(args, 1).value_or(0), optional_int(args, 2).value_or(0),
                       optional_int(args, 3).value_or(terminal.max_row()), optional_int(args, 4).value_or(terminal.max_col()));
}

}  // namespace

Value make_browse(BuiltinContext& context, int top, int left, int bottom, int right)
{
    return Value::object(std::make_shared<BrowseObject>(context, top, left, bottom, right));
}

Value make_column(Value heading, Value block)
{
    auto c = std::make_shared<ColumnObject>();
    c->heading = std::move(heading);
    c->block = std::move(block);
    return Value::object(c);
}

Value send_to(const Value& object, std::string_view message, const std::vector<Value>& args)
{
    return object.as_object()->send(object, message, args);
}

namespace {
constexpr Builtin table[] = {
    {"TBCOLUMNNEW", tbcolumnnew},
    {"TBROWSENEW", tbrowsenew},
};
}  // namespace

std::span<const Builtin> browse_builtins()
{
    return table;
}

}  // namespace dosgfx
