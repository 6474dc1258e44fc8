#include "db/functions.h"

#include <unistd.h>

#include <algorithm>
#include <optional>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <memory>
#include <string>
#include <vector>

#include "db/area.h"
#include "db/errors.h"
#include "host/ascii.h"
#include "host/date.h"
#include "host/host.h"

namespace dosgfx::db {

namespace {

using Args = std::vector<Value>;

const Value& arg(const Args& a, size_t n)
{
    static const Value nil;
    return n >= 1 && n <= a.size() ? a[n - 1] : nil;
}

std::string upper(std::string_view s)
{
    std::string out;
    for (char c : s)
        out += static_cast<char>(ascii_upper(static_cast<unsigned char>(c)));
    return out;
}

std::string trimmed(std::string s)
{
    size_t b = s.find_first_not_of(' ');
    size_t e = s.find_last_not_of(' ');
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

[[noreturn]] void argument(const std::string& what)
{
    fail(gen::arg, sub::argument, "argument error: " + what);
}

bool truth(const Value& v)
{
    return v.is_logical() && v.as_logical();
}

// A record number argument; 0 for none, one below 1 or not a number.
uint32_t record_argument(const Value& v)
{
    if (!v.is_number() || !(v.as_double() >= 1) || v.as_double() > 4294967295.0)
        return 0;
    return static_cast<uint32_t>(v.as_double());
}

// An index file's name without folder and extension, as given.
std::string bag_name(const std::string& file)
{
    size_t slash = file.find_last_of("\\/:");
    std::string base = slash == std::string::npos ? file : file.substr(slash + 1);
    size_t dot = base.rfind('.');
    return dot == std::string::npos ? base : base.substr(0, dot);
}

// An order's name: its file's, in capitals; "" for none.
std::string order_name(Area& x, int n)
{
    if (n < 1 || n > static_cast<int>(x.orders().size()))
        return std::string();
    return upper(bag_name(x.orders()[static_cast<size_t>(n) - 1].ntx->name()));
}

// An order named by number (0 or none: the controlling one) or by name
// (any case); 0 when there is no such order.
int order_number(Area& x, const Value& v)
{
    int count = static_cast<int>(x.orders().size());
    if (v.is_string()) {
        std::string name = upper(bag_name(trimmed(v.as_string())));
        for (int n = 1; n <= count; ++n)
            if (order_name(x, n) == name)
                return n;
        return 0;
    }
    if (!v.is_nil() && !v.is_number())
        argument("an order number or name");
    if (v.is_nil() || v.as_double() == 0)
        return x.order();
    double n = v.as_double();
    return n >= 1 && n <= count ? static_cast<int>(n) : 0;
}

// The settings SET() numbers that the work areas keep.
constexpr int set_exclusive = 8;
constexpr int set_softseek = 9;
constexpr int set_deleted = 11;

class Functions {
public:
    explicit Functions(Host& host) : db(host) {}
    Database db;

    Area& current()
    {
        Area* a = db.current();
        if (a == nullptr)
            fail_no_table();
        return *a;
    }

    int area_of(const Value& v)
    {
        if (v.is_number())
            return static_cast<int>(v.as_double());
        if (v.is_string()) {
            std::string s = trimmed(v.as_string());
            if (!s.empty() && std::isdigit(static_cast<unsigned char>(s[0])))
                return std::atoi(s.c_str());
            int n = db.find_alias(s);
            if (n == 0)
                fail_no_alias(upper(s));
            return n;
        }
        return db.selected();
    }

    // Walks a scope: FOR, WHILE, NEXT, RECORD, REST as the commands give
    // them; `body` runs on each record that passes.
    template <typename Body>
    void scope(Area& a, const Value& for_b, const Value& while_b, const Value& next, const Value& record, const Value& rest, Body body)
    {
        if (record.is_number()) {
            a.go_to(static_cast<uint32_t>(std::max(0.0, record.as_double())));
            if (!a.eof() && (for_b.is_nil() || truth(a.eval_here(for_b))))
                body();
            return;
        }
        if (next.is_nil() && while_b.is_nil() && !truth(rest))
            a.go_top();
        int64_t limit = next.is_number() ? static_cast<int64_t>(next.as_double()) : -1;
        for (int64_t done = 0; !a.eof() && (limit < 0 || done < limit); ++done) {
            if (!while_b.is_nil() && !truth(a.eval_here(while_b)))
                break;
            if (for_b.is_nil() || truth(a.eval_here(for_b)))
                body();
            // NEXT n ends on the scope's last record (REPLACE ... NEXT 1
            // stays where it is).
            if (limit >= 0 && done + 1 == limit)
                break;
            a.skip(1);
        }
    }

    Value structure(Area& a)
    {
        Array rows;
        for (const Field& f : a.table().fields())
            rows.push_back(Value::array({Value::string(f.name), Value::string(std::string(1, f.type)), Value::integer(f.length),
                                         Value::integer(f.decimals)}));
        return Value::array(std::move(rows));
    }

    static std::vector<Field> fields_of(const Value& v)
    {
        if (!v.is_array())
            argument("a structure array");
        std::vector<Field> out;
        for (const Value& row : v.as_array()) {
            if (!row.is_array() || row.as_array().size() < 4)
                argument("a structure row of 4 elements");
            const Array& r = row.as_array();
            if (!r[0].is_string() || !r[1].is_string() || !r[2].is_number() || !r[3].is_number())
                argument("a structure row {name, type, length, decimals}");
            Field f;
            f.name = trim_name(r[0].as_string());
            f.type = r[1].as_string().empty() ? 'C' : r[1].as_string()[0];
            f.length = static_cast<int>(r[2].as_double());
            f.decimals = static_cast<int>(r[3].as_double());
            out.push_back(f);
        }
        return out;
    }

    static std::string trim_name(const std::string& s) { return upper(trimmed(s)); }

    // The fields to copy: all, or the named ones that the source has.
    static std::vector<int> chosen_fields(Area& a, const Value& names)
    {
        std::vector<int> out;
        if (names.is_array() && !names.as_array().empty()) {
            for (const Value& n : names.as_array()) {
                if (!n.is_string())
                    continue;
                std::string name = trim_name(n.as_string());
                size_t arrow = name.find("->");
                if (arrow != std::string::npos)
                    name = name.substr(arrow + 2);
                int f = a.table().field_index(name);
                if (f >= 0)
                    out.push_back(f);
            }
        } else {
            for (size_t i = 0; i < a.table().fields().size(); ++i)
                out.push_back(static_cast<int>(i));
        }
        return out;
    }

    // COPY TO file (a table).
    void copy_to(const Args& a)
    {
        Area& src = current();
        std::string file = arg(a, 1).is_string() ? arg(a, 1).as_string() : (argument("a file name"), std::string());
        std::vector<int> chosen = chosen_fields(src, arg(a, 2));
        std::vector<Field> fields;
        for (int f : chosen)
            fields.push_back(src.table().fields()[static_cast<size_t>(f)]);
        Table::create(db.drive(), file, fields);
        std::unique_ptr<Table> out = Table::open(db.drive(), file, OpenMode{});
        std::vector<uint8_t> record(out->record_size());
        scope(src, arg(a, 3), arg(a, 4), arg(a, 5), arg(a, 6), arg(a, 7), [&] {
            out->blank(record.data());
            for (size_t i = 0; i < chosen.size(); ++i)
                out->put(record.data(), out->fields()[i], src.get(chosen[i]));
            record[0] = src.deleted() ? '*' : ' ';
            out->append(record.data());
        });
    }

    // APPEND FROM file (a table).
    void append_from(const Args& a)
    {
        Area& dst = current();
        std::string file = arg(a, 1).is_string() ? arg(a, 1).as_string() : (argument("a file name"), std::string());
        int here = db.selected();
        int temp = db.first_free();
        if (temp == 0)
            fail(gen::limit, sub::limit, "no free work area");
        Area& src = db.use(temp, file, "__APPFROM", OpenMode{true, true});
        std::vector<std::pair<int, int>> map;  // source field -> destination field
        std::vector<int> wanted = chosen_fields(dst, arg(a, 2));
        for (int d : wanted) {
            int s = src.table().field_index(dst.table().fields()[static_cast<size_t>(d)].name);
            if (s >= 0)
                map.emplace_back(s, d);
        }
        try {
            db.select(temp);
            scope(src, arg(a, 3), arg(a, 4), arg(a, 5), arg(a, 6), arg(a, 7), [&] {
                bool del = src.deleted();
                std::vector<Value> values;
                for (auto [s, d] : map)
                    values.push_back(src.get(s));
                dst.append();
                for (size_t i = 0; i < map.size(); ++i)
                    put_converted(dst, map[i].second, values[i]);
                if (del)
                    dst.set_deleted(true);
                dst.flush();
            });
        } catch (...) {
            db.close(temp);
            db.select(here);
            throw;
        }
        db.close(temp);
        db.select(here);
    }

    // A value into a field of another type or width, as APPEND FROM does.
    static void put_converted(Area& a, int field, const Value& v)
    {
        const Field& f = a.table().fields()[static_cast<size_t>(field)];
        if (f.type == 'N' && v.is_number()) {
            double limit = std::pow(10.0, f.length - (f.decimals > 0 ? f.decimals + 1 : 0));
            if (std::fabs(v.as_double()) >= limit)
                return;  // too wide for the field: left blank
        }
        try {
            a.put(field, v);
        } catch (const DbError& e) {
            if (e.gen_code != gen::data_type && e.gen_code != gen::data_width)
                throw;
        }
    }

    static int compare_values(const Value& a, const Value& b, bool fold)
    {
        if (a.is_string() && b.is_string()) {
            std::string x = fold ? upper(a.as_string()) : a.as_string();
            std::string y = fold ? upper(b.as_string()) : b.as_string();
            return x < y ? -1 : x > y ? 1 : 0;
        }
        if (a.is_number() && b.is_number())
            return a.as_double() < b.as_double() ? -1 : a.as_double() > b.as_double() ? 1 : 0;
        if (a.is_date() && b.is_date())
            return a.as_date() < b.as_date() ? -1 : a.as_date() > b.as_date() ? 1 : 0;
        if (a.is_logical() && b.is_logical())
            return static_cast<int>(a.as_logical()) - static_cast<int>(b.as_logical());
        return 0;
    }

    // Writes rows of values as a new table of the source's structure (the
    // fields `keep` of it).
    void write_table(const std::string& file, Area& src, const std::vector<int>& keep, const std::vector<std::vector<Value>>& rows)
    {
        std::vector<Field> fields;
        for (int f : keep)
            fields.push_back(src.table().fields()[static_cast<size_t>(f)]);
        Table::create(db.drive(), file, fields);
        std::unique_ptr<Table> out = Table::open(db.drive(), file, OpenMode{});
        std::vector<uint8_t> record(out->record_size());
        for (const auto& row : rows) {
            out->blank(record.data());
            for (size_t i = 0; i < row.size(); ++i)
                out->put(record.data(), out->fields()[i], row[i]);
            out->append(record.data());
        }
    }

    // SORT TO file ON fields (each NAME, NAME/D descending, /C without case).
    void sort(const Args& a)
    {
        Area& src = current();
        if (!arg(a, 1).is_string())
            argument("a file name");
        struct Key {
            int field;
            bool descending;
            bool fold;
        };
        std::vector<Key> keys;
        if (arg(a, 2).is_array())
            for (const Value& v : arg(a, 2).as_array()) {
                if (!v.is_string())
                    continue;
                // "FIELD/D/C": a field, then how it sorts.
                std::string key = upper(trimmed(v.as_string()));
                std::string name = key.substr(0, key.find('/'));
                std::string flags = key.find('/') == std::string::npos ? std::string() : key.substr(key.find('/'));
                int f = src.table().field_index(trimmed(name));
                if (f < 0)
                    fail(gen::arg, sub::argument, "SORT: no field " + name);
                keys.push_back({f, flags.find('D') != std::string::npos, flags.find('C') != std::string::npos});
            }
        std::vector<int> all = chosen_fields(src, Value());
        std::vector<std::vector<Value>> rows;
        scope(src, arg(a, 3), arg(a, 4), arg(a, 5), arg(a, 6), arg(a, 7), [&] {
            std::vector<Value> row;
            for (int f : all)
                row.push_back(src.get(f));
            rows.push_back(std::move(row));
        });
        std::stable_sort(rows.begin(), rows.end(), [&](const std::vector<Value>& x, const std::vector<Value>& y) {
            for (const Key& k : keys) {
                int c = compare_values(x[static_cast<size_t>(k.field)], y[static_cast<size_t>(k.field)], k.fold);
                if (c != 0)
                    return k.descending ? c > 0 : c < 0;
            }
            return false;
        });
        write_table(arg(a, 1).as_string(), src, all, rows);
    }

    // TOTAL TO file ON key FIELDS numeric fields: one record a run of equal
    // keys, the named fields added up (memo fields left out).
    void total(const Args& a)
    {
        Area& src = current();
        if (!arg(a, 1).is_string() || !arg(a, 2).is_block())
            argument("a file name and a key");
        std::vector<int> keep;
        for (size_t i = 0; i < src.table().fields().size(); ++i)
            if (src.table().fields()[i].type != 'M')
                keep.push_back(static_cast<int>(i));
        std::vector<size_t> summed;  // positions in keep
        if (arg(a, 3).is_array())
            for (const Value& v : arg(a, 3).as_array())
                if (v.is_string())
                    for (size_t i = 0; i < keep.size(); ++i)
                        if (src.table().fields()[static_cast<size_t>(keep[i])].name == upper(trimmed(v.as_string())) &&
                            src.table().fields()[static_cast<size_t>(keep[i])].type == 'N')
                            summed.push_back(i);
        std::vector<std::vector<Value>> rows;
        Value last_key;
        bool have = false;
        scope(src, arg(a, 4), arg(a, 5), arg(a, 6), arg(a, 7), arg(a, 8), [&] {
            Value key = src.eval_here(arg(a, 2));
            if (!have || !(key == last_key)) {
                std::vector<Value> row;
                for (int f : keep)
                    row.push_back(src.get(f));
                rows.push_back(std::move(row));
                last_key = key;
                have = true;
                return;
            }
            for (size_t i : summed) {
                Value& sum = rows.back()[i];
                Number n = sum.as_number();
                n.value += src.get(keep[i]).as_double();
                sum = Value::number(n);
            }
        });
        write_table(arg(a, 1).as_string(), src, keep, rows);
    }

    // UPDATE FROM alias ON key [RANDOM] REPLACE ...: each record of the
    // other area finds its record here by the key (in order, or by SEEK when
    // RANDOM) and the replacements run on it.
    void update(const Args& a)
    {
        Area& dst = current();
        int from = area_of(arg(a, 1));
        Area* src = db.area(from);
        if (src == nullptr)
            fail_no_alias(arg(a, 1).is_string() ? upper(trimmed(arg(a, 1).as_string())) : std::string());
        if (!arg(a, 2).is_block() || !arg(a, 4).is_block())
            argument("a key and the replacements");
        bool random = truth(arg(a, 3));
        if (!random)
            dst.go_top();
        src->go_top();
        while (!src->eof()) {
            Value key = src->eval_here(arg(a, 2));
            if (random) {
                dst.seek(key, false);
            } else {
                while (!dst.eof() && compare_values(dst.eval_here(arg(a, 2)), key, false) < 0)
                    dst.skip(1);
            }
            if (!dst.eof() && compare_values(dst.eval_here(arg(a, 2)), key, false) == 0)
                dst.eval_here(arg(a, 4));
            src->skip(1);
        }
        dst.flush();
    }

    // COPY TO / APPEND FROM with SDF or DELIMITED text.
    std::string text_of(const Field& f, const Value& v, bool delimited, const std::string& delimiter)
    {
        switch (f.type) {
        case 'C':
        case 'M': {
            std::string s = v.is_string() ? v.as_string() : std::string();
            if (f.type == 'M' && !delimited)
                return std::string();
            if (delimited) {
                size_t e = s.find_last_not_of(' ');
                s = e == std::string::npos ? std::string() : s.substr(0, e + 1);
                return delimiter == "BLANK" ? s : delimiter + s + delimiter;
            }
            return s;
        }
        case 'N': {
            std::vector<uint8_t> rec(f.offset + static_cast<size_t>(f.length) + 1, ' ');
            Table* t = nullptr;
            (void)t;
            char buffer[64];
            std::snprintf(buffer, sizeof buffer, "%*.*f", f.length, f.decimals, v.as_double());
            std::string s = buffer;
            return delimited ? trimmed(s) : s;
        }
        case 'D': {
            std::string s = v.as_date() > 0 ? [&] {
                CivilDate c = civil_date(v.as_date());
                char b[16];
                std::snprintf(b, sizeof b, "%04d%02d%02d", c.year, c.month, c.day);
                return std::string(b, 8);
            }() : std::string(8, ' ');
            return s;
        }
        case 'L':
            return v.as_logical() ? "T" : "F";
        }
        return {};
    }

    void export_text(const Args& a, bool delimited)
    {
        // (file, fields, for, while, next, rec, rest[, delimiter])
        Area& src = current();
        std::string file = arg(a, 1).is_string() ? arg(a, 1).as_string() : (argument("a file name"), std::string());
        file = with_extension(file, ".TXT");
        std::string delimiter = arg(a, 8).is_string() ? arg(a, 8).as_string() : "\"";
        if (upper(delimiter) == "BLANK")
            delimiter = "BLANK";
        std::vector<int> chosen = chosen_fields(src, arg(a, 2));
        std::string text;
        scope(src, arg(a, 3), arg(a, 4), arg(a, 5), arg(a, 6), arg(a, 7), [&] {
            for (size_t i = 0; i < chosen.size(); ++i) {
                const Field& f = src.table().fields()[static_cast<size_t>(chosen[i])];
                if (delimited && i > 0)
                    text += delimiter == "BLANK" ? " " : ",";
                text += text_of(f, src.get(chosen[i]), delimited, delimiter);
            }
            text += "\r\n";
        });
        text += '\x1A';
        if (!db.drive().write_file(file, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size())))
            fail(gen::create, sub::create, "Create error: " + file);
    }

    void import_text(const Args& a, bool delimited)
    {
        Area& dst = current();
        std::string file = arg(a, 1).is_string() ? arg(a, 1).as_string() : (argument("a file name"), std::string());
        file = with_extension(file, ".TXT");
        std::string delimiter = arg(a, 8).is_string() ? arg(a, 8).as_string() : "\"";
        int fd = db.drive().open_descriptor(file, false, false);
        if (fd < 0)
            fail(gen::open, sub::open, "Open error: " + file);
        std::string text;
        char buffer[65536];
        ssize_t n;
        while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
            text.append(buffer, static_cast<size_t>(n));
        ::close(fd);
        std::vector<int> chosen = chosen_fields(dst, arg(a, 2));
        size_t at = 0;
        while (at < text.size() && text[at] != '\x1A') {
            size_t end = text.find('\n', at);
            if (end == std::string::npos)
                end = text.size();
            std::string line = text.substr(at, end - at);
            at = end + 1;
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            size_t cut = line.find('\x1A');
            if (cut != std::string::npos)
                line.resize(cut);
            dst.append();
            size_t pos = 0;
            for (int fi : chosen) {
                const Field& f = dst.table().fields()[static_cast<size_t>(fi)];
                std::string piece;
                if (delimited) {
                    if (pos < line.size() && delimiter != "BLANK" && line.compare(pos, delimiter.size(), delimiter) == 0 && !delimiter.empty()) {
                        size_t close = line.find(delimiter, pos + delimiter.size());
                        if (close == std::string::npos)
                            close = line.size();
                        piece = line.substr(pos + delimiter.size(), close - pos - delimiter.size());
                        pos = close + delimiter.size();
                        if (pos < line.size() && line[pos] == ',')
                            ++pos;
                    } else {
                        char sep = upper(delimiter) == "BLANK" ? ' ' : ',';
                        size_t close = line.find(sep, pos);
                        if (close == std::string::npos)
                            close = line.size();
                        piece = line.substr(pos, close - pos);
                        pos = close + 1;
                    }
                } else {
                    if (f.type == 'M')
                        continue;
                    piece = pos < line.size() ? line.substr(pos, static_cast<size_t>(f.length)) : std::string();
                    pos += static_cast<size_t>(f.length);
                }
                Value v;
                switch (f.type) {
                case 'C': case 'M': v = Value::string(piece); break;
                case 'N': v = Value::number(std::strtod(piece.c_str(), nullptr), f.decimals); if (f.decimals == 0) v = Value::integer(static_cast<int64_t>(std::strtod(piece.c_str(), nullptr))); break;
                case 'D': {
                    std::string d = trimmed(piece);
                    v = Value::date(d.size() == 8 ? julian_day(std::atoi(d.substr(0, 4).c_str()), std::atoi(d.substr(4, 2).c_str()), std::atoi(d.substr(6, 2).c_str())) : 0);
                    break;
                }
                case 'L': { std::string l = upper(trimmed(piece)); v = Value::logical(l == "T" || l == "Y"); break; }
                }
                put_converted(dst, fi, v);
            }
            dst.flush();
        }
    }
};

}  // namespace

void register_database(Host& host)
{
    auto state = std::make_shared<Functions>(host);
    // The tables close while the host's functions are all there.
    std::weak_ptr<Functions> weak = state;
    host.at_close([weak] {
        if (auto s = weak.lock())
            s->db.close_all();
    });
    // A fault of the commands' own (no table in use) names the function it
    // happened in as its operation.
    auto reg = [&](const char* name, auto body) {
        host.register_value_function(name, [state, body, name](const Args& a) -> Value {
            try {
                return body(*state, a);
            } catch (const DbError& e) {
                if (e.sub_code == sub::no_table && e.facts() != nullptr && e.facts()->operation.empty())
                    fail_no_table(name);
                throw;
            }
        });
    };

    // Work areas.
    reg("DBUSEAREA", [](Functions& F, const Args& a) {
        // ([lNewArea], [cDriver], cName, [xcAlias], [lShared], [lReadonly])
        if (!arg(a, 3).is_string())
            argument("DBUSEAREA needs a file name");
        F.db.net_error = false;
        if (truth(arg(a, 1))) {
            int n = F.db.first_free();
            if (n == 0)
                fail(gen::limit, sub::limit, "no free work area");
            F.db.select(n);
        }
        OpenMode mode;
        mode.shared = arg(a, 5).is_logical() ? arg(a, 5).as_logical() : !F.db.exclusive;
        mode.readonly = truth(arg(a, 6));
        std::string alias = arg(a, 4).is_string() ? trimmed(arg(a, 4).as_string()) : std::string();
        // A table that does not open is the error handler's: the default
        // one sets NETERR() for a table another program holds.
        F.db.use(F.db.selected(), arg(a, 3).as_string(), alias, mode);
        return Value();
    });
    // alias->(expression) and (n)->(expression): the block run with that
    // area selected; the selection comes back whatever happens.
    reg("__DBALIASEVAL", [](Functions& F, const Args& a) {
        int n = F.area_of(arg(a, 1));
        if (n < 1 || n > Database::max_areas)
            fail_no_alias(arg(a, 1).is_string() ? upper(trimmed(arg(a, 1).as_string())) : std::to_string(n));
        int before = F.db.selected();
        struct Back {
            Database& db;
            int n;
            ~Back() { db.select(n); }
        } back{F.db, before};
        F.db.select(n);
        return arg(a, 2).is_block() ? arg(a, 2).as_block()->eval({}) : arg(a, 2);
    });
    reg("DBCLOSEAREA", [](Functions& F, const Args&) { F.db.close(F.db.selected()); return Value(); });
    reg("DBCLOSEALL", [](Functions& F, const Args&) { F.db.close_all(); return Value(); });
    reg("DBSELECTAREA", [](Functions& F, const Args& a) {
        // Area 0 is the first one not in use.
        int n = F.area_of(arg(a, 1));
        if (n == 0)
            n = F.db.first_free();
        if (n < 1 || n > Database::max_areas)
            fail(gen::bound, sub::no_alias, "no work area " + std::to_string(n));
        F.db.select(n);
        return Value();
    });
    reg("SELECT", [](Functions& F, const Args& a) {
        if (arg(a, 1).is_string()) {
            std::string s = trimmed(arg(a, 1).as_string());
            return Value::integer(F.db.find_alias(s));
        }
        return Value::integer(F.db.selected());
    });
    reg("ALIAS", [](Functions& F, const Args& a) {
        Area* area = F.db.area(arg(a, 1).is_number() ? static_cast<int>(arg(a, 1).as_double()) : F.db.selected());
        return Value::string(area ? area->alias() : std::string());
    });
    reg("USED", [](Functions& F, const Args&) { return Value::logical(F.db.current() != nullptr); });
    // The older names and the driver's: DBF() is ALIAS(); there is one
    // driver, DBFNTX, whose indexes are .NTX files.
    reg("DBF", [](Functions& F, const Args&) {
        Area* area = F.db.current();
        return Value::string(area ? area->alias() : std::string());
    });
    reg("INDEXEXT", [](Functions&, const Args&) { return Value::string(".NTX"); });
    reg("ORDBAGEXT", [](Functions&, const Args&) { return Value::string(".NTX"); });
    reg("RDDNAME", [](Functions&, const Args&) { return Value::string("DBFNTX"); });
    reg("RDDSETDEFAULT", [](Functions&, const Args&) { return Value::string("DBFNTX"); });
    reg("DBSETDRIVER", [](Functions&, const Args&) { return Value::string("DBFNTX"); });
    reg("RDDLIST", [](Functions&, const Args&) { return Value::array({Value::string("DBFNTX")}); });
    // AFIELDS(aNames, aTypes, aWidths, aDecimals): each array given is filled
    // with the fields' facts as far as it is long (the first one given
    // bounds the count); the number of fields filled.
    reg("AFIELDS", [](Functions& F, const Args& a) {
        Area* x = F.db.current();
        if (x == nullptr)
            return Value::integer(0);
        const std::vector<Field>& fields = x->table().fields();
        std::optional<size_t> count;
        for (int n = 1; n <= 4; ++n)
            if (arg(a, n).is_array()) {
                count = std::min(fields.size(), arg(a, n).as_array().size());
                break;
            }
        if (!count)
            return Value::integer(0);
        for (int n = 1; n <= 4; ++n) {
            if (!arg(a, n).is_array())
                continue;
            Value shared = arg(a, n);  // a copy shares the caller's array
            Array& out = shared.as_array();
            for (size_t i = 0; i < *count && i < out.size(); ++i) {
                const Field& f = fields[i];
                out[i] = n == 1   ? Value::string(f.name)
                         : n == 2 ? Value::string(std::string(1, f.type))
                         : n == 3 ? Value::integer(f.length)
                                  : Value::integer(f.decimals);
            }
        }
        return Value::integer(static_cast<int64_t>(*count));
    });
    reg("NETERR", [](Functions& F, const Args& a) {
        bool was = F.db.net_error;
        if (arg(a, 1).is_logical())
            F.db.net_error = arg(a, 1).as_logical();
        return Value::logical(was);
    });

    // Position.
    reg("DBGOTO", [](Functions& F, const Args& a) {
        if (!arg(a, 1).is_number())
            argument("DBGOTO needs a record number");
        F.current().go_to(static_cast<uint32_t>(std::max(0.0, arg(a, 1).as_double())));
        return Value();
    });
    reg("DBGOTOP", [](Functions& F, const Args&) { F.current().go_top(); return Value(); });
    reg("DBGOBOTTOM", [](Functions& F, const Args&) { F.current().go_bottom(); return Value(); });
    reg("DBSKIP", [](Functions& F, const Args& a) {
        F.current().skip(arg(a, 1).is_number() ? static_cast<int64_t>(arg(a, 1).as_double()) : 1);
        return Value();
    });
    reg("EOF", [](Functions& F, const Args&) { Area* x = F.db.current(); return Value::logical(x == nullptr || x->eof()); });
    reg("BOF", [](Functions& F, const Args&) { Area* x = F.db.current(); return Value::logical(x == nullptr || x->bof()); });
    reg("RECNO", [](Functions& F, const Args&) { Area* x = F.db.current(); return Value::integer(x ? x->recno() : 0); });
    reg("RECCOUNT", [](Functions& F, const Args&) { Area* x = F.db.current(); return Value::integer(x ? x->record_count() : 0); });
    reg("LASTREC", [](Functions& F, const Args&) { Area* x = F.db.current(); return Value::integer(x ? x->record_count() : 0); });
    reg("DELETED", [](Functions& F, const Args&) { Area* x = F.db.current(); return Value::logical(x && !x->eof() && x->deleted()); });
    reg("FOUND", [](Functions& F, const Args&) { Area* x = F.db.current(); return Value::logical(x && x->found()); });

    // Records.
    reg("DBAPPEND", [](Functions& F, const Args& a) {
        F.db.net_error = false;
        F.db.net_error = !F.current().append(!arg(a, 1).is_logical() || arg(a, 1).as_logical());
        return Value();
    });
    reg("DBDELETE", [](Functions& F, const Args&) { F.current().set_deleted(true); return Value(); });
    reg("DBRECALL", [](Functions& F, const Args&) { F.current().set_deleted(false); return Value(); });
    reg("__DBPACK", [](Functions& F, const Args&) { F.current().pack(); return Value(); });
    reg("__DBZAP", [](Functions& F, const Args&) { F.current().zap(); return Value(); });
    reg("DBCOMMIT", [](Functions& F, const Args&) { F.current().commit(); return Value(); });
    reg("DBCOMMITALL", [](Functions& F, const Args&) {
        for (int i = 1; i <= Database::max_areas; ++i)
            if (Area* x = F.db.area(i))
                x->commit();
        return Value();
    });

    // Locks.
    reg("RLOCK", [](Functions& F, const Args&) {
        Area& x = F.current();
        return Value::logical(x.lock_record(x.recno(), true));
    });
    // DBRLOCK(n) adds record n's lock to those held; without a record
    // number (or with one below 1) it is RLOCK(). DBRUNLOCK(n) releases
    // one record's lock, without a number every lock.
    reg("DBRLOCK", [](Functions& F, const Args& a) {
        Area& x = F.current();
        uint32_t r = record_argument(arg(a, 1));
        return Value::logical(r == 0 ? x.lock_record(x.recno(), true) : x.lock_record(r, false));
    });
    reg("DBRUNLOCK", [](Functions& F, const Args& a) {
        Area& x = F.current();
        uint32_t r = record_argument(arg(a, 1));
        if (r == 0)
            x.unlock_all();
        else
            x.unlock_record(r);
        return Value();
    });
    // The records locked, in ascending order (a file lock lists none).
    reg("DBRLOCKLIST", [](Functions& F, const Args&) {
        Array list;
        for (uint32_t r : F.current().record_locks())
            list.push_back(Value::integer(r));
        return Value::array(std::move(list));
    });
    reg("FLOCK", [](Functions& F, const Args&) { return Value::logical(F.current().lock_file()); });
    reg("DBUNLOCK", [](Functions& F, const Args&) { F.current().unlock_all(); return Value(); });
    reg("DBUNLOCKALL", [](Functions& F, const Args&) {
        for (int i = 1; i <= Database::max_areas; ++i)
            if (Area* x = F.db.area(i))
                x->unlock_all();
        return Value();
    });

    // Fields.
    reg("FCOUNT", [](Functions& F, const Args&) { Area* x = F.db.current(); return Value::integer(x ? static_cast<int64_t>(x->table().fields().size()) : 0); });
    reg("FIELDNAME", [](Functions& F, const Args& a) {
        Area* x = F.db.current();
        int n = arg(a, 1).is_number() ? static_cast<int>(arg(a, 1).as_double()) : 0;
        if (x == nullptr || n < 1 || n > static_cast<int>(x->table().fields().size()))
            return Value::string("");
        return Value::string(x->table().fields()[static_cast<size_t>(n) - 1].name);
    });
    host.register_value_function("FIELD", host.value_function("FIELDNAME"));
    reg("FIELDPOS", [](Functions& F, const Args& a) {
        Area* x = F.db.current();
        if (x == nullptr || !arg(a, 1).is_string())
            return Value::integer(0);
        return Value::integer(x->table().field_index(trimmed(arg(a, 1).as_string())) + 1);
    });
    reg("FIELDGET", [](Functions& F, const Args& a) {
        Area* x = F.db.current();
        int n = arg(a, 1).is_number() ? static_cast<int>(arg(a, 1).as_double()) : 0;
        if (x == nullptr || n < 1 || n > static_cast<int>(x->table().fields().size()))
            return Value();
        return x->get(n - 1);
    });
    reg("FIELDPUT", [](Functions& F, const Args& a) {
        Area* x = F.db.current();
        int n = arg(a, 1).is_number() ? static_cast<int>(arg(a, 1).as_double()) : 0;
        if (x == nullptr || n < 1 || n > static_cast<int>(x->table().fields().size()))
            return Value();
        x->put(n - 1, arg(a, 2));
        return arg(a, 2);
    });
    // The language's field access: (alias or area or NIL, name[, value]).
    // With a third argument .T.: NIL when there is no such field (the
    // language asks so for a name the program did not declare).
    reg("__DBFIELDGET", [](Functions& F, const Args& a) {
        if (truth(arg(a, 3))) {
            Area* x = F.db.current();
            int fi = x && arg(a, 2).is_string() ? x->table().field_index(arg(a, 2).as_string()) : -1;
            return fi < 0 ? Value() : x->get(fi);
        }
        int n = arg(a, 1).is_nil() ? F.db.selected() : F.area_of(arg(a, 1));
        Area* x = F.db.area(n);
        std::string name = arg(a, 2).is_string() ? arg(a, 2).as_string() : std::string();
        int fi = x ? x->table().field_index(name) : -1;
        if (fi < 0)
            fail_no_field(upper(name), (x ? x->alias() + "->" : std::string()) + upper(name));
        return x->get(fi);
    });
    // (value, alias or area or NIL, name): the value first, as the
    // language has it on its stack before the field's place.
    reg("__DBFIELDPUT", [](Functions& F, const Args& a) {
        int n = arg(a, 2).is_nil() ? F.db.selected() : F.area_of(arg(a, 2));
        Area* x = F.db.area(n);
        std::string name = arg(a, 3).is_string() ? arg(a, 3).as_string() : std::string();
        int fi = x ? x->table().field_index(name) : -1;
        if (fi < 0)
            fail_no_field(upper(name), (x ? x->alias() + "->" : std::string()) + upper(name));
        x->put(fi, arg(a, 1));
        return arg(a, 1);
    });
    reg("HEADER", [](Functions& F, const Args&) { Area* x = F.db.current(); return Value::integer(x ? static_cast<int64_t>(x->table().header_size()) : 0); });
    reg("RECSIZE", [](Functions& F, const Args&) { Area* x = F.db.current(); return Value::integer(x ? static_cast<int64_t>(x->table().record_size()) : 0); });
    reg("LUPDATE", [](Functions& F, const Args&) { Area* x = F.db.current(); return Value::date(x ? x->table().last_update() : 0); });
    reg("DBSTRUCT", [](Functions& F, const Args&) {
        Area* x = F.db.current();
        return x ? F.structure(*x) : Value::array({});
    });
    reg("DBCREATE", [](Functions& F, const Args& a) {
        if (!arg(a, 1).is_string())
            argument("DBCREATE needs a file name");
        Table::create(F.db.drive(), arg(a, 1).as_string(), Functions::fields_of(arg(a, 2)));
        return Value();
    });
    reg("__DBCOPYSTRUCT", [](Functions& F, const Args& a) {
        Area& x = F.current();
        std::vector<Field> fields;
        for (int i : Functions::chosen_fields(x, arg(a, 2)))
            fields.push_back(x.table().fields()[static_cast<size_t>(i)]);
        if (!arg(a, 1).is_string())
            argument("a file name");
        Table::create(F.db.drive(), arg(a, 1).as_string(), fields);
        return Value();
    });
    reg("__DBCOPYXSTRUCT", [](Functions& F, const Args& a) {
        Area& x = F.current();
        if (!arg(a, 1).is_string())
            argument("a file name");
        std::string file = arg(a, 1).as_string();
        Table::create(F.db.drive(), file, {{"FIELD_NAME", 'C', 10, 0, 0}, {"FIELD_TYPE", 'C', 1, 0, 0}, {"FIELD_LEN", 'N', 3, 0, 0}, {"FIELD_DEC", 'N', 3, 0, 0}});
        std::unique_ptr<Table> out = Table::open(F.db.drive(), file, OpenMode{});
        std::vector<uint8_t> rec(out->record_size());
        for (const Field& f : x.table().fields()) {
            out->blank(rec.data());
            out->put(rec.data(), out->fields()[0], Value::string(f.name));
            out->put(rec.data(), out->fields()[1], Value::string(std::string(1, f.type)));
            // A character field wider than 255 keeps its high byte in the decimals.
            out->put(rec.data(), out->fields()[2], Value::integer(f.type == 'C' ? f.length % 256 : f.length));
            out->put(rec.data(), out->fields()[3], Value::integer(f.type == 'C' ? f.length / 256 : f.decimals));
            out->append(rec.data());
        }
        return Value();
    });
    reg("__DBCREATE", [](Functions& F, const Args& a) {
        // CREATE file FROM extended-structure-file [NEW] [ALIAS a]
        if (!arg(a, 1).is_string() || !arg(a, 2).is_string())
            argument("file names");
        std::unique_ptr<Table> from = Table::open(F.db.drive(), arg(a, 2).as_string(), OpenMode{true, true});
        std::vector<Field> fields;
        std::vector<uint8_t> rec(from->record_size());
        int fn = from->field_index("FIELD_NAME"), ft = from->field_index("FIELD_TYPE"), fl = from->field_index("FIELD_LEN"),
            fd = from->field_index("FIELD_DEC");
        if (fn < 0 || ft < 0 || fl < 0 || fd < 0)
            fail(gen::corruption, sub::corruption, "not a structure table: " + from->name());
        for (uint32_t r = 1; r <= from->record_count(); ++r) {
            from->read(r, rec.data());
            Field f;
            f.name = trimmed(from->get(rec.data(), from->fields()[static_cast<size_t>(fn)]).as_string());
            std::string t = from->get(rec.data(), from->fields()[static_cast<size_t>(ft)]).as_string();
            f.type = t.empty() ? 'C' : t[0];
            f.length = static_cast<int>(from->get(rec.data(), from->fields()[static_cast<size_t>(fl)]).as_double());
            f.decimals = static_cast<int>(from->get(rec.data(), from->fields()[static_cast<size_t>(fd)]).as_double());
            if (f.type == 'C') {
                f.length += 256 * f.decimals;
                f.decimals = 0;
            }
            fields.push_back(f);
        }
        from.reset();
        Table::create(F.db.drive(), arg(a, 1).as_string(), fields);
        if (truth(arg(a, 4))) {
            int n = F.db.first_free();
            F.db.select(n);
        }
        F.db.use(F.db.selected(), arg(a, 1).as_string(), arg(a, 5).is_string() ? arg(a, 5).as_string() : std::string(), OpenMode{!F.db.exclusive, false});
        return Value();
    });
    reg("__DBCOPY", [](Functions& F, const Args& a) { F.copy_to(a); return Value(); });
    reg("__DBSORT", [](Functions& F, const Args& a) { F.sort(a); return Value(); });
    reg("__DBTOTAL", [](Functions& F, const Args& a) { F.total(a); return Value(); });
    reg("__DBUPDATE", [](Functions& F, const Args& a) { F.update(a); return Value(); });
    reg("__DBAPP", [](Functions& F, const Args& a) { F.append_from(a); return Value(); });
    // (lExport, file, fields, for, while, next, rec, rest)
    reg("__DBSDF", [](Functions& F, const Args& a) {
        Args rest(a.begin() + (a.empty() ? 0 : 1), a.end());
        if (truth(arg(a, 1))) F.export_text(rest, false); else F.import_text(rest, false);
        return Value();
    });
    // (lExport, file, delimiter, fields, for, while, next, rec, rest)
    reg("__DBDELIM", [](Functions& F, const Args& a) {
        Args rest = {arg(a, 2), arg(a, 4), arg(a, 5), arg(a, 6), arg(a, 7), arg(a, 8), arg(a, 9), arg(a, 3)};
        if (truth(arg(a, 1))) F.export_text(rest, true); else F.import_text(rest, true);
        return Value();
    });

    // Scopes.
    reg("DBEVAL", [](Functions& F, const Args& a) {
        Area& x = F.current();
        if (!arg(a, 1).is_block())
            argument("DBEVAL needs a block");
        Value block = arg(a, 1);
        F.scope(x, arg(a, 2), arg(a, 3), arg(a, 4), arg(a, 5), arg(a, 6), [&] { x.eval_here(block); });
        return Value();
    });
    reg("__DBLOCATE", [](Functions& F, const Args& a) {
        // (bFor, bWhile, nNext, nRec, lRest)
        Area& x = F.current();
        Database::Locate& l = F.db.locates[static_cast<size_t>(x.number())];
        l.for_block = arg(a, 1);
        l.while_block = arg(a, 2);
        bool hit = false;
        if (arg(a, 4).is_number()) {
            x.go_to(static_cast<uint32_t>(arg(a, 4).as_double()));
            hit = !x.eof() && (l.for_block.is_nil() || truth(x.eval_here(l.for_block)));
        } else {
            if (arg(a, 3).is_nil() && arg(a, 2).is_nil() && !truth(arg(a, 5)))
                x.go_top();
            int64_t limit = arg(a, 3).is_number() ? static_cast<int64_t>(arg(a, 3).as_double()) : -1;
            for (int64_t done = 0; !x.eof() && (limit < 0 || done < limit); ++done) {
                if (!l.while_block.is_nil() && !truth(x.eval_here(l.while_block)))
                    break;
                if (l.for_block.is_nil() || truth(x.eval_here(l.for_block))) {
                    hit = true;
                    break;
                }
                x.skip(1);
            }
            if (!hit && !x.eof() && limit >= 0)
                (void)0;
        }
        x.set_found(hit);
        return Value::logical(hit);
    });
    reg("__DBCONTINUE", [](Functions& F, const Args&) {
        Area& x = F.current();
        Database::Locate& l = F.db.locates[static_cast<size_t>(x.number())];
        if (l.for_block.is_nil())
            return Value::logical(false);
        bool hit = false;
        x.skip(1);
        while (!x.eof()) {
            if (!l.while_block.is_nil() && !truth(x.eval_here(l.while_block)))
                break;
            if (truth(x.eval_here(l.for_block))) {
                hit = true;
                break;
            }
            x.skip(1);
        }
        x.set_found(hit);
        return Value::logical(hit);
    });

    // Filters and relations.
    reg("DBSETFILTER", [](Functions& F, const Args& a) {
        F.current().set_filter(arg(a, 1).is_block() ? arg(a, 1) : Value(), arg(a, 2).is_string() ? arg(a, 2).as_string() : std::string());
        return Value();
    });
    reg("DBCLEARFILTER", [](Functions& F, const Args&) { F.current().set_filter(Value(), {}); return Value(); });
    reg("DBFILTER", [](Functions& F, const Args&) { Area* x = F.db.current(); return Value::string(x ? x->filter_text() : std::string()); });
    reg("DBSETRELATION", [](Functions& F, const Args& a) {
        // (xArea, bKey, cKey)
        Area& x = F.current();
        int child = F.area_of(arg(a, 1));
        if (F.db.area(child) == nullptr)
            fail_no_alias(arg(a, 1).is_string() ? upper(trimmed(arg(a, 1).as_string())) : std::string());
        x.relations().push_back({child, arg(a, 2), arg(a, 3).is_string() ? arg(a, 3).as_string() : std::string()});
        x.apply_relations();
        return Value();
    });
    reg("DBCLEARREL", [](Functions& F, const Args&) { if (Area* x = F.db.current()) x->relations().clear(); return Value(); });
    reg("DBRELATION", [](Functions& F, const Args& a) {
        Area* x = F.db.current();
        size_t n = arg(a, 1).is_number() ? static_cast<size_t>(arg(a, 1).as_double()) : 1;
        if (x == nullptr || n < 1 || n > x->relations().size())
            return Value::string("");
        return Value::string(x->relations()[n - 1].text);
    });
    reg("DBRSELECT", [](Functions& F, const Args& a) {
        Area* x = F.db.current();
        size_t n = arg(a, 1).is_number() ? static_cast<size_t>(arg(a, 1).as_double()) : 1;
        if (x == nullptr || n < 1 || n > x->relations().size())
            return Value::integer(0);
        return Value::integer(x->relations()[n - 1].child);
    });

    // Indexes.
    reg("DBCREATEINDEX", [](Functions& F, const Args& a) {
        // (cFile, cKey, [bKey], [lUnique]) and, beyond the usual four,
        // [cFor], [bFor], [lDescending]. Without lUnique, SET UNIQUE says.
        if (!arg(a, 1).is_string() || !arg(a, 2).is_string())
            argument("DBCREATEINDEX needs a file and a key");
        bool unique = arg(a, 4).is_logical() ? arg(a, 4).as_logical() : F.db.unique();
        F.current().create_order(arg(a, 1).as_string(), arg(a, 2).as_string(), arg(a, 3), unique,
                                 truth(arg(a, 7)), arg(a, 5).is_string() ? arg(a, 5).as_string() : std::string(), arg(a, 6));
        return Value();
    });
    auto set_index = [](Functions& F, const Args& a) {
        Area& x = F.current();
        if (!arg(a, 1).is_string())
            argument("an index file name");
        x.add_order(NtxIndex::open(F.db.drive(), trimmed(arg(a, 1).as_string()), x.table().shared(), x.table().readonly()));
        return Value();
    };
    reg("DBSETINDEX", set_index);
    reg("ORDLISTADD", set_index);
    reg("DBCLEARINDEX", [](Functions& F, const Args&) { if (Area* x = F.db.current()) x->clear_orders(); return Value(); });
    host.register_value_function("ORDLISTCLEAR", host.value_function("DBCLEARINDEX"));
    reg("DBSETORDER", [](Functions& F, const Args& a) {
        F.current().set_order(arg(a, 1).is_number() ? static_cast<int>(arg(a, 1).as_double()) : 0);
        return Value();
    });
    // The order functions: an order is named by number (0: the
    // controlling one) or by name; an .NTX file holds one order, named
    // as its file is without folder and extension, so the bag argument
    // adds nothing.
    reg("ORDSETFOCUS", [](Functions& F, const Args& a) {
        Area& x = F.current();
        std::string was = order_name(x, x.order());
        if (arg(a, 1).is_number())
            x.set_order(static_cast<int>(arg(a, 1).as_double()));
        else if (arg(a, 1).is_string())
            x.set_order(order_number(x, arg(a, 1)));
        return Value::string(was);
    });
    reg("ORDNAME", [](Functions& F, const Args& a) {
        Area& x = F.current();
        return Value::string(order_name(x, order_number(x, arg(a, 1))));
    });
    reg("ORDNUMBER", [](Functions& F, const Args& a) {
        Area& x = F.current();
        return Value::integer(arg(a, 1).is_string() ? order_number(x, arg(a, 1)) : x.order());
    });
    reg("ORDBAGNAME", [](Functions& F, const Args& a) {
        Area& x = F.current();
        int n = order_number(x, arg(a, 1));
        return Value::string(n == 0 ? std::string() : bag_name(x.orders()[static_cast<size_t>(n) - 1].ntx->name()));
    });
    reg("ORDKEY", [](Functions& F, const Args& a) {
        Area& x = F.current();
        int n = order_number(x, arg(a, 1));
        return Value::string(n == 0 ? std::string() : x.orders()[static_cast<size_t>(n) - 1].ntx->info().expression);
    });
    reg("ORDFOR", [](Functions& F, const Args& a) {
        Area& x = F.current();
        int n = order_number(x, arg(a, 1));
        return Value::string(n == 0 ? std::string() : x.orders()[static_cast<size_t>(n) - 1].ntx->info().condition);
    });
    // ORDCREATE(cBag, [cOrder], cKey, [bKey], [lUnique]): an .NTX file is
    // its one order, so the file is the bag, or the order's name without
    // one; made as INDEX ON makes it.
    reg("ORDCREATE", [](Functions& F, const Args& a) {
        std::string file = arg(a, 1).is_string() ? trimmed(arg(a, 1).as_string()) : std::string();
        if (file.empty() && arg(a, 2).is_string())
            file = trimmed(arg(a, 2).as_string());
        if (file.empty() || !arg(a, 3).is_string())
            argument("ORDCREATE needs a file or order name and a key");
        bool unique = arg(a, 5).is_logical() ? arg(a, 5).as_logical() : F.db.unique();
        F.current().create_order(file, arg(a, 3).as_string(), arg(a, 4), unique, false, std::string(), Value());
        return Value();
    });
    // An .NTX file holds one order and no order is taken out of it: the
    // file stays as it is (DBCLEARINDEX closes it, ERASE removes it).
    reg("ORDDESTROY", [](Functions& F, const Args&) { F.current(); return Value(); });
    reg("INDEXORD", [](Functions& F, const Args&) { Area* x = F.db.current(); return Value::integer(x ? x->order() : 0); });
    reg("INDEXKEY", [](Functions& F, const Args& a) {
        Area* x = F.db.current();
        if (x == nullptr)
            return Value::string("");
        int n = arg(a, 1).is_number() ? static_cast<int>(arg(a, 1).as_double()) : 0;
        if (n == 0)
            n = x->order();
        if (n < 1 || n > static_cast<int>(x->orders().size()))
            return Value::string("");
        return Value::string(x->orders()[static_cast<size_t>(n) - 1].ntx->info().expression);
    });
    reg("DBREINDEX", [](Functions& F, const Args&) {
        Area& x = F.current();
        if (x.table().shared())
            fail_file(gen::shared, sub::exclusive, x.table().name(), "Exclusive required: " + x.table().name());
        x.reindex();
        x.go_top();
        return Value();
    });
    host.register_value_function("ORDLISTREBUILD", host.value_function("DBREINDEX"));
    reg("DBSEEK", [](Functions& F, const Args& a) {
        bool soft = arg(a, 2).is_logical() ? arg(a, 2).as_logical() : F.db.softseek;
        return Value::logical(F.current().seek(arg(a, 1), soft));
    });

    // The settings the work areas keep, in SET(); the rest go on to the
    // host's own SET.
    ValueFunction host_set = host.value_function("SET");
    host.register_value_function("SET", [state, host_set](const Args& a) -> Value {
        int n = arg(a, 1).is_number() ? static_cast<int>(arg(a, 1).as_double()) : 0;
        bool* setting = n == set_exclusive ? &state->db.exclusive : n == set_softseek ? &state->db.softseek
                      : n == set_deleted   ? &state->db.deleted_hidden : nullptr;
        if (setting == nullptr)
            return host_set ? host_set(a) : Value();
        bool was = *setting;
        if (a.size() >= 2) {
            const Value& v = a[1];
            if (v.is_logical())
                *setting = v.as_logical();
            else if (v.is_string())
                *setting = upper(trimmed(v.as_string())) == "ON";
        }
        return Value::logical(was);
    });
}

}  // namespace dosgfx::db
