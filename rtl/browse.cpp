// TBrowse and TBColumn: a browse of rows its blocks move over (skipBlock,
// goTopBlock, goBottomBlock: an array's index, or a table's records), in a
// window of the screen with a heading row, and columns whose blocks give
// each row's values. TBROWSENEW, TBCOLUMNNEW. stabilize() draws the whole
// window at once and answers .T.
#include <algorithm>

#include "host/ascii.h"
#include "host/color.h"
#include "rtl/wait_state.h"

namespace dosgfx {

namespace {

class ColumnObject : public ObjectBody {
public:
    std::string_view class_name() const override { return "TBCOLUMN"; }
    Value heading, block, footing, picture, cargo, col_sep, head_sep, color_block, def_color;
    int width = 0;  // 0: from the heading and the first value

    Value send(const Value&, std::string_view message, const std::vector<Value>& args) override
    {
        const bool assigning = message.starts_with("_");
        const std::string_view what = assigning ? message.substr(1) : message;
        const Value arg0 = args.empty() ? Value() : args[0];
        struct Field {
            std::string_view name;
            Value* value;
        };
        const Field fields[] = {{"HEADING", &heading},   {"BLOCK", &block},         {"FOOTING", &footing},
                                {"PICTURE", &picture},   {"CARGO", &cargo},         {"COLSEP", &col_sep},
                                {"HEADSEP", &head_sep},  {"COLORBLOCK", &color_block}, {"DEFCOLOR", &def_color}};
        for (const Field& f : fields) {
            if (what == f.name) {
                if (assigning)
                    *f.value = arg0;
                return *f.value;
            }
        }
        if (what == "WIDTH") {
            if (assigning && arg0.is_number())
                width = to_int(arg0.as_double());
            return width > 0 ? Value::integer(width) : Value();
        }
        throw HostError(std::string(assigning ? "no exported variable: " : "no exported method: ") + std::string(what));
    }
};

std::shared_ptr<ColumnObject> column_of(const Value& v)
{
    return v.is_object() ? std::dynamic_pointer_cast<ColumnObject>(v.as_object()) : nullptr;
}

class BrowseObject : public ObjectBody {
public:
    std::string_view class_name() const override { return "TBROWSE"; }
    BuiltinContext* context = nullptr;
    int top = 0, left = 0, bottom = 0, right = 0;
    Value skip_block, go_top_block, go_bottom_block, cargo, color_spec, head_sep, col_sep;
    std::vector<Value> columns;
    int row_pos = 1, col_pos = 1;
    bool hit_top = false, hit_bottom = false, auto_lite = true;

    int rows() const
    {
        const bool heading = std::any_of(columns.begin(), columns.end(), [](const Value& c) {
            auto col = column_of(c);
            return col && col->heading.is_string() && !col->heading.as_string().empty();
        });
        return std::max(1, bottom - top + 1 - (heading ? 1 : 0) - (heading && !separator(head_sep).empty() ? 1 : 0));
    }
    static std::string separator(const Value& v) { return v.is_string() ? v.as_string() : std::string(); }

    int skip(int n)
    {
        if (!skip_block.is_block())
            return 0;
        const Value r = skip_block.as_block()->eval({Value::integer(n)});
        return r.is_number() ? to_int(r.as_double()) : 0;
    }

    std::string cell_text(const ColumnObject& c) const
    {
        const Value v = c.block.is_block() ? c.block.as_block()->eval({}) : Value();
        if (c.picture.is_string() && !c.picture.as_string().empty())
            return context->host.host.call("TRANSFORM", {v, c.picture}).as_string();
        if (v.is_string())
            return v.as_string();
        if (v.is_logical())
            return v.as_logical() ? "T" : "F";
        if (v.is_nil())
            return "";
        return context->host.host.call("TRANSFORM", {v, Value::string("")}).as_string();
    }

    int width_of(const ColumnObject& c) const
    {
        if (c.width > 0)
            return c.width;
        const int heading = c.heading.is_string() ? static_cast<int>(c.heading.as_string().size()) : 0;
        return std::max(heading, static_cast<int>(cell_text(c).size()));
    }

    uint8_t slot(size_t n) const
    {
        if (color_spec.is_string() && !color_spec.as_string().empty()) {
            size_t index = 0;
            std::optional<uint8_t> pair;
            for (size_t i = 0; i <= n; ++i)
                pair = parse_color_pair(color_spec.as_string(), &index);
            if (pair)
                return *pair;
        }
        return color_slot_attribute(*context, n);
    }

    void stabilize()
    {
        const int count = rows();
        const std::string sep = separator(col_sep).empty() ? " " : separator(col_sep);
        std::vector<std::shared_ptr<ColumnObject>> cols;
        std::vector<int> widths;
        for (const Value& v : columns)
            if (auto c = column_of(v)) {
                cols.push_back(c);
                widths.push_back(width_of(*c));
            }
        const uint8_t normal = slot(0), lit = slot(1);
        const auto blank = std::string(static_cast<size_t>(right - left + 1), ' ');
        int row = top;
        const bool heading = rows() != bottom - top + 1;
        if (heading) {
            std::string line;
            for (size_t i = 0; i < cols.size(); ++i) {
                std::string h = cols[i]->heading.is_string() ? cols[i]->heading.as_string() : std::string();
                h.resize(static_cast<size_t>(widths[i]), ' ');
                line += (i ? sep : std::string()) + h;
            }
            line.resize(blank.size(), ' ');
            put_text(*context, row++, left, line, normal);
            if (!separator(head_sep).empty()) {
                std::string under;
                while (under.size() < blank.size())
                    under += separator(head_sep);
                under.resize(blank.size());
                put_text(*context, row++, left, under, normal);
            }
        }
        // From the current row up to the window's first, then down it.
        const int back = skip(-(row_pos - 1));
        row_pos = 1 - back;
        bool more = true;
        int moved = 0;
        for (int r = 1; r <= count; ++r) {
            std::string line;
            if (more) {
                for (size_t i = 0; i < cols.size(); ++i) {
                    std::string t = cell_text(*cols[i]);
                    t.resize(static_cast<size_t>(widths[i]), ' ');
                    line += (i ? sep : std::string()) + t;
                }
            }
            line.resize(blank.size(), ' ');
            put_text(*context, row + r - 1, left, line, normal);
            if (more && r == row_pos && auto_lite && col_pos >= 1 && static_cast<size_t>(col_pos) <= cols.size()) {
                int at = left;
                for (int i = 0; i < col_pos - 1; ++i)
                    at += widths[static_cast<size_t>(i)] + static_cast<int>(sep.size());
                std::string t = line.substr(static_cast<size_t>(at - left), static_cast<size_t>(widths[static_cast<size_t>(col_pos - 1)]));
                put_text(*context, row + r - 1, at, t, lit);
                context->host.terminal.set_pos(row + r - 1, at);
            }
            if (r < count && more) {
                if (skip(1) == 1)
                    ++moved;
                else
                    more = false;
            }
        }
        skip(-(moved - (row_pos - 1)));
    }

    void move(int n)
    {
        const int got = skip(n);
        hit_top = n < 0 && got == 0;
        hit_bottom = n > 0 && got == 0;
        row_pos = std::clamp(row_pos + got, 1, rows());
    }

    Value send(const Value& me, std::string_view message, const std::vector<Value>& args) override
    {
        const bool assigning = message.starts_with("_");
        const std::string_view what = assigning ? message.substr(1) : message;
        const Value arg0 = args.empty() ? Value() : args[0];
        struct Field {
            std::string_view name;
            Value* value;
        };
        const Field fields[] = {{"SKIPBLOCK", &skip_block}, {"GOTOPBLOCK", &go_top_block},
                                {"GOBOTTOMBLOCK", &go_bottom_block}, {"CARGO", &cargo},
                                {"COLORSPEC", &color_spec}, {"HEADSEP", &head_sep}, {"COLSEP", &col_sep}};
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
        if (what == "NTOP") return number(top);
        if (what == "NLEFT") return number(left);
        if (what == "NBOTTOM") return number(bottom);
        if (what == "NRIGHT") return number(right);
        if (what == "ROWPOS") return number(row_pos);
        if (what == "COLPOS") return number(col_pos);
        if (what == "AUTOLITE") {
            if (assigning && arg0.is_logical())
                auto_lite = arg0.as_logical();
            return Value::logical(auto_lite);
        }
        if (assigning)
            throw HostError("no exported variable: " + std::string(what));
        if (what == "HITTOP") return Value::logical(hit_top);
        if (what == "HITBOTTOM") return Value::logical(hit_bottom);
        if (what == "ROWCOUNT") return Value::integer(rows());
        if (what == "COLCOUNT") return Value::integer(static_cast<int64_t>(columns.size()));
        if (what == "STABLE") return Value::logical(true);
        if (what == "ADDCOLUMN") {
            columns.push_back(arg0);
            return me;
        }
        if (what == "GETCOLUMN") {
            const int n = arg0.is_number() ? to_int(arg0.as_double()) : 0;
            return n >= 1 && static_cast<size_t>(n) <= columns.size() ? columns[static_cast<size_t>(n - 1)] : Value();
        }
        if (what == "DOWN") { move(1); return me; }
        if (what == "UP") { move(-1); return me; }
        if (what == "PAGEDOWN") { move(rows()); return me; }
        if (what == "PAGEUP") { move(-rows()); return me; }
        if (what == "GOTOP" || what == "GOBOTTOM") {
            const Value& block = what == "GOTOP" ? go_top_block : go_bottom_block;
            if (block.is_block())
                block.as_block()->eval({});
            row_pos = what == "GOTOP" ? 1 : rows();
            hit_top = hit_bottom = false;
            return me;
        }
        if (what == "LEFT") { col_pos = std::max(1, col_pos - 1); return me; }
        if (what == "RIGHT") { col_pos = std::min<int>(std::max<int>(1, static_cast<int>(columns.size())), col_pos + 1); return me; }
        if (what == "HOME" || what == "PANHOME") { col_pos = 1; return me; }
        if (what == "END" || what == "PANEND") { col_pos = std::max<int>(1, static_cast<int>(columns.size())); return me; }
        if (what == "STABILIZE" || what == "FORCESTABLE") {
            stabilize();
            return what == "STABILIZE" ? Value::logical(true) : me;
        }
        if (what == "REFRESHALL" || what == "REFRESHCURRENT" || what == "INVALIDATE" || what == "CONFIGURE" ||
            what == "HILITE" || what == "DEHILITE")
            return me;
        throw HostError("no exported method: " + std::string(what));
    }
};

Value tbcolumnnew(BuiltinContext&, const Args& args)
{
    auto c = std::make_shared<ColumnObject>();
    c->heading = given(args, 1) ? args[0] : Value::string("");
    c->block = given(args, 2) ? args[1] : Value();
    return Value::object(c);
}

Value tbrowsenew(BuiltinContext& context, const Args& args)
{
    auto b = std::make_shared<BrowseObject>();
    b->context = &context;
    Terminal& terminal = context.host.terminal;
    b->top = optional_int(args, 1).value_or(0);
    b->left = optional_int(args, 2).value_or(0);
    b->bottom = optional_int(args, 3).value_or(terminal.max_row());
    b->right = optional_int(args, 4).value_or(terminal.max_col());
    return Value::object(b);
}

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
