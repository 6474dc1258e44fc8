// Menus and questions: @ ... PROMPT and MENU TO (__ATPROMPT, __MENUTO),
// ACHOICE and ALERT, each a wait state (rtl/wait_state.h).
#include <algorithm>

#include "host/ascii.h"
#include "host/color.h"
#include "rtl/wait_state.h"

namespace dosgfx {

namespace {

// @ ... PROMPT ----------------------------------------------------------------

// __ATPROMPT(row, col, prompt [, message]): shows the prompt in the
// Standard colour and keeps it for the next MENU TO.
Value atprompt(BuiltinContext& context, const Args& args)
{
    BuiltinState::Prompt prompt;
    prompt.row = int_arg(args, 1);
    prompt.col = int_arg(args, 2);
    prompt.text = given(args, 3) ? string_arg(args, 3) : std::string();
    if (given(args, 4))
        prompt.message = args[3];
    put_text(context, prompt.row, prompt.col, prompt.text, color_slot_attribute(context, color_slot::standard));
    context.state.prompts.push_back(std::move(prompt));
    return Value::logical(false);
}

int first_letter_match(const std::vector<BuiltinState::Prompt>& prompts, int key)
{
    if (key < 32 || key > 255)
        return 0;
    const char wanted = ascii_upper(static_cast<char>(key));
    for (size_t i = 0; i < prompts.size(); ++i) {
        const std::string& text = prompts[i].text;
        const size_t first = text.find_first_not_of(' ');
        if (first != std::string::npos && ascii_upper(text[first]) == wanted)
            return static_cast<int>(i) + 1;
    }
    return 0;
}

// __MENUTO(block, name): the menu of the prompts put up since the last one;
// the block reads and sets the variable (its value is the first choice).
// The number chosen, 0 for Esc (or no prompts).
Value menuto(BuiltinContext& context, const Args& args)
{
    const CodeBlock* block = given(args, 1) && args[0].is_block() ? args[0].as_block().get() : nullptr;
    const std::string name = given(args, 2) && args[1].is_string() ? ascii_upper(args[1].as_string()) : std::string();
    // This menu's prompts: a menu a SETKEY block starts has its own.
    std::vector<BuiltinState::Prompt> prompts = std::move(context.state.prompts);
    context.state.prompts.clear();
    const int count = static_cast<int>(prompts.size());
    Value initial = block != nullptr ? block->eval({}) : Value();
    int n = 0;
    if (count > 0) {
        n = initial.is_number() ? to_int(initial.as_double()) : 1;
        n = std::clamp(n, 1, count);
    }
    Terminal& terminal = context.host.terminal;
    const uint16_t saved_cursor = terminal.cursor_shape();
    const bool intensity = setting_logical(context, set_number::intensity, true);
    if (intensity)
        terminal.set_cursor_shape(0);
    const int message_row = setting_int(context, set_number::message, 0);
    const bool message_center = setting_logical(context, set_number::mcenter, false);
    const bool wrap = setting_logical(context, set_number::wrap, false);
    const uint8_t normal = color_slot_attribute(context, color_slot::standard);
    const uint8_t selected = intensity ? color_slot_attribute(context, color_slot::enhanced) : normal;
    std::string shown_message;
    int message_col = 0;
    bool done = false;
    while (n != 0) {
        const BuiltinState::Prompt& current = prompts[static_cast<size_t>(n - 1)];
        if (message_row > 0) {
            if (!shown_message.empty())
                put_text(context, message_row, message_col, std::string(shown_message.size(), ' '), normal);
            Value message = current.message;
            if (message.is_block())
                message = message.as_block()->eval({});
            shown_message = message.is_string() ? message.as_string() : std::string();
            message_col = message_center ? std::max(0, (terminal.max_col() - static_cast<int>(shown_message.size())) / 2) : 0;
            put_text(context, message_row, message_col, shown_message, normal);
        }
        put_text(context, current.row, current.col, current.text, selected);
        if (done)
            break;
        const int was = n;
        int key = 0;
        while (key == 0) {
            key = context.host.keywait.inkey(0.0);
            auto found = context.state.hot_keys.find(key);
            if (found != context.state.hot_keys.end() && found->second.is_block()) {
                // The block sees the variable as the menu stands and may
                // move it.
                const Value action = found->second;
                if (block != nullptr)
                    block->eval({Value::integer(n)});
                Value where = Value::string(""), line = Value::integer(0);
                if (context.host.host.has_function("PROCNAME")) {
                    where = context.host.host.call("PROCNAME", {Value::integer(1)});
                    line = context.host.host.call("PROCLINE", {Value::integer(1)});
                }
                action.as_block()->eval({where, line, Value::string(name)});
                if (block != nullptr) {
                    const Value moved = block->eval({});
                    n = std::clamp(moved.is_number() ? to_int(moved.as_double()) : n, 1, count);
                }
                key = 0;
            }
        }
        switch (key) {
        case key_code::down:
        case key_code::right:
            if (++n > count)
                n = wrap ? 1 : count;
            break;
        case key_code::up:
        case key_code::left:
            if (--n < 1)
                n = wrap ? count : 1;
            break;
        case key_code::home:
            n = 1;
            break;
        case key_code::end:
            n = count;
            break;
        case key_code::enter:
        case key_code::page_up:
        case key_code::page_down:
            done = true;
            break;
        case key_code::escape:
            n = 0;
            break;
        default:
            if (int match = first_letter_match(prompts, key)) {
                n = match;
                done = true;
            }
            break;
        }
        if (n != 0) {
            const BuiltinState::Prompt& before = prompts[static_cast<size_t>(was - 1)];
            put_text(context, before.row, before.col, before.text, normal);
        }
    }
    terminal.set_cursor_shape(saved_cursor);
    if (block != nullptr)
        block->eval({Value::integer(n)});
    terminal.set_pos(terminal.max_row() - 1, 0);
    return Value::integer(n);
}

// ACHOICE ------------------------------------------------------------------------

namespace ac_mode {
constexpr int idle = 0, hit_top = 1, hit_bottom = 2, exception = 3, no_item = 4;
}
namespace ac_answer {
constexpr int abort = 0, select = 1, go_on = 2, go_to = 3;
}

class Choice {
public:
    Choice(BuiltinContext& context, const Args& args) : context_(context)
    {
        top_ = int_arg(args, 1);
        left_ = int_arg(args, 2);
        bottom_ = int_arg(args, 3);
        right_ = int_arg(args, 4);
        if (top_ > bottom_)
            std::swap(top_, bottom_);
        if (left_ > right_)
            std::swap(left_, right_);
        // The list ends at its first empty or non-character item.
        for (const Value& item : array_arg(args, 5)) {
            if (!item.is_string() || item.as_string().empty())
                break;
            items_.push_back(item.as_string());
        }
        selectable_.assign(items_.size(), true);
        if (const Value* which = arg(args, 6); which != nullptr) {
            if (which->is_logical()) {
                selectable_.assign(items_.size(), which->as_logical());
            } else if (which->is_array()) {
                const Array& flags = which->as_array();
                for (size_t i = 0; i < items_.size() && i < flags.size(); ++i)
                    selectable_[i] = selectable_value(flags[i]);
            }
        }
        if (given(args, 7) && args[6].is_string())
            user_function_ = args[6].as_string();
        current_ = std::clamp(optional_int(args, 8).value_or(1), 1, std::max<int>(1, count())) - 1;
        const int window_row = std::clamp(optional_int(args, 9).value_or(0), 0, height() - 1);
        first_ = std::max(0, current_ - window_row);
    }

    int run()
    {
        Terminal& terminal = context_.host.terminal;
        const uint16_t saved_cursor = terminal.cursor_shape();
        terminal.set_cursor_shape(0);
        const int result = choose();
        terminal.set_cursor_shape(saved_cursor);
        return result;
    }

private:
    int count() const { return static_cast<int>(items_.size()); }
    int height() const { return bottom_ - top_ + 1; }

    bool selectable_value(const Value& v)
    {
        if (v.is_logical())
            return v.as_logical();
        if (v.is_string() && !v.as_string().empty()) {
            // A condition as text, as the language's macro would read it.
            if (context_.host.host.has_function("__MACROEVAL")) {
                const Value r = context_.host.host.call("__MACROEVAL", {v});
                return !r.is_logical() || r.as_logical();
            }
            const std::string text = ascii_upper(v.as_string());
            return text != ".F." && text != "F";
        }
        return true;
    }

    bool any_selectable() const { return std::find(selectable_.begin(), selectable_.end(), true) != selectable_.end(); }

    // The selectable item nearest from `from` going `step`, or -1.
    int next_selectable(int from, int step) const
    {
        for (int i = from; i >= 0 && i < count(); i += step)
            if (selectable_[static_cast<size_t>(i)])
                return i;
        return -1;
    }

    void show_current()
    {
        if (current_ < first_)
            first_ = current_;
        if (current_ >= first_ + height())
            first_ = current_ - height() + 1;
        first_ = std::clamp(first_, 0, std::max(0, count() - 1));
    }

    void draw()
    {
        show_current();
        const auto width = static_cast<size_t>(right_ - left_ + 1);
        for (int row = 0; row < height(); ++row) {
            const int i = first_ + row;
            std::string text = i < count() ? items_[static_cast<size_t>(i)] : std::string();
            text.resize(width, ' ');
            size_t slot = color_slot::standard;
            if (i < count()) {
                if (i == current_ && selectable_[static_cast<size_t>(i)])
                    slot = color_slot::enhanced;
                else if (!selectable_[static_cast<size_t>(i)])
                    slot = color_slot::unselected;
            }
            put_text(context_, top_ + row, left_, text, color_slot_attribute(context_, slot));
        }
        context_.host.terminal.set_pos(top_ + current_ - first_, left_);
    }

    int call_user(int mode)
    {
        const Value r = context_.host.host.call(
            user_function_, {Value::integer(mode), Value::integer(current_ + 1), Value::integer(current_ - first_)});
        return r.is_number() ? to_int(r.as_double()) : ac_answer::go_on;
    }

    // Moves to the next selectable item after the current one whose text
    // starts with the key's letter, wrapping round.
    void go_to_letter(int key)
    {
        if (key < 32 || key > 255)
            return;
        const char wanted = ascii_upper(static_cast<char>(key));
        for (int step = 1; step <= count(); ++step) {
            const int i = (current_ + step) % count();
            const std::string& text = items_[static_cast<size_t>(i)];
            if (selectable_[static_cast<size_t>(i)] && !text.empty() && ascii_upper(text[0]) == wanted) {
                current_ = i;
                return;
            }
        }
    }

    // What a key does to the place; the mode to report when it does
    // nothing there (top or bottom hit), or -1.
    int navigate(int key, bool* handled)
    {
        *handled = true;
        const int page = height();
        int target = current_;
        switch (key) {
        case key_code::up:
            target = next_selectable(current_ - 1, -1);
            if (target < 0)
                return ac_mode::hit_top;
            break;
        case key_code::down:
            target = next_selectable(current_ + 1, 1);
            if (target < 0)
                return ac_mode::hit_bottom;
            break;
        case key_code::page_up:
            if (current_ == next_selectable(0, 1))
                return ac_mode::hit_top;
            target = next_selectable(std::max(0, current_ - page), 1);
            first_ = std::max(0, first_ - page);
            break;
        case key_code::page_down:
            if (current_ == next_selectable(count() - 1, -1))
                return ac_mode::hit_bottom;
            target = next_selectable(std::min(count() - 1, current_ + page), -1);
            first_ = std::min(std::max(0, count() - page), first_ + page);
            break;
        case key_code::ctrl_page_up:
        case key_code::home:
            target = next_selectable(0, 1);
            break;
        case key_code::ctrl_page_down:
        case key_code::end:
            target = next_selectable(count() - 1, -1);
            break;
        case key_code::ctrl_home:
            target = next_selectable(first_, 1);
            break;
        case key_code::ctrl_end:
            target = next_selectable(std::min(count() - 1, first_ + page - 1), -1);
            break;
        default:
            *handled = false;
            return -1;
        }
        if (target >= 0)
            current_ = target;
        return -1;
    }

    int choose()
    {
        const bool user = !user_function_.empty();
        if (count() == 0 || !any_selectable()) {
            if (user && count() > 0) {
                draw();
                call_user(ac_mode::no_item);
            } else if (count() > 0) {
                draw();
            }
            return 0;
        }
        if (!selectable_[static_cast<size_t>(current_)]) {
            int next = next_selectable(current_, 1);
            current_ = next >= 0 ? next : next_selectable(current_, -1);
        }
        int pending_mode = ac_mode::idle;
        for (;;) {
            draw();
            if (user) {
                // Idle when no key waits; the answer decides what follows.
                if (pending_mode != ac_mode::idle || context_.host.keywait.next_key() == 0) {
                    const int answer = call_user(pending_mode);
                    pending_mode = ac_mode::idle;
                    if (answer == ac_answer::abort)
                        return 0;
                    if (answer == ac_answer::select)
                        return current_ + 1;
                    if (answer == ac_answer::go_to)
                        go_to_letter(context_.host.keywait.last_key());
                    draw();
                }
            }
            const int key = wait_key(context_);
            bool handled = false;
            const int mode = navigate(key, &handled);
            if (handled) {
                if (mode >= 0 && user)
                    pending_mode = mode;
                continue;
            }
            if (user) {
                pending_mode = ac_mode::exception;
                continue;
            }
            switch (key) {
            case key_code::enter:
                return current_ + 1;
            case key_code::escape:
            case key_code::left:
            case key_code::right:
                return 0;
            default:
                go_to_letter(key);
                break;
            }
        }
    }

    BuiltinContext& context_;
    int top_ = 0, left_ = 0, bottom_ = 0, right_ = 0;
    std::vector<std::string> items_;
    std::vector<bool> selectable_;
    std::string user_function_;
    int current_ = 0;
    int first_ = 0;
};

Value achoice(BuiltinContext& context, const Args& args)
{
    Choice choice(context, args);
    return Value::integer(choice.run());
}

// ALERT ----------------------------------------------------------------------------

// The message's lines: a ';' starts a new one, and a line longer than
// three quarters of the screen breaks at its last blank within that.
std::vector<std::string> alert_lines(const std::string& message, size_t default_width, size_t max_width)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start <= message.size()) {
        size_t end = message.find(';', start);
        if (end == std::string::npos)
            end = message.size();
        std::string rest = message.substr(start, end - start);
        while (rest.size() > default_width) {
            size_t cut = rest.rfind(' ', default_width);
            if (cut == std::string::npos || cut == 0)
                cut = std::min(rest.size(), max_width);
            lines.push_back(rest.substr(0, cut));
            rest.erase(0, cut < rest.size() && rest[cut] == ' ' ? cut + 1 : cut);
        }
        lines.push_back(rest);
        start = end + 1;
    }
    return lines;
}

// ALERT(message [, options] [, colour] [, seconds]): a box in the middle of
// the screen with the message and a row of options; the number of the
// option chosen (Enter or Space, or its first letter), 0 for Esc. The
// screen under the box, the cursor and its place come back afterwards.
Value alert(BuiltinContext& context, const Args& args)
{
    if (!given(args, 1) || !args[0].is_string())
        return Value();
    std::vector<std::string> options;
    if (given(args, 2) && args[1].is_array())
        for (const Value& option : args[1].as_array())
            if (option.is_string() && option.as_string().find_first_not_of(' ') != std::string::npos)
                options.push_back(option.as_string());
    if (options.empty())
        options.push_back("Ok");
    if (options.size() > 4)
        options.resize(4);  // as many as fit the row the documentation gives

    uint8_t normal = 0x4F;  // W+/R
    uint8_t high = 0x1F;    // W+/B
    if (given(args, 3) && args[2].is_string() && !args[2].as_string().empty()) {
        size_t index = 0;
        if (std::optional<uint8_t> pair = parse_color_pair(args[2].as_string(), &index)) {
            normal = *pair;
            // The options' highlight: the colours swapped, without the
            // bright and blink bits.
            high = static_cast<uint8_t>(((normal & 0x07) << 4) | ((normal >> 4) & 0x07));
        }
    }
    const std::optional<double> delay = optional_number(args, 4);

    Terminal& terminal = context.host.terminal;
    const int rows = terminal.rows(), cols = terminal.cols();
    const size_t max_width = static_cast<size_t>(cols - 4);
    const size_t default_width = std::max<size_t>(1, max_width * 3 / 4);
    std::vector<std::string> lines = alert_lines(args[0].as_string(), default_width, max_width);
    size_t width = 0;
    for (const std::string& l : lines)
        width = std::max(width, l.size());
    if (lines.size() == 1 && width < default_width)
        width += std::min<size_t>(4, default_width - width);
    size_t options_width = 0;
    for (const std::string& o : options)
        options_width += o.size() + 4;
    options_width = std::min(options_width, max_width);
    width = std::min(std::max(width, options_width), max_width);
    if (lines.size() + 4 > static_cast<size_t>(rows))
        lines.resize(static_cast<size_t>(rows - 4));
    const int top = (rows - static_cast<int>(lines.size()) - 4) / 2;
    const int left = (cols - static_cast<int>(width) - 4) / 2;
    const int bottom = top + static_cast<int>(lines.size()) + 3;
    const int right = left + static_cast<int>(width) + 3;

    const int saved_row = terminal.row(), saved_col = terminal.col();
    const uint16_t saved_cursor = terminal.cursor_shape();
    terminal.set_cursor_shape(0);
    const std::string under = terminal.save(top, left, bottom, right);
    terminal.box(top, left, bottom, right, std::string_view("\xDA\xC4\xBF\xB3\xD9\xC4\xC0\xB3 "), normal);
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string text = lines[i].substr(0, width);
        put_text(context, top + 1 + static_cast<int>(i), left + static_cast<int>((width - text.size() + 1) / 2) + 2,
                 text, normal);
    }
    int chosen = 0;
    int position = 1;
    const int count = static_cast<int>(options.size());
    std::optional<double> wait = delay && *delay > 0 ? delay : std::optional<double>(0.0);
    while (chosen == 0) {
        int col = left + static_cast<int>((width - options_width) / 2) + 3;
        for (int i = 1; i <= count; ++i) {
            const std::string& o = options[static_cast<size_t>(i - 1)];
            put_text(context, bottom - 1, col, " " + o + " ", i == position ? high : normal);
            col += static_cast<int>(o.size()) + 4;
        }
        const int key = wait_key(context, {}, wait);
        if (key == key_code::escape)
            break;
        if (key == key_code::enter || key == ' ' || key == 0) {
            chosen = position;
        } else if (key == key_code::left || key == key_code::shift_tab) {
            position = position == 1 ? count : position - 1;
            wait = 0.0;
        } else if (key == key_code::right || key == key_code::tab) {
            position = position == count ? 1 : position + 1;
            wait = 0.0;
        } else if (key > 32 && key <= 255) {
            for (int i = 1; i <= count && chosen == 0; ++i)
                if (ascii_upper(options[static_cast<size_t>(i - 1)][0]) == ascii_upper(static_cast<char>(key)))
                    chosen = i;
        }
    }
    terminal.restore(top, left, bottom, right, under);
    terminal.set_pos(saved_row, saved_col);
    terminal.set_cursor_shape(saved_cursor);
    return Value::integer(chosen);
}

constexpr Builtin table[] = {
    {"__ATPROMPT", atprompt},
    {"__MENUTO", menuto},
    {"ACHOICE", achoice, OddAnswer::zero},
    {"ALERT", alert},
};

}  // namespace

std::span<const Builtin> menu_builtins()
{
    return table;
}

}  // namespace dosgfx
