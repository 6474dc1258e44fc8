#include "rtl/console_format.h"

#include "host/date.h"

#include <cmath>
#include <cstdio>

namespace dosgfx {

namespace {

constexpr int integer_width = 10;
constexpr int wide_integer_width = 20;
constexpr int max_decimals = 20;

// |value| rounded to `decimals` places, as digits with the point in place.
std::string fixed_text(double value, int decimals)
{
    double magnitude = std::fabs(value);
    double scale = std::pow(10.0, decimals);
    double scaled = magnitude * scale;
    std::string digits;
    if (scaled < 9.0e15) {
        // Half away from zero, with a few units of the last place of slack
        // so that 2.675 (stored as 2.67499999...) still rounds up, as the
        // host's own rounding does.
        double rounded = std::floor(scaled + 0.5 + scaled * 8.9e-16);
        digits = std::to_string(static_cast<long long>(rounded));
        if (decimals > 0) {
            if (digits.size() <= static_cast<size_t>(decimals))
                digits.insert(0, static_cast<size_t>(decimals) + 1 - digits.size(), '0');
            digits.insert(digits.size() - static_cast<size_t>(decimals), 1, '.');
        }
        if (value < 0 && rounded != 0)
            digits.insert(0, 1, '-');
    } else {
        char buffer[400];
        std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
        digits = buffer;
    }
    return digits;
}

}  // namespace

std::string number_text(const Number& number, std::optional<int> width, std::optional<int> decimals)
{
    int places = decimals.value_or(number.integer ? 0 : number.decimals);
    if (places < 0)
        places = 0;
    if (places > max_decimals)
        places = max_decimals;
    if (!std::isfinite(number.value)) {
        int w = width.value_or(integer_width);
        return std::string(static_cast<size_t>(w > 0 ? w : integer_width), '*');
    }
    std::string text = fixed_text(number.value, places);
    if (width) {
        if (*width <= 0)
            return "";
        if (text.size() > static_cast<size_t>(*width))
            return std::string(static_cast<size_t>(*width), '*');
        return std::string(static_cast<size_t>(*width) - text.size(), ' ') + text;
    }
    int field = std::fabs(number.value) >= 1e10 ? wide_integer_width : integer_width;
    if (places > 0)
        field += places + 1;
    if (text.size() >= static_cast<size_t>(field))
        return text;
    return std::string(static_cast<size_t>(field) - text.size(), ' ') + text;
}

std::string console_text(const Value& value)
{
    switch (value.type()) {
    case Value::Type::nil:
        return "NIL";
    case Value::Type::character:
        return value.as_string();
    case Value::Type::numeric:
        return number_text(value.as_number());
    case Value::Type::logical:
        return value.as_logical() ? ".T." : ".F.";
    case Value::Type::array:
        return "{...}";
    case Value::Type::date:
        return date_text(value.as_date());
    case Value::Type::block:
        return "{||...}";
    case Value::Type::object:
        return "{...}";
    }
    return "";
}

}  // namespace dosgfx
