// Calendar dates as the host keeps them: a Julian day number, 0 for the
// empty date. Shown as MM/DD/YY (American order, no century), as the host
// does by default.
#pragma once

#include <cstdint>
#include <string>

namespace dosgfx {

struct CivilDate {
    int year = 0;
    int month = 0;  // 1..12
    int day = 0;    // 1..31
};

// The Julian day number of a Gregorian date; 0 when the date does not exist.
int32_t julian_day(int year, int month, int day);
// The Gregorian date of a Julian day number (day > 0).
CivilDate civil_date(int32_t julian_day);
// MM/DD/YY, or "  /  /  " for the empty date.
std::string date_text(int32_t julian_day);

}  // namespace dosgfx
