// GET and READ: GETNEW and __GET (what @ ... GET makes), READMODAL and the
// standard reader with the functions a reader of a program's own is built
// from (GETREADER, GETAPPLYKEY, GETPREVALIDATE, GETPOSTVALIDATE,
// GETDOSETKEY), and READEXIT, READINSERT, READKILL, READUPDATED, UPDATED,
// GETACTIVE, READVAR, RANGECHECK.
//
// READMODAL moves from Get to Get: each Get's exitState says where to
// next (Up and Shift+Tab the one before, Down, Tab and Enter the next,
// Enter at the last ends the READ, Ctrl+Home the first, PgUp, PgDn and
// Ctrl+W end it, Esc ends it leaving the Get's variable as it was). Up at
// the first Get and Down at the last stay there unless SET EXIT (READEXIT)
// is on. A Get whose WHEN is false is passed by in the direction of travel.
// A Get with a reader block is read by that block, the others by the
// standard reader: WHEN, the keys until the Get is left, VALID (a date
// that cannot be read is refused first, with "Invalid Date" on the
// scoreboard row).
#include <algorithm>

#include "host/ascii.h"
#include "host/color.h"
#include "rtl/get_object.h"
#include "rtl/wait_state.h"

namespace dosgfx {

namespace {

// The scoreboard: row 0 from column 60 (SET SCOREBOARD).
constexpr int score_row = 0, score_col = 60;
constexpr int key_ctrl_u = 21;          // undo
constexpr int key_ctrl_backspace = 127; // delete the word before

// GETNEW([row], [col], [block], [name], [picture], [colour]).
Value getnew(BuiltinContext& context, const Args& args)
{
    Terminal& terminal = context.host.terminal;
    const int col = optional_int(args, 2).value_or(terminal.col() +
                                                   (setting_logical(context, set_number::delimiters, false) ? 1 : 0));
    return make_get(context, optional_int(args, 1).value_or(terminal.row()), col, given(args, 3) ? args[2] : Value(),
                    given(args, 4) ? args[3] : Value::string(""), given(args, 5) ? args[4] : Value(),
                    given(args, 6) ? args[5] : Value());
}

// __GET(block, name, picture, valid, when): the Get of @ ... GET, at the
// cursor (a column further with SET DELIMITERS, for the opening one).
Value get_command(BuiltinContext& context, const Args& args)
{
    Terminal& terminal = context.host.terminal;
    const int col = terminal.col() + (setting_logical(context, set_number::delimiters, false) ? 1 : 0);
    Value get = make_get(context, terminal.row(), col, given(args, 1) ? args[0] : Value(),
                         given(args, 2) ? args[1] : Value::string(""), given(args, 3) ? args[2] : Value(), Value());
    auto body = get_of(get);
    body->post_block = given(args, 4) ? args[3] : Value();
    body->pre_block = given(args, 5) ? args[4] : Value();
    return get;
}

// What the READ in progress keeps (a READ inside a VALID or a SETKEY block
// keeps its own and gives the outer one back).
struct ReadState {
    bool kill = false;     // READKILL
    bool updated = false;  // READUPDATED / UPDATED
    Value active;          // GETACTIVE
    std::string read_var;  // READVAR
    int last_exit = 0;
    int last_pos = 0;
    bool bump_top = false, bump_bottom = false;
    size_t message_width = 0;  // a message on the scoreboard's row, cleared at the next key
    int message_col = score_col;
};

ReadState& read_state()
{
    static ReadState state;
    return state;
}

void show_scoreboard(BuiltinContext& context)
{
    // A message there stays until the next key (clear_message shows the
    // scoreboard again then).
    if (read_state().message_width == 0 && setting_logical(context, set_number::scoreboard, true))
        put_text(context, score_row, score_col, setting_logical(context, set_number::insert, false) ? "Ins" : "   ",
                 color_slot_attribute(context, color_slot::standard));
}

// A message on the scoreboard's row until the next key.
void scoreboard_message(BuiltinContext& context, const std::string& text, int col)
{
    if (!setting_logical(context, set_number::scoreboard, true))
        return;
    put_text(context, score_row, col, text, color_slot_attribute(context, color_slot::standard));
    read_state().message_width = text.size();
    read_state().message_col = col;
}

void clear_message(BuiltinContext& context)
{
    ReadState& state = read_state();
    if (state.message_width == 0)
        return;
    Terminal& terminal = context.host.terminal;
    const int row = terminal.row(), col = terminal.col();
    put_text(context, score_row, state.message_col, std::string(state.message_width, ' '),
             color_slot_attribute(context, color_slot::standard));
    state.message_width = 0;
    show_scoreboard(context);
    terminal.set_pos(row, col);
}

bool block_true(const Value& block, const Value& get)
{
    if (!block.is_block())
        return true;
    const Value r = block.as_block()->eval({get});
    return !r.is_logical() || r.as_logical();
}

// The variable's name as READVAR gives it: upper case, with subscripts.
std::string read_var_of(const GetObject& get)
{
    std::string name = get.name.is_string() ? ascii_upper(get.name.as_string()) : std::string();
    if (get.subscript.is_array())
        for (const Value& s : get.subscript.as_array())
            if (s.is_number())
                name += "[" + std::to_string(to_int(s.as_double())) + "]";
    return name;
}

// The reader's pieces ------------------------------------------------------

// GETDOSETKEY(block, get): a SETKEY block run while a Get is read: what was
// typed is assigned first, the Get's buffer is made again after.
void do_set_key(BuiltinContext& context, const Value& block, GetObject& get)
{
    ReadState& state = read_state();
    if (get.changed()) {
        get.assign();
        state.updated = true;
    }
    const bool updated = state.updated;
    Value name = Value::string("");
    Value line = Value::integer(0);
    if (context.host.host.has_function("PROCNAME")) {
        name = context.host.host.call("PROCNAME", {Value::integer(0)});
        line = context.host.host.call("PROCLINE", {Value::integer(0)});
    }
    block.as_block()->eval({name, line, Value::string(state.read_var)});
    show_scoreboard(context);
    get.update_buffer();
    read_state().updated = updated;
    if (read_state().kill)
        get.set_exit_state(get_exit::escape);
}

// GETAPPLYKEY(get, key): what one key does to the Get.
void apply_key(BuiltinContext& context, GetObject& get, int key)
{
    if (auto found = context.state.hot_keys.find(key);
        found != context.state.hot_keys.end() && found->second.is_block()) {
        const Value block = found->second;  // the block may change its own key's block
        do_set_key(context, block, get);
        return;
    }
    switch (key) {
    case key_code::up:
    case key_code::shift_tab: get.set_exit_state(get_exit::up); break;
    case key_code::down:
    case key_code::tab: get.set_exit_state(get_exit::down); break;
    case key_code::enter: get.set_exit_state(get_exit::enter); break;
    case key_code::escape:
        if (setting_logical(context, set_number::escape, true)) {
            get.undo();
            get.set_exit_state(get_exit::escape);
        }
        break;
    case key_code::page_up:
    case key_code::page_down:
    case key_code::ctrl_w: get.set_exit_state(get_exit::write); break;
    case key_code::ctrl_home: get.set_exit_state(get_exit::top); break;
    case key_ctrl_u: get.undo(); break;
    case key_code::home: get.home(); break;
    case key_code::end: get.end(); break;
    case key_code::right: get.right(); break;
    case key_code::left: get.left(); break;
    case key_code::ctrl_right: get.word_right(); break;
    case key_code::ctrl_left: get.word_left(); break;
    case key_code::backspace: get.back_space(); break;
    case key_code::del: get.delete_char(); break;
    case key_code::ctrl_t: get.del_word_right(); break;
    case key_code::ctrl_y: get.del_end(); break;
    case key_ctrl_backspace: get.del_word_left(); break;
    case key_code::insert:
        context.host.host.call("SET", {Value::integer(set_number::insert),
                                       Value::logical(!setting_logical(context, set_number::insert, false))});
        show_scoreboard(context);
        get.display();
        break;
    default:
        if (key >= 32 && key <= 255) {
            const char c = static_cast<char>(key);
            if (get.type() == 'N' && (c == '.' || c == ',')) {
                get.to_dec_pos();
            } else {
                if (setting_logical(context, set_number::insert, false))
                    get.insert(c);
                else
                    get.over_strike(c);
                if (get.type_out()) {
                    if (setting_logical(context, set_number::bell, false))
                        context.host.host.call("QQOUT", {Value::string("\a")});  // as ?? CHR(7)
                    if (!setting_logical(context, set_number::confirm, false))
                        get.set_exit_state(get_exit::enter);
                }
            }
        }
        break;
    }
}

// GETPREVALIDATE(get): WHEN; false passes the Get by.
bool pre_validate(BuiltinContext& context, const Value& value, GetObject& get)
{
    bool when = true;
    if (!get.pre_block.is_nil()) {
        const bool updated = read_state().updated;
        when = block_true(get.pre_block, value);
        get.display();
        show_scoreboard(context);
        read_state().updated = updated;
    }
    if (read_state().kill) {
        when = false;
        get.set_exit_state(get_exit::escape);
    } else {
        get.set_exit_state(when ? get_exit::noexit : get_exit::when);
    }
    return when;
}

// GETPOSTVALIDATE(get): a date that cannot be read, then the assignment
// and VALID; false keeps the Get.
bool post_validate(BuiltinContext& context, const Value& value, GetObject& get)
{
    if (get.exit_state() == get_exit::escape)
        return true;
    if (get.bad_date()) {
        get.home();
        scoreboard_message(context, "Invalid Date", score_col);
        return false;
    }
    if (get.changed()) {
        get.assign();
        read_state().updated = true;
    }
    get.reset();
    bool valid = true;
    if (!get.post_block.is_nil()) {
        const bool updated = read_state().updated;
        context.host.terminal.set_pos(get.row, get.col + static_cast<int>(get.buffer().size()));
        valid = block_true(get.post_block, value);
        context.host.terminal.set_pos(get.row, get.col);
        show_scoreboard(context);
        get.update_buffer();
        read_state().updated = updated;
        if (read_state().kill) {
            get.set_exit_state(get_exit::escape);
            valid = true;
        }
    }
    return valid;
}

// GETREADER(get): the standard reader.
void standard_reader(BuiltinContext& context, const Value& value, GetObject& get)
{
    if (!pre_validate(context, value, get))
        return;
    get.set_focus();
    while (get.exit_state() == get_exit::noexit && !read_state().kill) {
        if (get.type_out())
            get.set_exit_state(get_exit::enter);
        while (get.exit_state() == get_exit::noexit && !read_state().kill) {
            const int key = context.host.keywait.inkey(0.0);
            clear_message(context);
            apply_key(context, get, key);
        }
        if (!post_validate(context, value, get))
            get.set_exit_state(get_exit::noexit);
    }
    const int row = context.host.terminal.row(), col = context.host.terminal.col();
    get.kill_focus();
    context.host.terminal.set_pos(row, col);
}

// Which Get comes after the one at `at` (1-based; 0 before the first), by
// its exitState; 0 ends the READ.
int settle(const Array& list, int at, bool set_exit)
{
    ReadState& state = read_state();
    const int count = static_cast<int>(list.size());
    int exit = get_exit::down;
    if (at > 0) {
        auto get = get_of(list[static_cast<size_t>(at - 1)]);
        exit = get ? get->exit_state() : get_exit::when;
    }
    if (exit == get_exit::escape || exit == get_exit::write)
        return 0;
    if (exit != get_exit::when) {
        state.last_pos = at;
        state.bump_top = state.bump_bottom = false;
    } else {
        exit = state.last_exit != 0 ? state.last_exit : get_exit::down;
    }
    switch (exit) {
    case get_exit::up: --at; break;
    case get_exit::down:
    case get_exit::enter: ++at; break;
    case get_exit::top:
        at = 1;
        state.bump_top = true;
        exit = get_exit::down;
        break;
    case get_exit::bottom:
        at = count;
        state.bump_bottom = true;
        exit = get_exit::up;
        break;
    default: break;
    }
    // Moving off either end stays at the Get last left unless SET EXIT.
    if (at == 0) {
        if (!set_exit && !state.bump_bottom) {
            state.bump_top = true;
            at = state.last_pos;
            exit = get_exit::down;
        }
    } else if (at == count + 1) {
        if (!set_exit && exit != get_exit::enter && !state.bump_top) {
            state.bump_bottom = true;
            at = state.last_pos;
            exit = get_exit::up;
        } else {
            at = 0;
        }
    }
    state.last_exit = exit;
    if (at < 0 || at > count)
        return 0;
    if (at != 0)
        if (auto get = get_of(list[static_cast<size_t>(at - 1)]))
            get->set_exit_state(exit);
    return at;
}

// READMODAL(getList [, position]): the READ of the Gets in the list; .T.
// when a variable was changed.
Value readmodal(BuiltinContext& context, const Args& args)
{
    Terminal& terminal = context.host.terminal;
    if (!given(args, 1) || !args[0].is_array() || args[0].as_array().empty()) {
        terminal.set_pos(terminal.max_row() - 1, 0);
        return Value::logical(false);
    }
    const Array list = args[0].as_array();
    const ReadState saved = read_state();
    read_state() = ReadState{};
    const uint16_t saved_cursor = terminal.cursor_shape();
    terminal.set_cursor_shape(cursor_shape::normal);
    for (const Value& v : list)
        if (auto g = get_of(v))
            g->display();
    const int count = static_cast<int>(list.size());
    int at = 0;
    if (const std::optional<int> start = optional_int(args, 2); start && *start >= 1 && *start <= count) {
        at = *start;
        if (auto g = get_of(list[static_cast<size_t>(at - 1)]))
            g->set_exit_state(get_exit::noexit);
        read_state().last_pos = at;
    } else {
        at = settle(list, 0, false);
    }
    while (at != 0) {
        const Value& value = list[static_cast<size_t>(at - 1)];
        auto get = get_of(value);
        if (get) {
            read_state().active = value;
            read_state().read_var = read_var_of(*get);
            show_scoreboard(context);
            if (get->reader.is_block())
                get->reader.as_block()->eval({value});
            else
                standard_reader(context, value, *get);
        }
        if (read_state().kill)
            break;
        at = settle(list, at, setting_logical(context, set_number::exit, false));
    }
    clear_message(context);
    terminal.set_cursor_shape(saved_cursor);
    terminal.set_pos(terminal.max_row() - 1, 0);
    const bool updated = read_state().updated;
    read_state() = saved;
    read_state().updated = updated;
    return Value::logical(updated);
}

// The reader's functions as a program calls them --------------------------

std::shared_ptr<GetObject> get_arg(const Args& args, int n)
{
    auto get = given(args, n) ? get_of(args[static_cast<size_t>(n - 1)]) : nullptr;
    if (!get)
        throw HostError("argument error: a Get object expected");
    return get;
}

Value getreader(BuiltinContext& context, const Args& args)
{
    auto get = get_arg(args, 1);
    standard_reader(context, args[0], *get);
    return Value();
}

Value getapplykey(BuiltinContext& context, const Args& args)
{
    auto get = get_arg(args, 1);
    apply_key(context, *get, optional_int(args, 2).value_or(0));
    return Value();
}

Value getprevalidate(BuiltinContext& context, const Args& args)
{
    auto get = get_arg(args, 1);
    return Value::logical(pre_validate(context, args[0], *get));
}

Value getpostvalidate(BuiltinContext& context, const Args& args)
{
    auto get = get_arg(args, 1);
    return Value::logical(post_validate(context, args[0], *get));
}

Value getdosetkey(BuiltinContext& context, const Args& args)
{
    auto get = get_arg(args, 2);
    if (given(args, 1) && args[0].is_block())
        do_set_key(context, args[0], *get);
    return Value();
}

Value flag(bool& value, const Args& args)
{
    const bool old = value;
    if (given(args, 1) && args[0].is_logical())
        value = args[0].as_logical();
    return Value::logical(old);
}

// READEXIT([on]): SET EXIT.
Value readexit(BuiltinContext& context, const Args& args)
{
    const bool old = setting_logical(context, set_number::exit, false);
    if (given(args, 1) && args[0].is_logical())
        context.host.host.call("SET", {Value::integer(set_number::exit), args[0]});
    return Value::logical(old);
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

// READKEY(): the key that ended the last READ as the older READ numbered
// it (as the compiled library answers, where its guide prints other codes
// for the arrows and Ctrl-PgUp/PgDn), plus 256 when the READ changed a
// variable; 0 for a key that ends none.
Value readkey(BuiltinContext& context, const Args&)
{
    const Value last = context.host.host.call("LASTKEY", {});
    const int key = last.is_number() ? to_int(last.as_double()) : 0;
    static constexpr std::pair<int, int> codes[] = {{5, 4},   {24, 5},  {18, 6},  {3, 7},   {31, 34},
                                                    {30, 35}, {27, 12}, {23, 14}, {13, 15}};
    int code = key >= 32 ? 15 : 0;
    for (const auto& [pressed, number] : codes)
        if (key == pressed)
            code = number;
    if (code == 0)
        return Value::integer(0);
    return Value::integer(code + (read_state().updated ? 256 : 0));
}

Value readinsert(BuiltinContext& context, const Args& args)
{
    const Value old = context.host.host.call("SET", {Value::integer(set_number::insert)});
    if (given(args, 1) && args[0].is_logical())
        context.host.host.call("SET", {Value::integer(set_number::insert), args[0]});
    return old.is_logical() ? old : Value::logical(false);
}

// GETACTIVE([get]): the Get being read; with an argument, sets it.
Value getactive(BuiltinContext&, const Args& args)
{
    const Value old = read_state().active;
    if (!args.empty())
        read_state().active = args[0];
    return old;
}

// READVAR([name]): the name of the Get's variable being read, upper case.
Value readvar(BuiltinContext&, const Args& args)
{
    const std::string old = read_state().read_var;
    if (given(args, 1) && args[0].is_string())
        read_state().read_var = args[0].as_string();
    return Value::string(old);
}

// RANGECHECK(get, value, low, high): whether the Get's value lies between
// them; when not, the range shows on the scoreboard's row until the next
// key.
Value rangecheck(BuiltinContext& context, const Args& args)
{
    auto get = given(args, 1) ? get_of(args[0]) : nullptr;
    const Value v = get ? get->var_get() : (given(args, 2) ? args[1] : Value());
    const Value* low = arg(args, 3);
    const Value* high = arg(args, 4);
    if (get && !get->changed())
        return Value::logical(true);
    if (low == nullptr || high == nullptr || v.type() != low->type() || v.type() != high->type())
        return Value::logical(true);
    bool inside = true;
    if (v.is_number())
        inside = v.as_double() >= low->as_double() && v.as_double() <= high->as_double();
    else if (v.is_date())
        inside = v.as_date() >= low->as_date() && v.as_date() <= high->as_date();
    else if (v.is_string())
        inside = v.as_string() >= low->as_string() && v.as_string() <= high->as_string();
    if (inside)
        return Value::logical(true);
    auto shown = [&](const Value& x) {
        return context.host.host.call("LTRIM", {context.host.host.call("TRANSFORM", {x, Value::string("")})}).as_string();
    };
    std::string text = "Range: " + shown(*low) + " - " + shown(*high);
    const int max_col = context.host.terminal.max_col();
    if (static_cast<int>(text.size()) > max_col)
        text.resize(static_cast<size_t>(std::max(0, max_col)));
    scoreboard_message(context, text, std::min(score_col, max_col - static_cast<int>(text.size())));
    return Value::logical(false);
}

constexpr Builtin table[] = {
    {"GETNEW", getnew},
    {"__GET", get_command},
    {"READMODAL", readmodal},
    {"GETREADER", getreader},
    {"GETAPPLYKEY", getapplykey},
    {"GETPREVALIDATE", getprevalidate},
    {"GETPOSTVALIDATE", getpostvalidate},
    {"GETDOSETKEY", getdosetkey},
    {"READEXIT", readexit},
    {"READKILL", readkill},
    {"READUPDATED", readupdated},
    {"UPDATED", updated},
    {"READKEY", readkey},
    {"READINSERT", readinsert},
    {"GETACTIVE", getactive},
    {"READVAR", readvar},
    {"RANGECHECK", rangecheck},
};

}  // namespace

std::span<const Builtin> get_builtins()
{
    return table;
}

}  // namespace dosgfx
