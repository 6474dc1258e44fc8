// MEMOEDIT: a text edited in a window of the screen, words wrapped at the
// line length, with the editing keys of the documentation and the user
// function's modes of memoedit.ch. Ctrl+W gives back the text as edited,
// with a soft return (CHR(141) CHR(10)) at each place a line wraps; Esc,
// and any exit when editing is off, gives back the text as it came.
#include <algorithm>

#include "rtl/memo_lines.h"
#include "rtl/wait_state.h"

namespace dosgfx {

namespace {

namespace me_mode {
constexpr int idle = 0, unknown_key = 1, unknown_key_changed = 2, init = 3;
}
namespace me_answer {
constexpr int use_default = 0, data = 33, toggle_wrap = 34, word_right = 100, bottom_right = 101;
// Answers that need nothing done: the key is dropped, and the editor has
// no scroll lock to turn.
[[maybe_unused]] constexpr int ignore = 32, toggle_scroll = 35;
}

bool is_configurable(int key)
{
    return key == key_code::ctrl_y || key == key_code::ctrl_t || key == key_code::ctrl_b || key == key_code::insert ||
           key == key_code::ctrl_w || key == key_code::escape;
}

class MemoEditor {
public:
    MemoEditor(BuiltinContext& context, const Args& args) : context_(context)
    {
        Terminal& terminal = context.host.terminal;
        original_ = given(args, 1) && args[0].is_string() ? args[0].as_string() : std::string();
        text_ = without_soft_returns(original_);
        top_ = optional_int(args, 2).value_or(0);
        left_ = optional_int(args, 3).value_or(0);
        bottom_ = optional_int(args, 4).value_or(terminal.max_row());
        right_ = optional_int(args, 5).value_or(terminal.max_col());
        top_ = std::clamp(top_, 0, terminal.max_row());
        bottom_ = std::clamp(bottom_, top_, terminal.max_row());
        left_ = std::clamp(left_, 0, terminal.max_col());
        right_ = std::clamp(right_, left_, terminal.max_col());
        editing_ = !given(args, 6) || !args[5].is_logical() || args[5].as_logical();
        if (given(args, 7) && args[6].is_string())
            user_function_ = args[6].as_string();
        layout_.width = std::max(1, optional_int(args, 8).value_or(right_ - left_ + 1));
        layout_.tab = std::max(1, optional_int(args, 9).value_or(4));
        layout_.wrap = true;
        const int start_line = std::max(1, optional_int(args, 10).value_or(1));
        const int start_col = std::max(0, optional_int(args, 11).value_or(0));
        relayout();
        const int line = std::min(start_line - 1, static_cast<int>(lines_.size()) - 1);
        cursor_ = offset_at(line, start_col);
        first_line_ = std::max(0, line - std::max(0, optional_int(args, 12).value_or(0)));
    }

    std::string run()
    {
        Terminal& terminal = context_.host.terminal;
        const uint16_t saved_cursor = terminal.cursor_shape();
        if (!user_function_.empty()) {
            for (int round = 0; round < max_init_rounds; ++round) {
                draw();
                const Value answer = call_user(me_mode::init);
                const int code = answer.is_number() ? to_int(answer.as_double()) : me_answer::use_default;
                if (code == me_answer::use_default)
                    break;
                act_on_answer(code, 0);
            }
        }
        for (;;) {
            draw();
            if (!user_function_.empty() && context_.host.keywait.next_key() == 0) {
                const Value answer = call_user(me_mode::idle);
                (void)answer;
                if (finished_)
                    break;
                draw();
            }
            const int key = wait_key(context_);
            handle_key(key);
            if (finished_)
                break;
        }
        terminal.set_cursor_shape(saved_cursor);
        return saved_ ? with_soft_returns() : original_;
    }

private:
    static constexpr int max_init_rounds = 1000;  // a user function that never answers ME_DEFAULT

    static std::string without_soft_returns(const std::string& text)
    {
        std::string plain;
        plain.reserve(text.size());
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == soft_return && i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
                continue;
            }
            plain += text[i];
        }
        return plain;
    }

    std::string with_soft_returns() const
    {
        std::string out;
        for (size_t i = 0; i < lines_.size(); ++i) {
            const MemoLine& l = lines_[i];
            out.append(text_, l.start, l.next - l.start);
            const bool hard = l.end < l.next;  // ended by its own return
            if (!hard && i + 1 < lines_.size())
                out += std::string(1, soft_return) + "\n";
        }
        return out;
    }

    void relayout()
    {
        lines_ = memo_lines(text_, layout_);
        // A text that ends with a return, or an empty one, has a last empty line to stand on.
        if (lines_.empty() || lines_.back().next != lines_.back().end || text_.ends_with("\r\n"))
            lines_.push_back(MemoLine{text_.size(), text_.size(), text_.size()});
    }

    // The line an offset stands on: the last that starts at or before it
    // (a wrapped line's end is the next one's start).
    int line_of(size_t offset) const
    {
        for (size_t i = lines_.size(); i-- > 0;)
            if (lines_[i].start <= offset)
                return static_cast<int>(i);
        return 0;
    }

    int column_of(size_t offset) const
    {
        const MemoLine& l = lines_[static_cast<size_t>(line_of(offset))];
        int col = 0;
        for (size_t i = l.start; i < offset && i < l.end; ++i)
            col += text_[i] == '\t' ? layout_.tab - col % layout_.tab : 1;
        return col;
    }

    size_t offset_at(int line, int col) const
    {
        line = std::clamp(line, 0, static_cast<int>(lines_.size()) - 1);
        const MemoLine& l = lines_[static_cast<size_t>(line)];
        int at = 0;
        size_t i = l.start;
        while (i < l.end) {
            const int step = text_[i] == '\t' ? layout_.tab - at % layout_.tab : 1;
            if (at + step > col)
                break;
            at += step;
            ++i;
        }
        // A wrapped line's last place is before the next line's first
        // character, never on it.
        if (i == l.end && l.end == l.next && line + 1 < static_cast<int>(lines_.size()) && i > l.start)
            --i;
        return i;
    }

    int rows() const { return bottom_ - top_ + 1; }
    int cols() const { return right_ - left_ + 1; }

    void draw()
    {
        const int line = line_of(cursor_);
        const int col = column_of(cursor_);
        if (line < first_line_)
            first_line_ = line;
        if (line >= first_line_ + rows())
            first_line_ = line - rows() + 1;
        if (col < first_col_)
            first_col_ = col;
        if (col >= first_col_ + cols())
            first_col_ = col - cols() + 1;
        const uint8_t attribute = color_slot_attribute(context_, color_slot::standard);
        for (int row = 0; row < rows(); ++row) {
            const size_t i = static_cast<size_t>(first_line_ + row);
            std::string shown;
            if (i < lines_.size()) {
                MemoLayout wide = layout_;
                wide.width = std::max(layout_.width, first_col_ + cols()) + layout_.tab;
                shown = memo_line_text(text_, lines_[i], wide);
            }
            shown = shown.size() > static_cast<size_t>(first_col_) ? shown.substr(static_cast<size_t>(first_col_)) : "";
            shown.resize(static_cast<size_t>(cols()), ' ');
            put_text(context_, top_ + row, left_, shown, attribute);
        }
        Terminal& terminal = context_.host.terminal;
        terminal.set_pos(top_ + line - first_line_, left_ + col - first_col_);
        terminal.set_cursor_shape(insert_ ? cursor_shape::insert : cursor_shape::normal);
    }

    Value call_user(int mode)
    {
        return context_.host.host.call(user_function_, {Value::integer(mode), Value::integer(line_of(cursor_) + 1),
                                                        Value::integer(column_of(cursor_))});
    }

    void changed()
    {
        changed_ = true;
        relayout();
    }

    void insert_text(std::string_view bytes)
    {
        if (!editing_)
            return;
        if (!insert_ && bytes.size() == 1 && cursor_ < text_.size() && text_[cursor_] != '\r') {
            text_[cursor_] = bytes[0];
        } else {
            text_.insert(cursor_, bytes);
        }
        cursor_ += bytes.size();
        changed();
    }

    void erase(size_t from, size_t count)
    {
        if (!editing_ || from >= text_.size() || count == 0)
            return;
        text_.erase(from, count);
        cursor_ = std::min(from, text_.size());
        changed();
    }

    // The length of what stands at an offset: a return is two bytes.
    size_t unit_at(size_t offset) const
    {
        return text_.compare(offset, 2, "\r\n") == 0 ? 2 : 1;
    }

    void word_right()
    {
        size_t i = cursor_;
        while (i < text_.size() && text_[i] != ' ' && text_[i] != '\r')
            ++i;
        while (i < text_.size() && (text_[i] == ' ' || text_[i] == '\r' || text_[i] == '\n'))
            ++i;
        cursor_ = i;
    }

    void word_left()
    {
        size_t i = cursor_;
        while (i > 0 && (text_[i - 1] == ' ' || text_[i - 1] == '\n' || text_[i - 1] == '\r'))
            --i;
        while (i > 0 && text_[i - 1] != ' ' && text_[i - 1] != '\n')
            --i;
        cursor_ = i;
    }

    // The editing keys; false for a key they do not know.
    bool default_action(int key)
    {
        const int line = line_of(cursor_);
        const int col = column_of(cursor_);
        const int last_line = static_cast<int>(lines_.size()) - 1;
        switch (key) {
        case key_code::up:
            if (line > 0)
                cursor_ = offset_at(line - 1, wanted_col(col));
            return true;
        case key_code::down:
            if (line < last_line)
                cursor_ = offset_at(line + 1, wanted_col(col));
            return true;
        case key_code::left:
            if (cursor_ > 0)
                cursor_ -= (cursor_ >= 2 && text_.compare(cursor_ - 2, 2, "\r\n") == 0) ? 2 : 1;
            keep_col_ = false;
            return true;
        case key_code::right:
            if (cursor_ < text_.size())
                cursor_ += unit_at(cursor_);
            keep_col_ = false;
            return true;
        case key_code::home:
            cursor_ = lines_[static_cast<size_t>(line)].start;
            return true;
        case key_code::end:
            cursor_ = offset_at(line, 1 << 20);
            return true;
        case key_code::ctrl_left:
            word_left();
            return true;
        case key_code::ctrl_right:  // Ctrl+B gives the same code: the paragraph is always formed
            word_right();
            return true;
        case key_code::page_up:
            cursor_ = offset_at(std::max(0, line - rows()), col);
            first_line_ = std::max(0, first_line_ - rows());
            return true;
        case key_code::page_down:
            cursor_ = offset_at(std::min(last_line, line + rows()), col);
            first_line_ = std::min(std::max(0, last_line - rows() + 1), first_line_ + rows());
            return true;
        case key_code::ctrl_page_up:
            cursor_ = 0;
            return true;
        case key_code::ctrl_page_down:
            cursor_ = text_.size();
            return true;
        case key_code::ctrl_home:
            cursor_ = lines_[static_cast<size_t>(first_line_)].start;
            return true;
        case key_code::enter:
            if (editing_)
                insert_text("\r\n");
            else if (line < last_line)
                cursor_ = lines_[static_cast<size_t>(line + 1)].start;
            return true;
        case key_code::tab:
            insert_text("\t");
            return true;
        case key_code::del:
            erase(cursor_, cursor_ < text_.size() ? unit_at(cursor_) : 0);
            return true;
        case key_code::backspace:
            if (cursor_ > 0) {
                const size_t back = (cursor_ >= 2 && text_.compare(cursor_ - 2, 2, "\r\n") == 0) ? 2 : 1;
                erase(cursor_ - back, back);
            }
            return true;
        case key_code::ctrl_y: {
            // The whole line goes, with its return.
            const MemoLine& l = lines_[static_cast<size_t>(line)];
            erase(l.start, l.next - l.start);
            return true;
        }
        case key_code::ctrl_t: {
            size_t end = cursor_;
            while (end < text_.size() && text_[end] != ' ' && text_[end] != '\r')
                ++end;
            while (end < text_.size() && text_[end] == ' ')
                ++end;
            erase(cursor_, end - cursor_);
            return true;
        }
        case key_code::insert:
            insert_ = !insert_;
            if (setting_logical(context_, set_number::scoreboard, true))
                put_text(context_, 0, 60, insert_ ? "<insert>" : "        ",
                         color_slot_attribute(context_, color_slot::standard));
            return true;
        case key_code::ctrl_w:  // Ctrl+End gives the same code
            saved_ = editing_;
            finished_ = true;
            return true;
        case key_code::escape:
            finished_ = true;
            return true;
        default:
            if (key >= 32 && key <= 255 && key != 127) {
                const char c = static_cast<char>(key);
                insert_text(std::string_view(&c, 1));
                return true;
            }
            return false;
        }
    }

    int wanted_col(int col)
    {
        if (!keep_col_)
            desired_col_ = col;
        keep_col_ = true;
        return desired_col_;
    }

    void act_on_answer(int code, int key)
    {
        if (code >= 1 && code <= 31) {
            default_action(code);
        } else if (code == me_answer::data) {
            if (key >= 1 && key <= 255) {
                const char c = static_cast<char>(key);
                insert_text(std::string_view(&c, 1));
            }
        } else if (code == me_answer::toggle_wrap) {
            layout_.wrap = !layout_.wrap;
            relayout();
        } else if (code == me_answer::word_right) {
            word_right();
        } else if (code == me_answer::bottom_right) {
            cursor_ = text_.size();
        }
        // ME_IGNORE and ME_TOGGLESCROLL (the window always scrolls) do nothing.
    }

    void handle_key(int key)
    {
        const bool vertical = key == key_code::up || key == key_code::down;
        if (!vertical)
            keep_col_ = false;
        const bool user = !user_function_.empty();
        if (user && is_configurable(key)) {
            const Value answer = call_user(changed_ ? me_mode::unknown_key_changed : me_mode::unknown_key);
            const int code = answer.is_number() ? to_int(answer.as_double()) : me_answer::use_default;
            if (code == me_answer::use_default)
                default_action(key);
            else
                act_on_answer(code, key);
            return;
        }
        if (default_action(key))
            return;
        if (user) {
            const Value answer = call_user(changed_ ? me_mode::unknown_key_changed : me_mode::unknown_key);
            const int code = answer.is_number() ? to_int(answer.as_double()) : me_answer::use_default;
            act_on_answer(code, key);
        }
    }

    BuiltinContext& context_;
    std::string original_;
    std::string text_;
    std::vector<MemoLine> lines_;
    MemoLayout layout_;
    int top_ = 0, left_ = 0, bottom_ = 0, right_ = 0;
    bool editing_ = true;
    std::string user_function_;
    size_t cursor_ = 0;
    int first_line_ = 0;
    int first_col_ = 0;
    int desired_col_ = 0;
    bool keep_col_ = false;
    bool insert_ = false;
    bool changed_ = false;
    bool saved_ = false;
    bool finished_ = false;
};

Value memoedit(BuiltinContext& context, const Args& args)
{
    MemoEditor editor(context, args);
    return Value::string(editor.run());
}

constexpr Builtin table[] = {
    {"MEMOEDIT", memoedit},
};

}  // namespace

std::span<const Builtin> memoedit_builtins()
{
    return table;
}

}  // namespace dosgfx
