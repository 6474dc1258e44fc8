// How the runtime library shows values: what QOUT and QQOUT print, what STR
// and DTOC give.
//
// A number shows its integer part in its own width (a literal of ten or more
// digits, VAL, DAY, ... keep one) or in the width of its size: 10 columns,
// 20 for one above 9999999999 or below -999999999; a number with decimals
// adds the point and its decimals. Only 16 significant digits are shown, the
// places after them as zeros, and a number rounds half away from zero at the
// last place shown. A number too wide for its columns shows as asterisks.
// Logicals print as .T. and .F., NIL as NIL, arrays as {...}, dates in the
// date format (SET DATE).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "host/value.h"

namespace dosgfx {

// The settings that change how values are shown (SET FIXED, SET DECIMALS,
// SET DATE FORMAT).
struct DisplaySettings {
    bool fixed = false;   // numbers shown with `decimals` places
    int decimals = 2;     // SET DECIMALS
    std::string_view date_format = "mm/dd/yy";
};

std::string console_text(const Value& value, const DisplaySettings& settings = {});

// The columns a number's integer part takes when shown: its own width or
// the width of its size.
int number_width(const Number& number);

// A number in `width` columns with `decimals` digits after the point.
// Without a width, its own integer width and the point and decimals; without
// decimals, the number's own. When it does not fit, `width` asterisks.
std::string number_text(const Number& number, std::optional<int> width = std::nullopt,
                        std::optional<int> decimals = std::nullopt);

// |value| or value with `decimals` places (at most max_shown_decimals): the
// digits, a point when there are decimals, a minus sign in front of a
// negative number that does not show as zero. No padding.
inline constexpr int max_shown_decimals = 255;
std::string decimal_text(double value, int decimals);

// A date in a date format: each run of y, m and d letters (either case)
// is the year (two digits for yy, all four for yyy or more), month or day;
// other characters stand as they are. The empty date has blanks for digits.
std::string date_text(int32_t julian_day, std::string_view format);

}  // namespace dosgfx
