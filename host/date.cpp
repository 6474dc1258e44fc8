#include "host/date.h"

#include <algorithm>
#include <cstdio>

namespace dosgfx {

namespace {

bool leap_year(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int days_in_month(int year, int month)
{
    static constexpr int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && leap_year(year) ? 29 : days[month - 1];
}

}  // namespace

int32_t julian_day(int year, int month, int day)
{
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > days_in_month(year, month))
        return 0;
    // Fliegel and Van Flandern's conversion, in integer arithmetic.
    int a = (14 - month) / 12;
    int y = year + 4800 - a;
    int m = month + 12 * a - 3;
    return day + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 32045;
}

CivilDate civil_date(int32_t jd)
{
    // In 64 bits, so that every day number an int holds has a date (far
    // ones come from date arithmetic); the formula needs a + 32044 >= 0.
    int64_t a = std::max<int64_t>(jd, -32044) + 32044;
    int64_t b = (4 * a + 3) / 146097;
    int64_t c = a - 146097 * b / 4;
    int64_t d = (4 * c + 3) / 1461;
    int64_t e = c - 1461 * d / 4;
    int64_t m = (5 * e + 2) / 153;
    CivilDate date;
    date.day = static_cast<int>(e - (153 * m + 2) / 5 + 1);
    date.month = static_cast<int>(m + 3 - 12 * (m / 10));
    date.year = static_cast<int>(100 * b + d - 4800 + m / 10);
    return date;
}

std::string date_text(int32_t jd)
{
    if (jd <= 0)
        return "  /  /  ";
    CivilDate date = civil_date(jd);
    char text[16];
    std::snprintf(text, sizeof text, "%02d/%02d/%02d", date.month, date.day, ((date.year % 100) + 100) % 100);
    return text;
}

}  // namespace dosgfx
