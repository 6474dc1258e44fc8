#include "rtl/console_format.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "host/date.h"

namespace dosgfx {

namespace {

constexpr int usual_width = 10;
constexpr int wide_width = 20;
// The digits a number keeps: past them a number shows zeros.
constexpr int significant_digits = 16;

// The first 16 significant digits of |value| (> 0) and the power of ten of
// the first: |value| is about 0.d1d2...d16 * 10^(exponent + 1).
struct Digits {
    char digits[significant_digits];
    int exponent;
};

Digits significant(double magnitude)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*e", significant_digits - 1, magnitude);
    Digits d{};
    // d.ddddddddddddddde[+-]x
    d.digits[0] = buffer[0];
    for (int i = 1; i < significant_digits; ++i)
        d.digits[i] = buffer[i + 1];
    d.exponent = std::atoi(buffer + significant_digits + 2);
    return d;
}

}  // namespace

std::string decimal_text(double value, int decimals)
{
    decimals = std::clamp(decimals, 0, max_shown_decimals);
    std::string whole = "0";
    std::string fraction(static_cast<size_t>(decimals), '0');
    bool shows_nonzero = false;
    double magnitude = std::fabs(value);
    if (magnitude > 0 && std::isfinite(magnitude)) {
        Digits d = significant(magnitude);
        // The digits in order, place 0 the first; digit i stands for
        // 10^(exponent - i). Those kept end at the last place shown.
        int kept = d.exponent + 1 + decimals;  // how many of them are shown
        std::string digits(d.digits, significant_digits);
        int top = d.exponent;                  // the power of the first digit
        if (kept < significant_digits) {
            if (kept < 0) {
                digits.clear();
            } else {
                // Half away from zero; a tail of 4 and then only 9s to the
                // sixteenth digit is a half that the binary form fell short
                // of (8.995 is 8.99499999...), and rounds up too.
                std::string_view tail = std::string_view(digits).substr(static_cast<size_t>(kept));
                bool up = tail[0] >= '5' ||
                          (tail[0] == '4' && tail.size() >= 2 && tail.find_first_not_of('9', 1) == std::string_view::npos);
                digits.resize(static_cast<size_t>(kept));
                if (up) {
                    int i = kept - 1;
                    for (; i >= 0 && digits[static_cast<size_t>(i)] == '9'; --i)
                        digits[static_cast<size_t>(i)] = '0';
                    if (i >= 0) {
                        ++digits[static_cast<size_t>(i)];
                    } else {
                        digits.insert(digits.begin(), '1');
                        ++top;
                    }
                }
            }
        }
        // Lay the digits out around the point, zeros past the sixteenth.
        if (!digits.empty() && digits.find_first_not_of('0') != std::string::npos) {
            shows_nonzero = true;
            auto digit_at = [&](int power) {
                int i = top - power;
                return i >= 0 && static_cast<size_t>(i) < digits.size() ? digits[static_cast<size_t>(i)] : '0';
            };
            whole.clear();
            for (int power = std::max(top, 0); power >= 0; --power)
                whole += digit_at(power);
            for (int i = 0; i < decimals; ++i)
                fraction[static_cast<size_t>(i)] = digit_at(-1 - i);
        }
    }
    std::string text = (value < 0 && shows_nonzero) ? "-" + whole : whole;
    if (decimals > 0)
        text += '.' + fraction;
    return text;
}

int number_width(const Number& number)
{
    if (number.width > 0)
        return number.width;
    return (number.value > 9999999999.0 || number.value < -999999999.0) ? wide_width : usual_width;
}

std::string number_text(const Number& number, std::optional<int> width, std::optional<int> decimals)
{
    int places = std::clamp(decimals.value_or(number.integer ? 0 : number.decimals), 0, max_shown_decimals);
    int field = width ? *width : number_width(number) + (places > 0 ? places + 1 : 0);
    if (field <= 0)
        return "";
    if (!std::isfinite(number.value) || places >= field)
        return std::string(static_cast<size_t>(field), '*');
    std::string text = decimal_text(number.value, places);
    if (text.size() > static_cast<size_t>(field))
        return std::string(static_cast<size_t>(field), '*');
    return std::string(static_cast<size_t>(field) - text.size(), ' ') + text;
}

std::string date_text(int32_t julian_day, std::string_view format)
{
    CivilDate date;
    bool empty = julian_day <= 0;
    if (!empty)
        date = civil_date(julian_day);
    std::string text;
    for (size_t i = 0; i < format.size();) {
        char c = static_cast<char>(format[i] | 0x20);
        if (c != 'y' && c != 'm' && c != 'd') {
            text += format[i++];
            continue;
        }
        size_t run = 1;
        while (i + run < format.size() && static_cast<char>(format[i + run] | 0x20) == c)
            ++run;
        i += run;
        int part = c == 'y' ? date.year : c == 'm' ? date.month : date.day;
        size_t digits = c == 'y' ? (run >= 3 ? 4 : 2) : 2;
        if (c == 'y' && digits == 2)
            part %= 100;
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "%0*d", static_cast<int>(digits), std::abs(part) % 10000);
        std::string shown = empty ? std::string(digits, ' ') : std::string(buffer);
        // A run longer than its digits keeps its length, padded with blanks.
        if (run > digits)
            shown.append(run - digits, ' ');
        text += shown;
    }
    return text;
}

std::string console_text(const Value& value, const DisplaySettings& settings)
{
    switch (value.type()) {
    case Value::Type::nil:
        return "NIL";
    case Value::Type::character:
        return value.as_string();
    case Value::Type::numeric:
        if (settings.fixed)
            return number_text(value.as_number(), std::nullopt, settings.decimals);
        return number_text(value.as_number());
    case Value::Type::logical:
        return value.as_logical() ? ".T." : ".F.";
    case Value::Type::array:
        return "{...}";
    case Value::Type::date:
        return date_text(value.as_date(), settings.date_format);
    case Value::Type::block:
        return "{||...}";
    case Value::Type::object:
        return "{...}";
    }
    return "";
}

}  // namespace dosgfx
