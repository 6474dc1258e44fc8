// Dates and the time of day: DATE CTOD DTOC DTOS YEAR MONTH DAY DOW CDOW
// CMONTH, SECONDS and TIME. Dates are written MM/DD/YY; a two-digit year
// read by CTOD lies in the hundred years from SET EPOCH on (1900: 1900-1999).
// The time of day is the virtual PC's: the BIOS tick count since midnight,
// the clock that INKEY's waits and the idle time run on.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "host/date.h"
#include "rtl/builtins_support.h"

namespace dosgfx {

namespace {

// YEAR shows in 5 columns, MONTH, DAY and DOW in 3.
constexpr int year_width = 5;
constexpr int part_width = 3;

constexpr const char* day_names[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
constexpr const char* month_names[12] = {"January", "February", "March",     "April",   "May",      "June",
                                         "July",    "August",   "September", "October", "November", "December"};

int32_t date_arg(const Args& args, int n)
{
    const Value* v = arg(args, n);
    if (v == nullptr || !v->is_date())
        argument_error(n, "a date");
    return v->as_date();
}

// The civil date of a date argument; nullopt for the empty date.
std::optional<CivilDate> civil_arg(const Args& args, int n)
{
    int32_t jd = date_arg(args, n);
    if (jd <= 0)
        return std::nullopt;
    return civil_date(jd);
}

Value date(BuiltinContext&, const Args&)
{
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return Value::date(julian_day(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday));
}

// CTOD: the day, month and year in the order of the date format (SET
// DATE), as runs of digits between any other characters; a date that does
// not exist, or text without three numbers, is the empty date. A year of
// one or two digits lies in the hundred years from SET EPOCH on.
Value ctod(BuiltinContext& context, const Args& args)
{
    const std::string& text = string_arg(args, 1);
    // Which part each run of digits is: the order of the format's letters.
    char order[3] = {'m', 'd', 'y'};
    {
        int seen = 0;
        char found[3] = {};
        for (char f : context.state.text(set_number::dateformat)) {
            char c = static_cast<char>(f | 0x20);
            if ((c == 'd' || c == 'm' || c == 'y') && std::find(found, found + seen, c) == found + seen && seen < 3)
                found[seen++] = c;
        }
        if (seen == 3)
            std::copy(found, found + 3, order);
    }
    long parts[3] = {0, 0, 0};
    int digits_of[3] = {0, 0, 0};
    int found = 0;
    size_t i = 0;
    while (found < 3 && i < text.size()) {
        if (text[i] < '0' || text[i] > '9') {
            ++i;
            continue;
        }
        long n = 0;
        int digits = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            if (n < 100000)
                n = n * 10 + (text[i] - '0');
            ++digits;
            ++i;
        }
        digits_of[found] = digits;
        parts[found++] = n;
    }
    if (found < 3)
        return Value::date(0);
    long year = 0, month = 0, day = 0;
    int digits_of_year = 0;
    for (int k = 0; k < 3; ++k) {
        if (order[k] == 'y') {
            year = parts[k];
            digits_of_year = digits_of[k];
        } else if (order[k] == 'm') {
            month = parts[k];
        } else {
            day = parts[k];
        }
    }
    if (digits_of_year <= 2) {
        int epoch = context.state.epoch();
        year += epoch / 100 * 100;
        if (year < epoch)
            year += 100;
    }
    if (year > 9999)
        return Value::date(0);
    return Value::date(julian_day(static_cast<int>(year), static_cast<int>(month), static_cast<int>(day)));
}

Value dtoc(BuiltinContext& context, const Args& args)
{
    return Value::string(date_text(date_arg(args, 1), context.state.display().date_format));
}

Value dtos(BuiltinContext&, const Args& args)
{
    std::optional<CivilDate> d = civil_arg(args, 1);
    if (!d)
        return Value::string("        ");
    char text[16];
    std::snprintf(text, sizeof text, "%04d%02d%02d", d->year, d->month, d->day);
    return Value::string(text);
}

Value year(BuiltinContext&, const Args& args)
{
    std::optional<CivilDate> d = civil_arg(args, 1);
    return Value::number(Number{static_cast<double>(d ? d->year : 0), true, 0, year_width});
}

Value month(BuiltinContext&, const Args& args)
{
    std::optional<CivilDate> d = civil_arg(args, 1);
    return Value::number(Number{static_cast<double>(d ? d->month : 0), true, 0, part_width});
}

Value day(BuiltinContext&, const Args& args)
{
    std::optional<CivilDate> d = civil_arg(args, 1);
    return Value::number(Number{static_cast<double>(d ? d->day : 0), true, 0, part_width});
}

// Sunday is 1; the empty date is day 0.
int weekday(int32_t jd)
{
    return jd <= 0 ? 0 : static_cast<int>((int64_t{jd} + 1) % 7) + 1;
}

Value dow(BuiltinContext&, const Args& args)
{
    return Value::number(Number{static_cast<double>(weekday(date_arg(args, 1))), true, 0, part_width});
}

Value cdow(BuiltinContext&, const Args& args)
{
    int d = weekday(date_arg(args, 1));
    return Value::string(d == 0 ? "" : day_names[d - 1]);
}

Value cmonth(BuiltinContext&, const Args& args)
{
    std::optional<CivilDate> d = civil_arg(args, 1);
    return Value::string(d ? month_names[d->month - 1] : "");
}

double seconds_since_midnight(BuiltinContext& context)
{
    return context.host.seconds_since_midnight();
}

Value seconds(BuiltinContext& context, const Args&)
{
    return Value::number(std::round(seconds_since_midnight(context) * 100) / 100, 2);
}

Value time(BuiltinContext& context, const Args&)
{
    long s = static_cast<long>(seconds_since_midnight(context)) % 86400;
    char text[16];
    std::snprintf(text, sizeof text, "%02ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
    return Value::string(text);
}

constexpr Builtin table[] = {
    {"DATE", date}, {"CTOD", ctod},   {"DTOC", dtoc},   {"DTOS", dtos},       {"YEAR", year},
    {"MONTH", month}, {"DAY", day},   {"DOW", dow},     {"CDOW", cdow},       {"CMONTH", cmonth},
    {"SECONDS", seconds}, {"TIME", time},
};

}  // namespace

std::span<const Builtin> date_builtins()
{
    return table;
}

}  // namespace dosgfx
