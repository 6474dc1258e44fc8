// TRANSFORM(value, picture): a value as a picture shows it.
//
// A picture is an optional function part, "@" and its letters up to a
// blank, then a template. Functions: ! upper case; R (strings, logicals)
// the template's other characters inserted between the value's and the
// template filled out with blanks; Z zero as blanks (for other kinds of
// value the whole result blank); B numbers left-justified; ( and ) negative
// numbers in parentheses, ( at the field's start, ) before the first digit;
// C " CR" after a positive number, X " DB" after a negative one, which then
// shows without its sign; E the point and comma exchanged in numbers, day
// and month in dates and date-like strings; D a template of the date
// format; S<n> the first n characters of the result.
//
// In a template for a number, 9 and # are digits, * and $ digits whose
// leading blanks show as that character, . the decimal point; a comma shows
// only after a digit, else as the character before it (a blank, the fill,
// the sign moved onto it); anything else stands as it is. A number that
// does not fit shows its digits and commas as asterisks, its point and the
// template's other characters kept. Without digits in the template the
// number keeps its own width and decimals.
//
// In a template for a string, ! takes the next character in upper case,
// Y shows Y for t, T, y or Y and N for anything else, 9 # A N L X take it as
// it is; any other character is put in its place and, without R, the
// value's character there is dropped. The result ends with the template or,
// without R, with the value. A logical shows T or F at L or #, Y or N at Y;
// a date as DTOC. NIL, arrays and blocks are an argument error.
#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "host/ascii.h"
#include "host/date.h"
#include "rtl/builtins_support.h"
#include "rtl/console_format.h"

namespace dosgfx {

namespace {

struct Picture {
    bool upper = false;       // @!
    bool insert = false;      // @R
    bool zero_blank = false;  // @Z
    bool left = false;        // @B
    bool parens = false;      // @(
    bool parens_tight = false;// @)
    bool credit = false;      // @C
    bool debit = false;       // @X
    bool european = false;    // @E
    bool date = false;        // @D
    size_t width = 0;         // @S<n>; 0: the whole result
    std::string mask;
};

Picture parse_picture(std::string_view text)
{
    Picture p;
    if (text.empty() || text[0] != '@') {
        p.mask = text;
        return p;
    }
    size_t i = 1;
    for (; i < text.size() && text[i] != ' ' && text[i] != '\t'; ++i) {
        switch (ascii_upper(text[i])) {
        case '!': p.upper = true; break;
        case 'R': p.insert = true; break;
        case 'Z': p.zero_blank = true; break;
        case 'B': p.left = true; break;
        case '(': p.parens = true; break;
        case ')': p.parens_tight = true; break;
        case 'C': p.credit = true; break;
        case 'X': p.debit = true; break;
        case 'E': p.european = true; break;
        case 'D': p.date = true; break;
        case 'S':
            p.width = 0;
            while (i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '9' && p.width < max_string_bytes)
                p.width = p.width * 10 + static_cast<size_t>(text[++i] - '0');
            break;
        default: break;  // K (GET's) and others change nothing here
        }
    }
    if (i < text.size())
        p.mask = text.substr(i + 1);
    return p;
}

// The date format as a template: its letters as `slot`, the rest as it is.
std::string date_template(std::string_view format, char slot)
{
    std::string shown = date_text(julian_day(2000, 1, 1), format);
    std::string out;
    for (size_t i = 0; i < shown.size(); ++i)
        out += (shown[i] >= '0' && shown[i] <= '9') ? slot : shown[i];
    return out;
}

// Day and month of a date-like text change places (the first two
// characters with the fourth and fifth), as E does.
void exchange_day_and_month(std::string& text)
{
    if (text.size() >= 5) {
        std::swap(text[0], text[3]);
        std::swap(text[1], text[4]);
    }
}

bool is_string_slot(char c)
{
    switch (c) {
    case '#': case '9': case 'a': case 'A': case 'l': case 'L': case 'n': case 'N': case 'x': case 'X':
        return true;
    default:
        return false;
    }
}

std::string transform_string(const std::string& value, const Picture& p, const DisplaySettings& display)
{
    std::string mask = (p.date || p.european) ? date_template(display.date_format, 'X') : p.mask;
    std::string out;
    if (mask.empty()) {
        out = p.upper ? ascii_upper(std::string_view(value)) : value;
    } else {
        size_t next = 0;
        for (char m : mask) {
            bool slot = m == '!' || m == 'y' || m == 'Y' || is_string_slot(m);
            if (next < value.size()) {
                char c = value[next++];
                if (m == '!')
                    out += ascii_upper(c);
                else if (m == 'y' || m == 'Y')
                    out += (c == 't' || c == 'T' || c == 'y' || c == 'Y') ? 'Y' : 'N';
                else if (slot)
                    out += p.upper ? ascii_upper(c) : c;
                else {
                    out += m;
                    if (p.insert)
                        --next;  // R: the template's character goes between
                }
            } else if (!p.insert) {
                break;
            } else {
                out += slot ? ' ' : m;
            }
        }
        // R with a template of no slots: the value follows it.
        if (p.insert && next == 0 && !value.empty())
            out += p.upper ? ascii_upper(std::string_view(value)) : value;
    }
    if (p.european)
        exchange_day_and_month(out);
    return out;
}

bool is_digit_slot(char c)
{
    return c == '9' || c == '#' || c == '*' || c == '$';
}

// The text of a number in a picture, and where the parentheses' field
// starts (past a leading one of @( ).
struct NumberText {
    std::string text;
    size_t start = 0;
};

NumberText transform_number(const Number& number, const Picture& p, const DisplaySettings& display)
{
    std::string mask = p.date ? date_template(display.date_format, '9') : p.mask;
    // The digits the template holds: width counts the point with the
    // decimals.
    int width = 0;
    int decimals = 0;
    size_t point = mask.find('.');
    for (size_t i = 0; i < mask.size(); ++i)
        if (is_digit_slot(mask[i])) {
            ++width;
            if (point != std::string::npos && i > point)
                ++decimals;
        }
    if (decimals > 0)
        ++width;
    bool no_whole_slots = false;
    if (width == 0) {
        // Without digits: the number's own width and decimals (SET FIXED
        // widens an integer's field and gives others its decimals).
        width = number_width(number);
        decimals = number.integer ? 0 : number.decimals;
        if (display.fixed) {
            if (number.integer)
                width += 2 + 2 * display.decimals;
            else
                decimals = display.decimals;
        }
        if (decimals > 0)
            width += decimals + 1;
    } else if (decimals > 0 && width - decimals == 1) {
        // Only a point and decimals: room for the zero before the point,
        // which then gives way.
        no_whole_slots = true;
        ++width;
    }
    width = std::min(width, static_cast<int>(max_string_bytes));
    double value = number.value;
    bool negative = value < 0;
    double shown = (negative && (p.debit || p.parens || p.parens_tight)) ? -value : value;
    std::string digits = number_text(Number{shown, false, decimals}, width, decimals);
    if (no_whole_slots) {
        if (digits[0] != '0')
            digits = "." + std::string(digits.size() - 2, '*');
        else
            digits.erase(0, 1);
    }

    NumberText r;
    std::string& out = r.text;
    if (mask.empty()) {
        out = digits;
        if (p.european)
            if (size_t dot = out.find('.'); dot != std::string::npos)
                out[dot] = ',';
    } else {
        out = mask;
        size_t next = 0;
        for (size_t i = 0; i < mask.size(); ++i) {
            char m = mask[i];
            bool more = next < digits.size();
            if (m == '9' || m == '#') {
                out[i] = more ? digits[next++] : ' ';
            } else if (m == '$' || m == '*') {
                out[i] = !more ? ' ' : digits[next] == ' ' ? m : digits[next];
                next += more ? 1 : 0;
            } else if (m == '.' && more) {
                out[i] = p.european ? ',' : '.';
                ++next;
            } else if (m == ',' && i > 0 && more) {
                char before = out[i - 1];
                if (before >= '0' && before <= '9') {
                    out[i] = p.european ? '.' : ',';
                } else {
                    // No digit before it: the comma shows as what is there,
                    // and a sign moves onto it.
                    out[i] = before;
                    if (before == '-')
                        out[i - 1] = i > 1 && out[i - 2] != '$' ? out[i - 2] : ' ';
                }
            }
        }
    }
    if (negative) {
        if (p.parens_tight) {
            size_t at = 0;
            if (!mask.empty() && out.size() > 1 && out[0] == mask[0] && (mask[0] == '*' || mask[0] == '$') &&
                out[1] == ' ')
                ++at;
            while (at + 1 < out.size() && out[at + 1] == ' ')
                ++at;
            if (!out.empty())
                out[at] = '(';
            out += ')';
        } else if (p.parens) {
            if (!out.empty())
                out[0] = '(';
            out += ')';
            r.start = 1;
        }
        if (p.debit)
            out += " DB";
    } else if (p.credit && value > 0) {
        out += " CR";
    }
    return r;
}

std::string transform_logical(bool value, const Picture& p, const DisplaySettings& display)
{
    std::string mask = (p.date || p.european) ? date_template(display.date_format, '9') : p.mask;
    std::string out;
    bool done = false;
    for (size_t i = 0; i < mask.size() || !done; ++i) {
        char m = i < mask.size() ? mask[i] : 'L';
        if (m == 'y' || m == 'Y')
            out += done ? ' ' : (value ? 'Y' : 'N');
        else if (m == '#' || m == 'l' || m == 'L')
            out += done ? ' ' : (value ? 'T' : 'F');
        else
            out += m;
        done = done || m == 'y' || m == 'Y' || m == '#' || m == 'l' || m == 'L';
        if (!p.insert || i >= mask.size())
            break;
    }
    return out;
}

}  // namespace

std::string transform_text(const Value& value, std::string_view picture, const DisplaySettings& display)
{
    if (picture.empty()) {
        switch (value.type()) {
        case Value::Type::character:
            return value.as_string();
        case Value::Type::numeric: {
            Number n = value.as_number();
            if (n.integer && display.fixed)
                return number_text(n, number_width(n) + 2 + 2 * display.decimals, 0);
            return console_text(value, display);
        }
        case Value::Type::date:
            return date_text(value.as_date(), display.date_format);
        case Value::Type::logical:
            return value.as_logical() ? "T" : "F";
        default:
            argument_error(1, "character, numeric, logical or a date");
        }
    }
    Picture p = parse_picture(picture);
    std::string out;
    size_t start = 0;
    bool blank = p.zero_blank;
    switch (value.type()) {
    case Value::Type::character:
        out = transform_string(value.as_string(), p, display);
        break;
    case Value::Type::numeric: {
        NumberText r = transform_number(value.as_number(), p, display);
        out = std::move(r.text);
        start = r.start;
        blank = blank && value.as_double() == 0;
        break;
    }
    case Value::Type::logical:
        out = transform_logical(value.as_logical(), p, display);
        break;
    case Value::Type::date:
        out = date_text(value.as_date(), display.date_format);
        if (p.european)
            exchange_day_and_month(out);
        break;
    default:
        argument_error(1, "character, numeric, logical or a date");
    }
    if (blank) {
        out.assign(out.size(), ' ');
    } else if (p.left) {
        size_t first = out.find_first_not_of(' ', start);
        if (first != std::string::npos && first > start) {
            std::string moved = out.substr(first);
            out = out.substr(0, start) + moved + std::string(first - start, ' ');
        }
    }
    if (p.width > 0 && out.size() > p.width)
        out.resize(p.width);
    return out;
}

namespace {

Value transform(BuiltinContext& context, const Args& args)
{
    const Value* v = arg(args, 1);
    if (v == nullptr)
        argument_error(1, "character, numeric, logical or a date");
    const Value* picture = arg(args, 2);
    if (picture != nullptr && !picture->is_nil() && !picture->is_string())
        argument_error(2, "character");
    std::string_view text = picture != nullptr && picture->is_string() ? std::string_view(picture->as_string())
                                                                        : std::string_view();
    return Value::string(transform_text(*v, text, context.state.display()));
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
