// Browses of the current work area: TBROWSEDB, a TBrowse whose blocks move
// through the area's records (its controlling index, filter and SET
// DELETED, as DBSKIP moves), and DBEDIT, the full-screen browse of the area
// with its keys and its user function (dbedit.ch's modes and answers).
//
// The area's functions are called by name (DBSKIP, EOF, FIELDGET, ...), as
// a program calls them.
#include <functional>

#include "rtl/browse.h"
#include "rtl/wait_state.h"

namespace dosgfx {

namespace {

// A block the runtime makes itself.
struct HostBlock : CodeBlock {
    std::function<Value(const std::vector<Value>&)> body;
    explicit HostBlock(std::function<Value(const std::vector<Value>&)> b) : body(std::move(b)) {}
    Value eval(const std::vector<Value>& args) const override { return body(args); }
};

Value host_block(std::function<Value(const std::vector<Value>&)> body)
{
    return Value::block(std::make_shared<HostBlock>(std::move(body)));
}

// The area's functions, by name.
class Area {
public:
    explicit Area(BuiltinContext& context) : host_(context.host.host) {}
    Value call(const char* name, std::vector<Value> args = {}) { return host_.call(name, std::move(args)); }
    bool flag(const char* name) { return call(name).as_logical(); }
    int64_t number(const char* name) { return static_cast<int64_t>(call(name).as_double()); }
    void skip(int n) { call("DBSKIP", {Value::integer(n)}); }

    // The rows a browse moves: forward stops at the last record, back at
    // the first; the number moved.
    int skipper(int n)
    {
        int moved = 0;
        if (number("LASTREC") == 0)
            return 0;
        if (n == 0) {
            // On the end-of-file record, the last one is shown instead.
            if (flag("EOF")) {
                skip(-1);
                return -1;
            }
            skip(0);
        } else if (n > 0 && number("RECNO") != number("LASTREC") + 1) {
            while (moved < n) {
                skip(1);
                if (flag("EOF")) {
                    skip(-1);
                    break;
                }
                ++moved;
            }
        } else if (n < 0) {
            while (moved > n) {
                skip(-1);
                if (flag("BOF"))
                    break;
                --moved;
            }
        }
        return moved;
    }

    // No record to show: an empty table, or nothing a filter or SET
    // DELETED lets through.
    bool empty()
    {
        return number("LASTREC") == 0 || (flag("BOF") && (flag("EOF") || number("RECNO") == number("LASTREC") + 1));
    }

private:
    Host& host_;
};

Value browse_of_area(BuiltinContext& context, int top, int left, int bottom, int right)
{
    Value b = make_browse(context, top, left, bottom, right);
    auto area = std::make_shared<Area>(context);
    send_to(b, "_SKIPBLOCK", {host_block([area](const std::vector<Value>& a) {
                return Value::integer(area->skipper(!a.empty() && a[0].is_number() ? to_int(a[0].as_double()) : 0));
            })});
    send_to(b, "_GOTOPBLOCK", {host_block([area](const std::vector<Value>&) { return area->call("DBGOTOP"); })});
    send_to(b, "_GOBOTTOMBLOCK", {host_block([area](const std::vector<Value>&) { return area->call("DBGOBOTTOM"); })});
    return b;
}

Value tbrowsedb(BuiltinContext& context, const Args& args)
{
    Terminal& terminal = context.host.terminal;
    return browse_of_area(context, optional_int(args, 1).value_or(0), optional_int(args, 2).value_or(0),
                          optional_int(args, 3).value_or(terminal.max_row()),
                          optional_int(args, 4).value_or(terminal.max_col()));
}

// DBEDIT ------------------------------------------------------------------

namespace de {
inline constexpr int idle = 0, hit_top = 1, hit_bottom = 2, empty = 3, except = 4;  // modes
inline constexpr int abort = 0, go_on = 1, refresh = 2;                            // answers
}  // namespace de

// The n-th (from 1) string of an array argument, or the argument itself
// when it is one string for every column.
std::optional<std::string> per_column(const Args& args, int arg_n, size_t n, bool allow_empty = true)
{
    const Value* v = arg(args, arg_n);
    if (v == nullptr)
        return std::nullopt;
    if (v->is_array()) {
        const Array& a = v->as_array();
        if (n <= a.size() && a[n - 1].is_string() && (allow_empty || !a[n - 1].as_string().empty()))
            return a[n - 1].as_string();
        return std::nullopt;
    }
    if (v->is_string() && (allow_empty || !v->as_string().empty()))
        return v->as_string();
    return std::nullopt;
}

std::string upper(std::string s)
{
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return s;
}

std::string trimmed(const std::string& s)
{
    const size_t a = s.find_first_not_of(' ');
    if (a == std::string::npos)
        return {};
    return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

class DbEdit {
public:
    DbEdit(BuiltinContext& context, const Args& args) : context_(context), args_(args), area_(context) {}

    Value run()
    {
        Terminal& terminal = context_.host.terminal;
        if (!area_.call("USED").as_logical())
            return Value();
        browse_ = browse_of_area(context_, optional_int(args_, 1).value_or(0), optional_int(args_, 2).value_or(0),
                                 optional_int(args_, 3).value_or(terminal.max_row()),
                                 optional_int(args_, 4).value_or(terminal.max_col()));
        const Value* head_sep = arg(args_, 9);
        const Value* col_sep = arg(args_, 10);
        const Value* foot_sep = arg(args_, 11);
        // Double line under the headings, a single line between columns.
        send("_HEADSEP", {head_sep && head_sep->is_string() ? *head_sep : Value::string("\xCD\xD1\xCD")});
        send("_COLSEP", {col_sep && col_sep->is_string() ? *col_sep : Value::string(" \xB3 ")});
        send("_FOOTSEP", {foot_sep && foot_sep->is_string() ? *foot_sep : Value::string("")});
        send("_AUTOLITE", {Value::logical(false)});
        if (!add_columns())
            return Value();
        const Value cursor = context_.host.host.call("SETCURSOR", {Value::integer(0)});
        struct Restore {
            Host& host;
            Value cursor;
            ~Restore()
            {
                try {
                    host.call("SETCURSOR", {cursor});
                } catch (...) {
                }
            }
        } restore{context_.host.host, cursor};
        loop();
        return Value();
    }

private:
    BuiltinContext& context_;
    const Args& args_;
    Area area_;
    Value browse_;
    bool show_ = true;  // light the cell and wait for a key after the idle call

    Value send(std::string_view message, std::vector<Value> args = {}) { return send_to(browse_, message, args); }

    bool add_columns()
    {
        std::vector<std::string> texts;
        const Value* columns = arg(args_, 5);
        if (columns && columns->is_array()) {
            for (const Value& v : columns->as_array()) {
                if (!v.is_string() || trimmed(v.as_string()).empty())
                    break;
                texts.push_back(v.as_string());
            }
        } else {
            const int64_t n = area_.number("FCOUNT");
            for (int64_t i = 1; i <= n; ++i)
                texts.push_back(area_.call("FIELDNAME", {Value::integer(i)}).as_string());
        }
        if (texts.empty())
            return false;
        const Value structure = area_.call("DBSTRUCT");
        for (size_t n = 1; n <= texts.size(); ++n) {
            const std::string& text = texts[n - 1];
            std::string heading = text;
            if (const size_t arrow = text.find("->"); arrow != std::string::npos)
                heading = text.substr(0, arrow) + "->;" + text.substr(arrow + 2);
            if (auto h = per_column(args_, 8, n))
                heading = *h;
            Value column = make_column(Value::string(heading), block_for(text, structure));
            if (auto p = per_column(args_, 7, n, false))
                send_to(column, "_PICTURE", {Value::string(*p)});
            if (auto f = per_column(args_, 12, n))
                send_to(column, "_FOOTING", {Value::string(*f)});
            // Separators given as arrays are each column's own.
            for (auto [arg_n, message] : {std::pair{9, "_HEADSEP"}, {10, "_COLSEP"}, {11, "_FOOTSEP"}}) {
                const Value* v = arg(args_, arg_n);
                if (v && v->is_array() && n <= v->as_array().size() && v->as_array()[n - 1].is_string())
                    send_to(column, message, {v->as_array()[n - 1]});
            }
            send("ADDCOLUMN", {column});
        }
        return true;
    }

    // A field of the area by its position; a memo shows as "<Memo>"; any
    // other text is an expression, evaluated as a macro.
    Value block_for(const std::string& text, const Value& structure)
    {
        const std::string name = upper(trimmed(text));
        const int64_t pos = static_cast<int64_t>(area_.call("FIELDPOS", {Value::string(name)}).as_double());
        if (pos > 0) {
            if (structure.is_array() && static_cast<size_t>(pos) <= structure.as_array().size()) {
                const Value& row = structure.as_array()[static_cast<size_t>(pos - 1)];
                if (row.is_array() && row.as_array().size() > 1 && row.as_array()[1].is_string() &&
                    row.as_array()[1].as_string() == "M")
                    return host_block([](const std::vector<Value>&) { return Value::string("  <Memo>  "); });
            }
            Host& host = context_.host.host;
            return host_block([&host, pos](const std::vector<Value>&) { return host.call("FIELDGET", {Value::integer(pos)}); });
        }
        Host& host = context_.host.host;
        const Value expression = Value::string(text);
        return host_block([&host, expression](const std::vector<Value>&) { return host.call("__MACROEVAL", {expression}); });
    }

    // Calls the user function for `key` (0 when idle); .F. when it asks to
    // end the browse.
    bool call_user(int key)
    {
        const int mode = key != 0                                  ? de::except
                         : area_.empty()                           ? de::empty
                         : send("HITBOTTOM").as_logical()          ? de::hit_bottom
                         : send("HITTOP").as_logical()             ? de::hit_top
                                                                   : de::idle;
        send("FORCESTABLE");
        int64_t before = area_.number("RECNO");
        const Value* user = arg(args_, 6);
        const std::vector<Value> user_args{Value::integer(mode), send("COLPOS")};
        int action;
        if (user && user->is_block()) {
            const Value r = user->as_block()->eval(user_args);
            action = r.is_number() ? to_int(r.as_double()) : de::go_on;
        } else if (user && user->is_string() && !trimmed(user->as_string()).empty()) {
            const Value r = context_.host.host.call(trimmed(user->as_string()), user_args);
            action = r.is_number() ? to_int(r.as_double()) : de::go_on;
        } else {
            action = key == key_code::enter || key == key_code::escape ? de::abort : de::go_on;
        }
        if (area_.flag("EOF") && !area_.empty())
            area_.skip(-1);
        if (action == de::refresh || before != area_.number("RECNO")) {
            if (action == de::abort)
                return false;
            if (!visible())
                area_.skip(1);
            if (area_.flag("EOF"))
                area_.call("DBGOBOTTOM");
            before = area_.number("RECNO");
            send("REFRESHALL");
            send("FORCESTABLE");
            // Back to the row of the record the user function left.
            for (int guard = send("ROWCOUNT").as_double() > 0 ? to_int(send("ROWCOUNT").as_double()) : 0;
                 guard > 0 && before != area_.number("RECNO"); --guard) {
                send("UP");
                send("FORCESTABLE");
            }
            show_ = false;
        } else {
            send("REFRESHCURRENT");
        }
        return action != de::abort;
    }

    // The record is one SET DELETED and the filter let through.
    bool visible()
    {
        if (area_.flag("EOF"))
            return true;
        const Value deleted = context_.host.host.call("SET", {Value::integer(set_number::deleted)});
        if (deleted.is_logical() && deleted.as_logical() && area_.flag("DELETED"))
            return false;
        const Value filter = area_.call("DBFILTER");
        if (filter.is_string() && !trimmed(filter.as_string()).empty()) {
            const Value v = context_.host.host.call("__MACROEVAL", {filter});
            return !v.is_logical() || v.as_logical();
        }
        return true;
    }

    bool navigate(int key)
    {
        static constexpr std::pair<int, std::string_view> keys[] = {
            {key_code::down, "DOWN"},           {key_code::up, "UP"},
            {key_code::page_down, "PAGEDOWN"},  {key_code::page_up, "PAGEUP"},
            {key_code::ctrl_page_up, "GOTOP"},  {key_code::ctrl_page_down, "GOBOTTOM"},
            {key_code::right, "RIGHT"},         {key_code::left, "LEFT"},
            {key_code::home, "HOME"},           {key_code::end, "END"},
            {key_code::ctrl_left, "PANLEFT"},   {key_code::ctrl_right, "PANRIGHT"},
            {key_code::ctrl_home, "PANHOME"},   {key_code::ctrl_end, "PANEND"},
        };
        for (const auto& [code, message] : keys) {
            if (code == key) {
                send(message);
                return true;
            }
        }
        return false;
    }

    void loop()
    {
        bool idle_call = true;
        for (bool going = true; going;) {
            int key = 0;
            // Draw a row at a time while no key is waiting.
            for (;;) {
                key = context_.host.keywait.inkey(std::nullopt);
                if (send("STABILIZE").as_logical() || key != 0)
                    break;
            }
            if (key == 0) {
                if (idle_call) {
                    going = call_user(0);
                    send("FORCESTABLE");
                }
                if (going && show_) {
                    send("HILITE");
                    key = context_.host.keywait.inkey(0.0);
                    send("DEHILITE");
                } else {
                    show_ = true;
                }
            }
            idle_call = true;
            // A key with a SETKEY block runs it; the browse is stabilised
            // and the user function called idle again after it.
            if (key != 0 && run_key_block(context_, key))
                continue;
            if (key != 0 && going && !navigate(key)) {
                going = call_user(key);
                idle_call = false;
            }
        }
    }
};

Value dbedit(BuiltinContext& context, const Args& args)
{
    return DbEdit(context, args).run();
}

constexpr Builtin table[] = {
    {"DBEDIT", dbedit},
    {"TBROWSEDB", tbrowsedb},
};

}  // namespace

std::span<const Builtin> dbedit_builtins()
{
    return table;
}

}  // namespace dosgfx
