// TRANSFORM(value, picture): a value as a picture shows it.
//
// A picture is an optional function part, "@" and its letters up to a
// space, then a template. Functions: ! upper case, R (strings) the
// template's other characters are inserted between the value's, Z zero as
// blanks, B numbers left-justified, ( negative numbers in parentheses,
// C and X " CR" after positive and " DB" after negative numbers, E the
// point and comma exchanged, S<n> accepted and ignored.
//
// In a template for a number, 9 and # are digits, * and $ digits whose
// leading blanks show as that character, . the decimal point, and a comma
// shows only between digits; anything else stands as it is. A number that
// does not fit is all asterisks. In a template for a string, X 9 # A N L Y
// take the next character as it is, ! upper case; any other character is
// put in its place (and, without R, the value's character there is
// dropped). A logical shows T/F (Y/N at a Y); a date as DTOC; NIL as "".
#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "host/ascii.h"
#include "rtl/builtins_support.h"
#include "rtl/console_format.h"
#include "host/date.h"

namespace dosgfx {

namespace {

struct Picture {
    bool upper = false;      // !
    bool insert = false;     // R
    bool zero_blank = false; // Z
    bool left = false;       // B
    bool parens = false;     // (
    bool credit = false;     // C
    bool debit = false;      // X
    bool european = false;   // E
    std::string_view mask;
};

Picture parse_picture(std::string_view text)
{
    Picture p;
    if (text.empty() || text[0] != '@') {
        p.mask = text;
        return p;
    }
    size_t end = text.find(' ');
    std::string_view functions = text.substr(1, end == std::string_view::npos ? std::string_view::npos : end - 1);
    p.mask = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    for (char c : functions) {
        switch (ascii_upper(c)) {
        case '!': p.upper = true; break;
        case 'R': p.insert = true; break;
        case 'Z': p.zero_blank = true; break;
        case 'B': p.left = true; break;
        case '(': p.parens = true; break;
        case 'C': p.credit = true; break;
        case 'X': p.debit = true; break;
        case 'E': p.european = true; break;
        default: break;  // S<n>, D, K and the digits of S<n> change nothing here
        }
    }
    return p;
}

bool is_string_slot(char c)
{
    switch (ascii_upper(c)) {
    case 'X': case '9': case '#': case 'A': case 'N': case 'L': case 'Y': case '!':
        return true;
    default:
        return false;
    }
}

std::string transform_string(const std::string& value, const Picture& p)
{
    std::string out;
    if (p.mask.empty()) {
        out = value;
    } else {
        size_t next = 0;
        for (char m : p.mask) {
            if (is_string_slot(m)) {
                char c = next < value.size() ? value[next] : ' ';
                ++next;
                out += m == '!' ? ascii_upper(c) : c;
            } else {
                out += m;
                if (!p.insert)
                    ++next;  // the template's character takes the value's place
            }
        }
    }
    if (p.upper)
        out = ascii_upper(std::string_view(out));
    return out;
}

bool is_digit_slot(char c)
{
    return c == '9' || c == '#' || c == '*' || c == '$';
}

// |value| rounded to `decimals` places, as digits with the point.
std::string magnitude_text(double magnitude, int decimals)
{
    std::string text = number_text(Number{magnitude, false, decimals}, std::nullopt, decimals);
    return text.substr(std::min(text.find_first_not_of(' '), text.size()));
}

std::string number_in_mask(double value, const Picture& p, bool negative)
{
    std::string_view mask = p.mask;
    size_t point = mask.find('.');
    int decimals = 0;
    if (point != std::string_view::npos)
        for (char c : mask.substr(point + 1))
            decimals += is_digit_slot(c) ? 1 : 0;
    std::string digits = magnitude_text(std::fabs(value), decimals);
    size_t digits_point = digits.find('.');
    std::string whole = digits.substr(0, digits_point);
    std::string fraction = digits_point == std::string::npos ? "" : digits.substr(digits_point + 1);

    size_t integer_end = point == std::string_view::npos ? mask.size() : point;
    size_t slots = static_cast<size_t>(std::count_if(mask.begin(), mask.begin() + static_cast<long>(integer_end), is_digit_slot));
    bool sign = negative && !p.parens;
    // A lone zero before the point gives way when there is no slot for it
    // (or for the sign beside it).
    if (whole == "0" && slots < (sign ? 2u : 1u))
        whole.clear();
    if (whole.size() + (sign ? 1 : 0) > slots)
        return std::string(mask.size(), '*');

    std::string out(mask);
    // The whole part, right to left: digits, then the sign, then blanks.
    size_t remaining = whole.size();
    bool sign_due = sign;
    for (size_t i = integer_end; i-- > 0;) {
        char m = mask[i];
        if (is_digit_slot(m)) {
            if (remaining > 0) {
                out[i] = whole[--remaining];
            } else if (sign_due) {
                out[i] = '-';
                sign_due = false;
            } else {
                out[i] = (m == '*' || m == '$') ? m : ' ';
            }
        } else if (m == ',') {
            out[i] = remaining > 0 ? ',' : ' ';
        }
    }
    // The fraction, left to right.
    size_t next = 0;
    for (size_t i = integer_end + 1; i < mask.size() && point != std::string_view::npos; ++i)
        if (is_digit_slot(mask[i]))
            out[i] = next < fraction.size() ? fraction[next++] : '0';
    return out;
}

std::string transform_number(const Number& number, const Picture& p)
{
    double value = number.value;
    std::string out;
    bool negative = false;
    if (p.mask.empty()) {
        Number shown = number;
        if (p.parens)
            shown.value = std::fabs(shown.value);
        out = number_text(shown);
        negative = value < 0 && out.find_first_of("123456789") != std::string::npos;
    } else {
        int decimals = 0;
        size_t point = p.mask.find('.');
        if (point != std::string_view::npos)
            for (char c : p.mask.substr(point + 1))
                decimals += is_digit_slot(c) ? 1 : 0;
        negative = value < 0 && magnitude_text(std::fabs(value), decimals).find_first_of("123456789") != std::string::npos;
        out = number_in_mask(value, p, negative);
    }
    if (p.zero_blank && value == 0)
        return std::string(out.size(), ' ');
    if (p.european)
        for (char& c : out)
            c = c == '.' ? ',' : c == ',' ? '.' : c;
    if (p.left) {
        size_t first = std::min(out.find_first_not_of(' '), out.size());
        out = out.substr(first) + std::string(first, ' ');
    }
    if (p.parens && negative && out.find('*') == std::string::npos) {
        // The parentheses take the place of a leading blank where there is one.
        if (!out.empty() && out[0] == ' ')
            out[0] = '(';
        else
            out.insert(0, 1, '(');
        out += ')';
    }
    if (p.credit && value > 0)
        out += " CR";
    if (p.debit && value < 0)
        out += " DB";
    return out;
}

std::string transform_logical(bool value, const Picture& p)
{
    std::string out;
    for (char m : p.mask) {
        char u = ascii_upper(m);
        if (u == 'Y')
            return out + (value ? 'Y' : 'N');
        if (u == 'L' || u == '#')
            return out + (value ? 'T' : 'F');
        out += m;
    }
    return out + (value ? 'T' : 'F');
}

}  // namespace

std::string transform_text(const Value& value, std::string_view picture)
{
    Picture p = parse_picture(picture);
    switch (value.type()) {
    case Value::Type::nil:
        return "";
    case Value::Type::character:
        return transform_string(value.as_string(), p);
    case Value::Type::numeric:
        return transform_number(value.as_number(), p);
    case Value::Type::logical:
        return transform_logical(value.as_logical(), p);
    case Value::Type::date:
        return date_text(value.as_date());
    default:
        argument_error(1, "character, numeric, logical or a date");
    }
}

namespace {

Value transform(BuiltinContext&, const Args& args)
{
    const Value* v = arg(args, 1);
    std::string_view picture = given(args, 2) ? std::string_view(string_arg(args, 2)) : std::string_view();
    return Value::string(transform_text(v == nullptr ? Value() : *v, picture));
}

constexpr Builtin table[] = {
    {"TRANSFORM", transform},
};

}  // namespace

std::span<const Builtin> transform_builtins()
{
    return table;
}

}  // namespace dosgfx
