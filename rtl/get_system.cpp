// GET and READ: the Get class (GETNEW, and __GET that @ ... GET makes),
// the standard reader READMODAL with its keys, and READEXIT, READINSERT,
// READKILL, READUPDATED, UPDATED, GETACTIVE, RANGECHECK.
//
// A Get edits a text, its buffer, made from the variable's value in its
// picture; the positions of the picture's template characters (9 # A N X
// ! L Y * $) take what is typed, the others stay as they are. When the Get
// is left its buffer goes back into the variable, read in the variable's
// type. The reader moves from Get to Get: Enter, Down and Tab to the next
// (Enter at the last ends the READ), Up and Shift+Tab to the one before,
// PgUp, PgDn and Ctrl+W end it, Esc ends it leaving the Get's variable as
// it was; WHEN is asked before a Get is entered and VALID before it is left.
#include <algorithm>
#include <map>

#include "host/ascii.h"
#include "host/color.h"
#include "rtl/wait_state.h"

namespace dosgfx {

namespace {

namespace ge {
constexpr int noexit = 0, up = 1, down = 2, top = 3, enter = 5, write = 6, escape = 7, when = 8;
[[maybe_unused]] constexpr int bottom = 4;  // no key of the standard reader gives it
}

constexpr std::string_view template_chars = "9#ANXL!Y*$";

class GetObject : public ObjectBody {
public:
    std::string_view class_name() const override { return "GET"; }

    Value block, name, picture, post_block, pre_block, cargo, color_spec, subscript;
    int row = 0, col = 0;
    int exit_state = ge::noexit;
    bool has_focus = false, changed = false, clear = false, rejected = false;
    bool past_end = false;  // typed to the end with SET CONFIRM on: more typing is refused
    std::string buffer;
    size_t pos = 0;
    Value original;
    BuiltinContext* context = nullptr;

    Value var_get() const { return block.is_block() ? block.as_block()->eval({}) : Value(); }
    void var_put(const Value& v) const
    {
        if (block.is_block())
            block.as_block()->eval({v});
    }

    // The picture's functions ("@!" part) and its template.
    std::string functions() const
    {
        const std::string p = picture.is_string() ? picture.as_string() : std::string();
        if (!p.starts_with("@"))
            return {};
        const size_t space = p.find(' ');
        return ascii_upper(p.substr(1, space == std::string::npos ? std::string::npos : space - 1));
    }
    std::string template_text() const
    {
        const std::string p = picture.is_string() ? picture.as_string() : std::string();
        if (!p.starts_with("@"))
            return p;
        const size_t space = p.find(' ');
        return space == std::string::npos ? std::string() : p.substr(space + 1);
    }
    bool editable(size_t i) const
    {
        const std::string t = template_text();
        if (t.empty())
            return i < buffer.size();
        return i < t.size() && template_chars.find(ascii_upper(t[i])) != std::string_view::npos;
    }
    char type() const
    {
        const Value v = var_get();
        switch (v.type()) {
        case Value::Type::numeric: return 'N';
        case Value::Type::date: return 'D';
        case Value::Type::logical: return 'L';
        case Value::Type::character: return 'C';
        default: return 'U';
        }
    }

    std::string text_of(const Value& v) const
    {
        if (picture.is_string() && !picture.as_string().empty())
            return context->host.host.call("TRANSFORM", {v, picture}).as_string();
        if (v.is_logical())
            return v.as_logical() ? "T" : "F";
        if (v.is_string())
            return v.as_string();
        if (v.is_nil())
            return "";
        const Value text = context->host.host.call("TRANSFORM", {v, Value::string("")});
        return text.is_string() ? text.as_string() : std::string();
    }

    void update_buffer()
    {
        buffer = text_of(var_get());
        pos = std::min(pos, buffer.empty() ? 0 : buffer.size() - 1);
    }

    // The buffer read back in the variable's type.
    Value untransformed() const
    {
        const std::string f = functions();
        std::string text = buffer;
        const std::string t = template_text();
        if (f.find('R') != std::string::npos && !t.empty()) {
            std::string kept;
            for (size_t i = 0; i < text.size(); ++i)
                if (editable(i))
                    kept += text[i];
            text = kept;
        }
        switch (type()) {
        case 'N': {
            std::string digits;
            for (char c : text)
                if ((c >= '0' && c <= '9') || c == '.' || c == '-')
                    digits += c;
            const Value n = context->host.host.call("VAL", {Value::string(digits)});
            const Value old = var_get();
            // The variable keeps its kind and decimals.
            const double d = n.as_double();
            if (old.number_is_integer() && d == static_cast<double>(static_cast<int64_t>(d)))
                return Value::integer(static_cast<int64_t>(d));
            return Value::number(d, old.number_is_integer() ? n.number_decimals() : old.number_decimals());
        }
        case 'D':
            return context->host.host.call("CTOD", {Value::string(text)});
        case 'L':
            return Value::logical(!text.empty() && std::string_view("TtYy").find(text[0]) != std::string_view::npos);
        default:
            return Value::string(text);
        }
    }

    void assign()
    {
        if (changed)
            var_put(untransformed());
    }

    void display() const
    {
        Terminal& terminal = context->host.terminal;
        size_t slot = has_focus ? color_slot::enhanced : color_slot::unselected;
        uint8_t attribute = color_slot_attribute(*context, slot);
        if (color_spec.is_string() && !color_spec.as_string().empty()) {
            size_t index = 0;
            std::optional<uint8_t> first = parse_color_pair(color_spec.as_string(), &index);
            std::optional<uint8_t> second = parse_color_pair(color_spec.as_string(), &index);
            if (!has_focus && first)
                attribute = *first;
            if (has_focus && (second || first))
                attribute = second ? *second : *first;
        }
        if (!has_focus && !setting_logical(*context, set_number::intensity, true))
            attribute = color_slot_attribute(*context, color_slot::standard);
        const std::string shown = has_focus ? buffer : text_of(var_get());
        put_text(*context, row, col, shown, attribute);
        if (has_focus)
            terminal.set_pos(row, col + static_cast<int>(pos) + (past_end ? 1 : 0));
    }

    void first_position()
    {
        pos = 0;
        while (pos + 1 < buffer.size() && !editable(pos))
            ++pos;
    }

    void set_focus()
    {
        has_focus = true;
        changed = false;
        original = var_get();
        update_buffer();
        first_position();
        clear = type() == 'N' || functions().find('K') != std::string::npos;
        display();
    }

    void kill_focus()
    {
        has_focus = false;
        display();
    }

    void undo()
    {
        var_put(original);
        update_buffer();
        changed = false;
    }

    void move(int step)
    {
        size_t at = pos;
        while (true) {
            if (step < 0 && at == 0)
                return;
            at = static_cast<size_t>(static_cast<long>(at) + step);
            if (at >= buffer.size())
                return;
            if (editable(at)) {
                pos = at;
                return;
            }
        }
    }

    // A typed character at the place; false when it does not fit there.
    bool put(char c, bool insert)
    {
        if (buffer.empty() || !editable(pos))
            return false;
        const std::string t = template_text();
        const char mask = t.empty() ? 'X' : ascii_upper(t[pos]);
        const char tp = type();
        if (tp == 'N' && !((c >= '0' && c <= '9') || c == '.' || c == '-' || c == ' '))
            return false;
        if ((mask == '9' || mask == '#') && !((c >= '0' && c <= '9') || (mask == '#' && (c == ' ' || c == '.' || c == '-' || c == '+'))))
            return false;
        if (mask == 'A' && !((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')))
            return false;
        if (mask == 'N' && !((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
        if ((mask == 'L' || mask == 'Y' || tp == 'L') && std::string_view("TtFfYyNn").find(c) == std::string_view::npos)
            return false;
        if (mask == '!' || mask == 'Y' || functions().find('!') != std::string::npos)
            c = ascii_upper(c);
        if (clear) {
            // The first key typed into a number starts it afresh.
            for (size_t i = 0; i < buffer.size(); ++i)
                if (editable(i))
                    buffer[i] = ' ';
            first_position();
            clear = false;
        }
        if (insert) {
            // What follows moves right within the run of editable places.
            size_t end = pos;
            while (end + 1 < buffer.size() && editable(end + 1))
                ++end;
            for (size_t i = end; i > pos; --i)
                buffer[i] = buffer[i - 1];
        }
        buffer[pos] = c;
        changed = true;
        return true;
    }

    void delete_at(size_t at)
    {
        if (at >= buffer.size() || !editable(at))
            return;
        size_t end = at;
        while (end + 1 < buffer.size() && editable(end + 1))
            ++end;
        for (size_t i = at; i < end; ++i)
            buffer[i] = buffer[i + 1];
        buffer[end] = ' ';
        changed = true;
        clear = false;
    }

    bool at_last_position() const
    {
        for (size_t i = pos + 1; i < buffer.size(); ++i)
            if (editable(i))
                return false;
        return true;
    }

    Value send(const Value& me, std::string_view message, const std::vector<Value>& args) override
    {
        const Value arg0 = args.empty() ? Value() : args[0];
        struct Field {
            std::string_view name;
            Value* value;
        };
        const Field fields[] = {{"BLOCK", &block},       {"NAME", &name},           {"PICTURE", &picture},
                                {"POSTBLOCK", &post_block}, {"PREBLOCK", &pre_block}, {"CARGO", &cargo},
                                {"COLORSPEC", &color_spec}, {"SUBSCRIPT", &subscript}, {"ORIGINAL", &original}};
        const bool assigning = message.starts_with("_");
        const std::string_view what = assigning ? message.substr(1) : message;
        for (const Field& f : fields) {
            if (what == f.name) {
                if (assigning)
                    *f.value = arg0;
                return *f.value;
            }
        }
        auto number = [&](int& n) {
            if (assigning && arg0.is_number())
                n = to_int(arg0.as_double());
            return Value::integer(n);
        };
        auto logical = [&](bool& b) {
            if (assigning && arg0.is_logical())
                b = arg0.as_logical();
            return Value::logical(b);
        };
        if (what == "ROW")
            return number(row);
        if (what == "COL")
            return number(col);
        if (what == "EXITSTATE")
            return number(exit_state);
        if (what == "POS") {
            int p = static_cast<int>(pos) + 1;
            Value v = number(p);
            pos = static_cast<size_t>(std::max(1, p) - 1);
            return v;
        }
        if (what == "HASFOCUS")
            return Value::logical(has_focus);
        if (what == "CHANGED")
            return logical(changed);
        if (what == "CLEAR")
            return logical(clear);
        if (what == "REJECTED")
            return Value::logical(rejected);
        if (what == "BUFFER") {
            if (assigning && arg0.is_string())
                buffer = arg0.as_string();
            return Value::string(buffer);
        }
        if (what == "TYPE")
            return Value::string(std::string(1, type()));
        if (assigning)
            throw HostError("no exported variable: " + std::string(what));
        if (what == "VARGET")
            return var_get();
        if (what == "VARPUT") {
            var_put(arg0);
            return arg0;
        }
        if (what == "DISPLAY") {
            display();
            return me;
        }
        if (what == "SETFOCUS") {
            set_focus();
            return me;
        }
        if (what == "KILLFOCUS") {
            kill_focus();
            return me;
        }
        if (what == "ASSIGN") {
            assign();
            return me;
        }
        if (what == "UNDO") {
            undo();
            return me;
        }
        if (what == "UPDATEBUFFER" || what == "RESET") {
            update_buffer();
            if (what == "RESET")
                first_position();
            return me;
        }
        if (what == "UNTRANSFORM")
            return untransformed();
        if (what == "HOME") {
            first_position();
            return me;
        }
        if (what == "LEFT" || what == "RIGHT") {
            move(what == "LEFT" ? -1 : 1);
            return me;
        }
        if (what == "INSERT" || what == "OVERSTRIKE") {
            if (arg0.is_string() && !arg0.as_string().empty() && put(arg0.as_string()[0], what == "INSERT"))
                move(1);
            return me;
        }
        if (what == "DELETE") {
            delete_at(pos);
            return me;
        }
        if (what == "BACKSPACE") {
            const size_t was = pos;
            move(-1);
            if (pos != was)
                delete_at(pos);
            return me;
        }
        throw HostError("no exported method: " + std::string(what));
    }

};

Value make_get(BuiltinContext& context, int row, int col, Value block, Value name, Value picture, Value color)
{
    auto get = std::make_shared<GetObject>();
    get->context = &context;
    get->row = row;
    get->col = col;
    get->block = std::move(block);
    get->name = std::move(name);
    get->picture = std::move(picture);
    get->color_spec = std::move(color);
    get->update_buffer();
    return Value::object(get);
}

std::shared_ptr<GetObject> get_of(const Value& v)
{
    return v.is_object() ? std::dynamic_pointer_cast<GetObject>(v.as_object()) : nullptr;
}

// GETNEW([row], [col], [block], [name], [picture], [colour]).
Value getnew(BuiltinContext& context, const Args& args)
{
    Terminal& terminal = context.host.terminal;
    return make_get(context, optional_int(args, 1).value_or(terminal.row()), optional_int(args, 2).value_or(terminal.col()),
                    given(args, 3) ? args[2] : Value(), given(args, 4) ? args[3] : Value::string(""),
                    given(args, 5) ? args[4] : Value(), given(args, 6) ? args[5] : Value());
}

// __GET(block, name, picture, valid, when): the Get of @ ... GET, at the
// cursor.
Value get_command(BuiltinContext& context, const Args& args)
{
    Terminal& terminal = context.host.terminal;
    Value get = make_get(context, terminal.row(), terminal.col(), given(args, 1) ? args[0] : Value(),
                         given(args, 2) ? args[1] : Value::string(""), given(args, 3) ? args[2] : Value(), Value());
    auto body = get_of(get);
    body->post_block = given(args, 4) ? args[3] : Value();
    body->pre_block = given(args, 5) ? args[4] : Value();
    return get;
}

bool block_true(const Value& block, const Value& get)
{
    if (!block.is_block())
        return true;
    const Value r = block.as_block()->eval({get});
    return !r.is_logical() || r.as_logical();
}

// The reader ---------------------------------------------------------------

struct ReadState {
    bool exit_at_ends = false;  // READEXIT
    bool kill = false;          // READKILL
    bool updated = false;       // READUPDATED / UPDATED
    Value active;               // GETACTIVE
};

ReadState& read_state()
{
    static ReadState state;
    return state;
}

void scoreboard(BuiltinContext& context, bool insert)
{
    if (setting_logical(context, set_number::scoreboard, true))
        put_text(context, 0, 60, insert ? "Ins" : "   ", color_slot_attribute(context, color_slot::standard));
}

void bell(BuiltinContext& context)
{
    if (setting_logical(context, set_number::bell, false))
        context.host.keywait.tone(1000, 1);
}

// One Get's turn: the keys until it is left; its exitState says how.
void read_get(BuiltinContext& context, const Value& value, GetObject& get)
{
    get.set_focus();
    bool insert = setting_logical(context, set_number::insert, false);
    for (;;) {
        get.display();
        const int key = wait_key(context, get.name.is_string() ? get.name.as_string() : std::string());
        if (read_state().kill) {
            get.exit_state = ge::escape;
            break;
        }
        int exit = ge::noexit;
        const bool printable = key >= 32 && key <= 255;
        if (!printable && key != key_code::enter && key != key_code::escape)
            get.past_end = false;
        switch (key) {
        case key_code::up:
        case key_code::shift_tab:
            exit = ge::up;
            break;
        case key_code::down:
        case key_code::tab:
            exit = ge::down;
            break;
        case key_code::enter:
            exit = ge::enter;
            break;
        case key_code::page_up:
        case key_code::page_down:
        case key_code::ctrl_w:
            exit = ge::write;
            break;
        case key_code::escape:
            if (setting_logical(context, set_number::escape, true))
                exit = ge::escape;
            break;
        case key_code::ctrl_home:
            exit = ge::top;
            break;
        case key_code::left:
            get.move(-1);
            get.clear = false;
            break;
        case key_code::right:
            get.move(1);
            get.clear = false;
            break;
        case key_code::home:
            get.first_position();
            get.clear = false;
            break;
        case key_code::end: {
            // After the last character that is not a blank.
            size_t last = get.buffer.find_last_not_of(' ');
            get.pos = last == std::string::npos ? 0 : std::min(last + 1, get.buffer.size() - 1);
            while (get.pos > 0 && !get.editable(get.pos))
                --get.pos;
            get.clear = false;
            break;
        }
        case key_code::insert:
            insert = !insert;
            context.host.host.call("SET", {Value::integer(set_number::insert), Value::logical(insert)});
            scoreboard(context, insert);
            break;
        case key_code::del:
            get.delete_at(get.pos);
            break;
        case key_code::backspace: {
            const size_t was = get.pos;
            get.move(-1);
            if (get.pos != was)
                get.delete_at(get.pos);
            break;
        }
        case key_code::ctrl_y:
            for (size_t i = get.pos; i < get.buffer.size(); ++i)
                if (get.editable(i))
                    get.buffer[i] = ' ';
            get.changed = true;
            break;
        case 21:  // Ctrl+U: the Get as it was
            get.undo();
            get.first_position();
            break;
        default:
            if (printable && get.past_end) {
                bell(context);
            } else if (printable) {
                const bool last = get.at_last_position();
                if (!get.put(static_cast<char>(key), insert)) {
                    bell(context);
                    break;
                }
                if (last) {
                    // Typing past the end leaves the Get unless SET CONFIRM.
                    bell(context);
                    if (!setting_logical(context, set_number::confirm, false))
                        exit = ge::enter;
                    else
                        get.past_end = true;
                } else {
                    get.move(1);
                }
            }
            break;
        }
        if (exit == ge::noexit)
            continue;
        get.exit_state = exit;
        if (exit == ge::escape) {
            get.undo();
            break;
        }
        // VALID before leaving: a Get that is not valid is not left.
        get.assign();
        if (get.changed)
            read_state().updated = true;
        if (!block_true(get.post_block, value)) {
            // Not valid: the Get starts over from its variable.
            get.exit_state = ge::noexit;
            get.update_buffer();
            get.first_position();
            get.past_end = false;
            get.changed = false;
            get.clear = get.type() == 'N' || get.functions().find('K') != std::string::npos;
            continue;
        }
        break;
    }
    scoreboard(context, false);
    get.kill_focus();
}

// READMODAL(getList [, position]): the READ of the Gets in the list; .T.
// when a variable was changed.
Value readmodal(BuiltinContext& context, const Args& args)
{
    if (!given(args, 1) || !args[0].is_array())
        return Value::logical(false);
    const Array list = args[0].as_array();
    ReadState saved = read_state();
    read_state() = ReadState{saved.exit_at_ends, false, false, Value()};
    Terminal& terminal = context.host.terminal;
    const uint16_t saved_cursor = terminal.cursor_shape();
    terminal.set_cursor_shape(cursor_shape::normal);
    for (const Value& v : list)
        if (auto g = get_of(v))
            g->display();
    int at = std::clamp(optional_int(args, 2).value_or(1), 1, std::max<int>(1, static_cast<int>(list.size()))) - 1;
    int direction = 1;
    const int count = static_cast<int>(list.size());
    while (at >= 0 && at < count) {
        auto get = get_of(list[static_cast<size_t>(at)]);
        if (!get) {
            at += direction;
            continue;
        }
        read_state().active = list[static_cast<size_t>(at)];
        if (!block_true(get->pre_block, list[static_cast<size_t>(at)])) {
            get->exit_state = ge::when;
            at += direction;
            if (at < 0)
                at = 0, direction = 1;
            continue;
        }
        read_get(context, list[static_cast<size_t>(at)], *get);
        const int exit = get->exit_state;
        if (exit == ge::escape || exit == ge::write || read_state().kill)
            break;
        if (exit == ge::up) {
            if (at == 0) {
                if (read_state().exit_at_ends)
                    break;
                direction = 1;
                continue;
            }
            --at;
            direction = -1;
        } else if (exit == ge::top) {
            at = 0;
            direction = 1;
        } else if (exit == ge::down || exit == ge::enter) {
            if (at == count - 1 && exit == ge::down && !read_state().exit_at_ends)
                continue;  // Down at the last Get stays there
            ++at;
            direction = 1;
        }
    }
    terminal.set_cursor_shape(saved_cursor);
    const bool updated = read_state().updated;
    read_state().active = Value();
    read_state().kill = false;
    return Value::logical(updated);
}

Value flag(bool& value, const Args& args)
{
    const bool old = value;
    if (given(args, 1) && args[0].is_logical())
        value = args[0].as_logical();
    return Value::logical(old);
}

Value readexit(BuiltinContext&, const Args& args)
{
    return flag(read_state().exit_at_ends, args);
}

Value readkill(BuiltinContext&, const Args& args)
{
    return flag(read_state().kill, args);
}

Value readupdated(BuiltinContext&, const Args& args)
{
    return flag(read_state().updated, args);
}

Value updated(BuiltinContext&, const Args&)
{
    return Value::logical(read_state().updated);
}

Value readinsert(BuiltinContext& context, const Args& args)
{
    const Value old = context.host.host.call("SET", {Value::integer(set_number::insert)});
    if (given(args, 1) && args[0].is_logical())
        context.host.host.call("SET", {Value::integer(set_number::insert), args[0]});
    return old.is_logical() ? old : Value::logical(false);
}

Value getactive(BuiltinContext&, const Args&)
{
    return read_state().active;
}

// RANGECHECK(get, value, low, high): whether the Get's value lies between
// them; when not, the range shows on the scoreboard's row.
Value rangecheck(BuiltinContext& context, const Args& args)
{
    auto get = given(args, 1) ? get_of(args[0]) : nullptr;
    const Value v = get ? get->var_get() : (given(args, 2) ? args[1] : Value());
    const Value* low = arg(args, 3);
    const Value* high = arg(args, 4);
    if (get && !get->changed)
        return Value::logical(true);
    if (!v.is_number() || low == nullptr || high == nullptr || !low->is_number() || !high->is_number())
        return Value::logical(true);
    const bool inside = v.as_double() >= low->as_double() && v.as_double() <= high->as_double();
    if (!inside && setting_logical(context, set_number::scoreboard, true)) {
        const std::string text = "Range: " + context.host.host.call("LTRIM", {context.host.host.call("STR", {*low})}).as_string() +
                                 " - " + context.host.host.call("LTRIM", {context.host.host.call("STR", {*high})}).as_string();
        put_text(context, 0, 60, text, color_slot_attribute(context, color_slot::standard));
    }
    return Value::logical(inside);
}

constexpr Builtin table[] = {
    {"GETNEW", getnew},           {"__GET", get_command}, {"READMODAL", readmodal}, {"READEXIT", readexit},
    {"READKILL", readkill},       {"READUPDATED", readupdated}, {"UPDATED", updated}, {"READINSERT", readinsert},
    {"GETACTIVE", getactive},     {"RANGECHECK", rangecheck},
};

}  // namespace

std::span<const Builtin> get_builtins()
{
    return table;
}

}  // namespace dosgfx
