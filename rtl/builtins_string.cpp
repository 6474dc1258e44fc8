// Strings: LEN SUBSTR LEFT RIGHT UPPER LOWER TRIM RTRIM LTRIM ALLTRIM SPACE
// REPLICATE AT RAT STRTRAN STUFF PADL PADR PADC CHR ASC STR VAL STRZERO
// ISALPHA ISDIGIT ISUPPER ISLOWER. Positions count from 1; characters are
// bytes, and only ASCII letters have a case.
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>

#include "host/ascii.h"
#include "rtl/builtins_support.h"
#include "rtl/console_format.h"
#include "host/date.h"

namespace dosgfx {

namespace {

constexpr char space = ' ';

Value len(BuiltinContext&, const Args& args)
{
    const Value* v = arg(args, 1);
    if (v != nullptr && v->is_string())
        return Value::integer(static_cast<int64_t>(v->as_string().size()));
    if (v != nullptr && v->is_array())
        return Value::integer(static_cast<int64_t>(v->as_array().size()));
    argument_error(1, "character or an array");
}

Value substr(BuiltinContext&, const Args& args)
{
    const std::string& s = string_arg(args, 1);
    int64_t length = static_cast<int64_t>(s.size());
    int64_t start = int_arg(args, 2);  // the start is not optional
    if (start < 0)
        start = std::max<int64_t>(length + start + 1, 1);  // counted from the end
    if (start == 0)
        start = 1;
    if (start > length)
        return Value::string("");
    int64_t count = length - start + 1;
    if (given(args, 3))
        count = std::min<int64_t>(count, int_arg(args, 3));
    if (count <= 0)
        return Value::string("");
    return Value::string(s.substr(static_cast<size_t>(start - 1), static_cast<size_t>(count)));
}

// The first `count` bytes of s (LEFT), or the last (RIGHT).
size_t part_length(const std::string& s, const Args& args)
{
    int count = int_arg(args, 2);
    return count <= 0 ? 0 : std::min(s.size(), static_cast<size_t>(count));
}

Value left(BuiltinContext&, const Args& args)
{
    const std::string& s = string_arg(args, 1);
    return Value::string(s.substr(0, part_length(s, args)));
}

Value right(BuiltinContext&, const Args& args)
{
    const std::string& s = string_arg(args, 1);
    return Value::string(s.substr(s.size() - part_length(s, args)));
}

Value upper(BuiltinContext&, const Args& args)
{
    return Value::string(ascii_upper(std::string_view(string_arg(args, 1))));
}

Value lower(BuiltinContext&, const Args& args)
{
    return Value::string(ascii_lower(std::string_view(string_arg(args, 1))));
}

// Trailing spaces go (not tabs); leading spaces and tabs go.
std::string_view without_trailing(std::string_view s)
{
    size_t end = s.find_last_not_of(space);
    return end == std::string_view::npos ? std::string_view() : s.substr(0, end + 1);
}

std::string_view without_leading(std::string_view s)
{
    size_t start = s.find_first_not_of(" \t");
    return start == std::string_view::npos ? std::string_view() : s.substr(start);
}

Value rtrim(BuiltinContext&, const Args& args)
{
    return Value::string(std::string(without_trailing(string_arg(args, 1))));
}

Value ltrim(BuiltinContext&, const Args& args)
{
    return Value::string(std::string(without_leading(string_arg(args, 1))));
}

Value alltrim(BuiltinContext&, const Args& args)
{
    return Value::string(std::string(without_leading(without_trailing(string_arg(args, 1)))));
}

Value space_(BuiltinContext&, const Args& args)
{
    return Value::string(std::string(checked_string_size(number_arg(args, 1)), space));
}

Value replicate(BuiltinContext&, const Args& args)
{
    const std::string& s = string_arg(args, 1);
    double times = number_arg(args, 2);
    if (s.empty() || std::isnan(times) || times < 1)
        return Value::string("");
    size_t n = checked_string_size(std::trunc(times) * static_cast<double>(s.size())) / s.size();
    std::string out;
    out.reserve(n * s.size());
    for (size_t i = 0; i < n; ++i)
        out += s;
    return Value::string(std::move(out));
}

// AT(needle, haystack [, start [, end]]): the first position of needle in
// haystack from start to end (1-based, inclusive), or 0; an empty needle is
// found nowhere.
Value at(BuiltinContext&, const Args& args)
{
    const std::string& needle = string_arg(args, 1);
    const std::string& haystack = string_arg(args, 2);
    int64_t size = static_cast<int64_t>(haystack.size());
    // A start and an end past the two arguments are read when they are
    // numbers, and otherwise left out.
    auto number_at = [&](int n) -> std::optional<int> {
        const Value* v = arg(args, n);
        return v != nullptr && v->is_number() ? std::optional<int>(to_int(v->as_double())) : std::nullopt;
    };
    int64_t start = std::max<int64_t>(number_at(3).value_or(1), 1);
    std::optional<int> last = number_at(4);
    int64_t end = last ? std::min<int64_t>(*last, size) : size;
    if (needle.empty() || start > end)
        return Value::integer(0);
    std::string_view range(haystack.data() + start - 1, static_cast<size_t>(end - start + 1));
    size_t found = range.find(needle);
    return Value::integer(found == std::string_view::npos ? 0 : static_cast<int64_t>(found) + start);
}

Value rat(BuiltinContext&, const Args& args)
{
    const std::string& needle = string_arg(args, 1);
    const std::string& haystack = string_arg(args, 2);
    if (needle.empty())
        return Value::integer(0);
    size_t found = haystack.rfind(needle);
    return Value::integer(found == std::string::npos ? 0 : static_cast<int64_t>(found) + 1);
}

// STRTRAN(s, search [, replace [, first [, count]]]): replaces the
// occurrences of search from the first-th on (1 when not given), count of
// them (all when not given).
Value strtran(BuiltinContext&, const Args& args)
{
    const std::string& s = string_arg(args, 1);
    const std::string& search = string_arg(args, 2);
    static const std::string nothing;
    const std::string& replace = given(args, 3) ? string_arg(args, 3) : nothing;
    int64_t first = std::max(optional_int(args, 4).value_or(1), 1);
    int64_t count = given(args, 5) ? int_arg(args, 5) : INT64_MAX;
    if (search.empty() || count <= 0)
        return Value::string(s);
    std::string out;
    size_t pos = 0;
    int64_t seen = 0;
    int64_t replaced = 0;
    while (replaced < count) {
        size_t found = s.find(search, pos);
        if (found == std::string::npos)
            break;
        ++seen;
        size_t keep_to = found + search.size();
        if (seen >= first) {
            checked_string_size(static_cast<double>(out.size() + (found - pos) + replace.size()));
            out.append(s, pos, found - pos);
            out += replace;
            ++replaced;
        } else {
            out.append(s, pos, keep_to - pos);
        }
        pos = keep_to;
    }
    checked_string_size(static_cast<double>(out.size() + (s.size() - pos)));
    out.append(s, pos, std::string::npos);
    return Value::string(std::move(out));
}

// STUFF(s, start, delete, insert): deletes `delete` bytes at start and puts
// insert there; a start past the end appends.
Value stuff(BuiltinContext&, const Args& args)
{
    const std::string& s = string_arg(args, 1);
    int64_t size = static_cast<int64_t>(s.size());
    int64_t start = std::clamp<int64_t>(int_arg(args, 2), 1, size + 1);
    int64_t remove = std::clamp<int64_t>(int_arg(args, 3), 0, size - start + 1);
    const std::string& insert = string_arg(args, 4);
    checked_string_size(static_cast<double>(size - remove) + static_cast<double>(insert.size()));
    std::string out = s.substr(0, static_cast<size_t>(start - 1));
    out += insert;
    out.append(s, static_cast<size_t>(start - 1 + remove), std::string::npos);
    return Value::string(std::move(out));
}

// What PADL, PADR and PADC pad: a string as it is, a number as STR gives it
// without its leading spaces, a date as DTOC. Other values have no text to
// pad: the result is "" (nullopt here).
std::optional<std::string> pad_text(const BuiltinState& state, const Args& args)
{
    const Value* v = arg(args, 1);
    if (v == nullptr)
        return std::nullopt;
    switch (v->type()) {
    case Value::Type::character:
        return v->as_string();
    case Value::Type::numeric:
        return std::string(without_leading(number_text(v->as_number())));
    case Value::Type::date:
        return date_text(v->as_date(), state.display().date_format);
    default:
        return std::nullopt;
    }
}

enum class Side { left, right, centre };

Value pad(const BuiltinState& state, const Args& args, Side side)
{
    size_t width = checked_string_size(std::trunc(number_arg(args, 2)));
    std::optional<std::string> padded = pad_text(state, args);
    if (!padded)
        return Value::string("");
    const std::string& text = *padded;
    char fill = space;
    if (given(args, 3)) {
        const std::string& f = string_arg(args, 3);
        if (!f.empty())
            fill = f[0];
    }
    if (text.size() >= width)
        return Value::string(text.substr(0, width));  // too long: the first bytes
    size_t missing = width - text.size();
    size_t before = side == Side::left ? missing : side == Side::right ? 0 : missing / 2;
    return Value::string(std::string(before, fill) + text + std::string(missing - before, fill));
}

Value padl(BuiltinContext& context, const Args& args)
{
    return pad(context.state, args, Side::left);
}

Value padr(BuiltinContext& context, const Args& args)
{
    return pad(context.state, args, Side::right);
}

Value padc(BuiltinContext& context, const Args& args)
{
    return pad(context.state, args, Side::centre);
}

Value chr(BuiltinContext&, const Args& args)
{
    int n = int_arg(args, 1);
    return Value::string(std::string(1, static_cast<char>(static_cast<uint8_t>(n & 0xFF))));
}

Value asc(BuiltinContext&, const Args& args)
{
    const std::string& s = string_arg(args, 1);
    return Value::integer(s.empty() ? 0 : static_cast<uint8_t>(s[0]));
}

// STR(n [, width [, decimals]]): without a width, the number's own width
// and decimals; a width (0 or less: 10) alone means no decimals, and with
// decimals the width holds them and their point (a width of 1 ignores
// them). A width too small for the number gives that many asterisks. A
// width or decimals given as anything but a number is an argument error.
std::string str_text(const Args& args)
{
    const Value* v = arg(args, 1);
    if (v == nullptr || !v->is_number())
        argument_error(1, "numeric");
    const Value* width_arg = arg(args, 2);
    const Value* decimals_arg = arg(args, 3);
    if (width_arg != nullptr && !width_arg->is_number())
        argument_error(2, "numeric");
    if (decimals_arg != nullptr && !decimals_arg->is_number())
        argument_error(3, "numeric");
    const Number n = v->as_number();
    int width = number_width(n);
    int decimals = n.integer ? 0 : n.decimals;
    if (width_arg != nullptr) {
        checked_string_size(width_arg->as_double());
        width = to_int(width_arg->as_double());
        if (width < 1)
            width = 10;
        decimals = 0;
    }
    if (width > 1 && decimals_arg != nullptr) {
        decimals = std::clamp(to_int(decimals_arg->as_double()), 0, max_shown_decimals);
        if (decimals > 0 && width_arg != nullptr)
            width -= decimals + 1;
    }
    int size = decimals > 0 ? width + 1 + decimals : width;
    if (size <= 0)
        return "";
    return number_text(n, size, decimals);
}

Value str(BuiltinContext&, const Args& args)
{
    return Value::string(str_text(args));
}

// STRZERO: STR with the leading spaces made zeros, a minus sign in front of
// them (STRZERO(-5, 4) is -005).
Value strzero(BuiltinContext&, const Args& args)
{
    if (args.empty())
        return Value();  // nothing to show
    std::string text = str_text(args);
    size_t digits = text.find_first_not_of(space);
    if (digits == std::string::npos || text[digits] == '*')
        return Value::string(std::move(text));
    bool negative = text[digits] == '-';
    std::fill(text.begin(), text.begin() + static_cast<long>(digits), '0');
    if (negative) {
        text[digits] = '0';
        text[0] = '-';
    }
    return Value::string(std::move(text));
}

// VAL: the number at the start of the text (after blanks), as many decimals
// as there are characters after the first point, an integer without one.
// Its width is the text's length, less the point and the decimals when
// there are decimals; a text longer than ten characters there (or the
// empty text) gives the width of the number's size.
Value val(BuiltinContext&, const Args& args)
{
    constexpr size_t longest_own_width = 10;
    const std::string& s = string_arg(args, 1);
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
    size_t point = s.find('.', start);
    bool fraction = i < s.size() && s[i] == '.';
    if (fraction) {
        ++i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
            ++i;
            digits = true;
        }
    }
    size_t after_point = point == std::string::npos ? 0 : s.size() - point - 1;
    int decimals = static_cast<int>(std::min<size_t>(after_point, max_number_decimals));
    size_t whole = decimals > 0 ? point : s.size();
    double value = digits ? std::strtod(s.substr(start, i - start).c_str(), nullptr) : 0.0;
    Number n{value, false, decimals};
    if (point == std::string::npos && std::fabs(value) < 9.0e15)
        n = Number{std::trunc(value), true, 0};
    if (whole > 0 && whole <= longest_own_width)
        n.width = static_cast<int>(whole);
    // Decimals with nothing before the point but a minus sign (or nothing at
    // all) still leave room for the zero and the sign: -.5 shows as -0.5.
    if (decimals > 0 && whole == 0)
        n.width = 1;
    else if (decimals > 0 && whole == 1 && s[0] == '-' && value != 0)
        n.width = 2;
    return Value::number(n);
}

// The first character's class; an empty string is in none.
template <bool (*test)(unsigned char)>
Value first_is(BuiltinContext&, const Args& args)
{
    const std::string& s = string_arg(args, 1);
    return Value::logical(!s.empty() && test(static_cast<unsigned char>(s[0])));
}

bool is_alpha(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool is_digit(unsigned char c)
{
    return c >= '0' && c <= '9';
}
bool is_upper(unsigned char c)
{
    return c >= 'A' && c <= 'Z';
}
bool is_lower(unsigned char c)
{
    return c >= 'a' && c <= 'z';
}

constexpr Builtin table[] = {
    {"LEN", len},
    {"SUBSTR", substr},
    {"LEFT", left},
    {"RIGHT", right, OddAnswer::empty},
    {"UPPER", upper},
    {"LOWER", lower},
    {"TRIM", rtrim},
    {"RTRIM", rtrim},
    {"LTRIM", ltrim},
    {"ALLTRIM", alltrim, OddAnswer::empty},
    {"SPACE", space_},
    {"REPLICATE", replicate},
    {"AT", at},
    {"RAT", rat, OddAnswer::zero},
    {"STRTRAN", strtran},
    {"STUFF", stuff, OddAnswer::empty},
    {"PADL", padl, OddAnswer::empty},
    {"PADR", padr, OddAnswer::empty},
    {"PADC", padc, OddAnswer::empty},
    {"CHR", chr},
    {"ASC", asc},
    {"STR", str},
    {"STRZERO", strzero},
    {"VAL", val},
    {"ISALPHA", first_is<is_alpha>, OddAnswer::no},
    {"ISDIGIT", first_is<is_digit>, OddAnswer::no},
    {"ISUPPER", first_is<is_upper>, OddAnswer::no},
    {"ISLOWER", first_is<is_lower>, OddAnswer::no},
};

}  // namespace

std::span<const Builtin> string_builtins()
{
    return table;
}

}  // namespace dosgfx
