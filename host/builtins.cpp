#include "host/builtins.h"

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "host/color.h"
#include "host/console_format.h"
#include "host/host_impl.h"
#include "pc/machine.h"

#if __has_include("pc/display.h") && __has_include("pc/png.h")
#include "pc/display.h"
#include "pc/png.h"
#define DOSGFX_HAVE_DISPLAY 1
#endif

namespace dosgfx {

namespace {

using Args = std::vector<Value>;

// The longest string REPLICATE, SPACE and STR make.
constexpr double max_string = 1 << 20;

constexpr char double_frame[] = "\xC9\xCD\xBB\xBA\xBC\xCD\xC8\xBA";

[[noreturn]] void argument_error(const char* function, int n, const char* expected)
{
    throw HostError(std::string(function) + ": argument " + std::to_string(n) + " is not " + expected);
}

const Value* arg(const Args& args, int n)
{
    return (n >= 1 && static_cast<size_t>(n) <= args.size()) ? &args[static_cast<size_t>(n - 1)] : nullptr;
}

bool given(const Args& args, int n)
{
    const Value* v = arg(args, n);
    return v != nullptr && !v->is_nil();
}

// A number as a C int, toward zero, limited to what an int holds.
int to_int(double v)
{
    if (std::isnan(v))
        return 0;
    v = std::trunc(v);
    if (v > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (v < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

const std::string& string_arg(const Args& args, int n, const char* function)
{
    const Value* v = arg(args, n);
    if (v == nullptr || !v->is_string())
        argument_error(function, n, "character");
    return v->as_string();
}

double number_arg(const Args& args, int n, const char* function)
{
    const Value* v = arg(args, n);
    if (v == nullptr || !v->is_number())
        argument_error(function, n, "numeric");
    return v->as_double();
}

std::optional<int> optional_int(const Args& args, int n, const char* function)
{
    if (!given(args, n))
        return std::nullopt;
    return to_int(number_arg(args, n, function));
}

std::string joined(const Args& args)
{
    std::string text;
    for (size_t i = 0; i < args.size(); ++i) {
        if (i != 0)
            text += ' ';
        text += console_text(args[i]);
    }
    return text;
}

Value substr(const Args& args)
{
    const std::string& s = string_arg(args, 1, "SUBSTR");
    long length = static_cast<long>(s.size());
    long start = given(args, 2) ? to_int(number_arg(args, 2, "SUBSTR")) : 1;
    if (start < 0)
        start = std::max(length + start + 1, 1L);  // counted from the end
    if (start == 0)
        start = 1;
    if (start > length)
        return Value::string("");
    long count = length - start + 1;
    if (given(args, 3))
        count = std::min<long>(count, to_int(number_arg(args, 3, "SUBSTR")));
    if (count <= 0)
        return Value::string("");
    return Value::string(s.substr(static_cast<size_t>(start - 1), static_cast<size_t>(count)));
}

size_t repeat_count(double n, size_t unit, const char* function)
{
    if (std::isnan(n) || n <= 0 || unit == 0)
        return 0;
    if (std::trunc(n) * static_cast<double>(unit) > max_string)
        throw HostError(std::string(function) + ": the result would be too long");
    return static_cast<size_t>(std::trunc(n));
}

Value val(const std::string& s)
{
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
        ++i;
    size_t start = i;
    if (i < s.size() && (s[i] == '-' || s[i] == '+'))
        ++i;
    bool digits = false;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
        ++i;
        digits = true;
    }
    int decimals = -1;
    if (i < s.size() && s[i] == '.') {
        ++i;
        decimals = 0;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
            ++i;
            ++decimals;
            digits = true;
        }
    }
    if (!digits)
        return Value::integer(0);
    double value = std::strtod(s.substr(start, i - start).c_str(), nullptr);
    if (decimals < 0 && std::fabs(value) < 9.0e15)
        return Value::integer(static_cast<int64_t>(value));
    return Value::number(value, decimals < 0 ? 0 : decimals);
}

uint8_t colour_arg(Terminal& terminal, const Value* v)
{
    if (v != nullptr && v->is_string()) {
        size_t index = 0;
        return parse_color_pair(v->as_string(), &index).value_or(terminal.standard());
    }
    if (v != nullptr && v->is_number())
        return static_cast<uint8_t>(to_int(v->as_double()) & 0xFF);
    return terminal.standard();
}

}  // namespace

void register_builtins(Host& host)
{
    Host::Impl& impl = host.impl();
    Terminal& terminal = impl.terminal;
    KeyWait& keywait = impl.keywait;
    pc::Machine& machine = impl.machine;

    // Console ---------------------------------------------------------------------
    host.register_value_function("QOUT", [&terminal](const Args& args) {
        terminal.console_newline();
        terminal.console(joined(args));
        return Value();
    });
    host.register_value_function("QQOUT", [&terminal](const Args& args) {
        terminal.console(joined(args));
        return Value();
    });

    // Keys and sound ------------------------------------------------------------------
    host.register_value_function("INKEY", [&keywait](const Args& args) {
        std::optional<double> seconds;
        if (given(args, 1))
            seconds = number_arg(args, 1, "INKEY");
        return Value::integer(keywait.inkey(seconds));
    });
    host.register_value_function("LASTKEY", [&keywait](const Args&) { return Value::integer(keywait.last_key()); });
    host.register_value_function("NEXTKEY", [&keywait](const Args&) { return Value::integer(keywait.next_key()); });
    host.register_value_function("KEYBOARD", [&keywait](const Args& args) {
        if (given(args, 1))
            keywait.keyboard(string_arg(args, 1, "KEYBOARD"));
        return Value();
    });
    host.register_value_function("TONE", [&keywait](const Args& args) {
        double frequency = given(args, 1) ? number_arg(args, 1, "TONE") : 0;
        double ticks = given(args, 2) ? number_arg(args, 2, "TONE") : 1;
        keywait.tone(frequency, ticks);
        return Value();
    });

    // Strings -------------------------------------------------------------------------
    host.register_value_function("CHR", [](const Args& args) {
        int n = to_int(number_arg(args, 1, "CHR"));
        return Value::string(std::string(1, static_cast<char>(static_cast<uint8_t>(n & 0xFF))));
    });
    host.register_value_function("ASC", [](const Args& args) {
        const std::string& s = string_arg(args, 1, "ASC");
        return Value::integer(s.empty() ? 0 : static_cast<uint8_t>(s[0]));
    });
    host.register_value_function("LEN", [](const Args& args) {
        const Value* v = arg(args, 1);
        if (v != nullptr && v->is_string())
            return Value::integer(static_cast<int64_t>(v->as_string().size()));
        if (v != nullptr && v->is_array())
            return Value::integer(static_cast<int64_t>(v->as_array().size()));
        argument_error("LEN", 1, "character or array");
    });
    host.register_value_function("SUBSTR", substr);
    host.register_value_function("REPLICATE", [](const Args& args) {
        const std::string& s = string_arg(args, 1, "REPLICATE");
        size_t n = repeat_count(number_arg(args, 2, "REPLICATE"), s.size(), "REPLICATE");
        std::string out;
        out.reserve(n * s.size());
        for (size_t i = 0; i < n; ++i)
            out += s;
        return Value::string(std::move(out));
    });
    host.register_value_function("SPACE", [](const Args& args) {
        return Value::string(std::string(repeat_count(number_arg(args, 1, "SPACE"), 1, "SPACE"), ' '));
    });
    host.register_value_function("STR", [](const Args& args) {
        const Value* v = arg(args, 1);
        if (v == nullptr || !v->is_number())
            argument_error("STR", 1, "numeric");
        std::optional<int> width = optional_int(args, 2, "STR");
        std::optional<int> decimals = optional_int(args, 3, "STR");
        if (width && !decimals)
            decimals = 0;  // a width alone means no decimals
        if (width && *width > max_string)
            throw HostError("STR: the result would be too long");
        return Value::string(number_text(v->as_number(), width, decimals));
    });
    host.register_value_function("VAL", [](const Args& args) { return val(string_arg(args, 1, "VAL")); });
    host.register_value_function("UPPER", [](const Args& args) {
        std::string s = string_arg(args, 1, "UPPER");
        for (char& c : s)
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
        return Value::string(std::move(s));
    });
    host.register_value_function("LOWER", [](const Args& args) {
        std::string s = string_arg(args, 1, "LOWER");
        for (char& c : s)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        return Value::string(std::move(s));
    });
    host.register_value_function("STRTOHEX", [](const Args& args) {
        static constexpr char digits[] = "0123456789ABCDEF";
        const std::string& s = string_arg(args, 1, "STRTOHEX");
        std::string hex;
        hex.reserve(s.size() * 2);
        for (char c : s) {
            auto b = static_cast<uint8_t>(c);
            hex += digits[b >> 4];
            hex += digits[b & 15];
        }
        return Value::string(std::move(hex));
    });

    // Screen -------------------------------------------------------------------------
    host.register_value_function("SETCOLOR", [&terminal](const Args& args) {
        std::string previous = terminal.colors().text();
        if (given(args, 1))
            terminal.colors().apply(string_arg(args, 1, "SETCOLOR"));
        return Value::string(std::move(previous));
    });
    host.register_value_function("SETPOS", [&terminal](const Args& args) {
        terminal.set_pos(to_int(number_arg(args, 1, "SETPOS")), to_int(number_arg(args, 2, "SETPOS")));
        return Value();
    });
    host.register_value_function("SETCURSOR", [&terminal](const Args& args) {
        int previous = terminal.cursor_shape();
        if (given(args, 1))
            terminal.set_cursor_shape(static_cast<uint16_t>(to_int(number_arg(args, 1, "SETCURSOR"))));
        return Value::integer(previous);
    });
    host.register_value_function("ROW", [&terminal](const Args&) { return Value::integer(terminal.row()); });
    host.register_value_function("COL", [&terminal](const Args&) { return Value::integer(terminal.col()); });
    host.register_value_function("MAXROW", [&terminal](const Args&) { return Value::integer(terminal.max_row()); });
    host.register_value_function("MAXCOL", [&terminal](const Args&) { return Value::integer(terminal.max_col()); });
    host.register_value_function("DISPBOX", [&terminal](const Args& args) {
        int top = to_int(number_arg(args, 1, "DISPBOX"));
        int left = to_int(number_arg(args, 2, "DISPBOX"));
        int bottom = to_int(number_arg(args, 3, "DISPBOX"));
        int right = to_int(number_arg(args, 4, "DISPBOX"));
        std::optional<std::string_view> frame;
        const Value* f = arg(args, 5);
        if (f != nullptr && f->is_string())
            frame = f->as_string();
        else if (f != nullptr && f->is_number() && to_int(f->as_double()) == 2)
            frame = double_frame;
        terminal.box(top, left, bottom, right, frame, colour_arg(terminal, arg(args, 6)));
        return Value();
    });
    host.register_value_function("SAVESCREEN", [&terminal](const Args& args) {
        int top = optional_int(args, 1, "SAVESCREEN").value_or(0);
        int left = optional_int(args, 2, "SAVESCREEN").value_or(0);
        int bottom = optional_int(args, 3, "SAVESCREEN").value_or(terminal.max_row());
        int right = optional_int(args, 4, "SAVESCREEN").value_or(terminal.max_col());
        return Value::string(terminal.save(top, left, bottom, right));
    });
    host.register_value_function("RESTSCREEN", [&terminal](const Args& args) {
        int top = optional_int(args, 1, "RESTSCREEN").value_or(0);
        int left = optional_int(args, 2, "RESTSCREEN").value_or(0);
        int bottom = optional_int(args, 3, "RESTSCREEN").value_or(terminal.max_row());
        int right = optional_int(args, 4, "RESTSCREEN").value_or(terminal.max_col());
        const Value* cells = arg(args, 5);
        if (cells != nullptr && cells->is_string())
            terminal.restore(top, left, bottom, right, cells->as_string());
        return Value();
    });
    host.register_value_function("SCREENSHOT", [&machine](const Args& args) {
        // A file on drive C:, confined like every other file of the program.
        const std::string& name = string_arg(args, 1, "SCREENSHOT");
#ifdef DOSGFX_HAVE_DISPLAY
        const std::vector<uint8_t> png = pc::encode_png(pc::render_display(machine.vga(), machine.clock().now()));
        return Value::logical(!png.empty() && current_impl().drive.write_file(name, png));
#else
        (void)machine;
        (void)name;
        throw HostError("SCREENSHOT: this build has no display renderer");
#endif
    });
}

}  // namespace dosgfx
