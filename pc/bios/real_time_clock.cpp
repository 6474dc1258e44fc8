/*
 * Keeps civil time as an offset added to the whole seconds of virtual time, so the clock moves on
 * without any event of its own. Each service call splits that sum into a day number and a second
 * of the day, and converts them through the calendar helpers and packed BCD. Setting the time or
 * date only replaces the offset. The alarm is a single pending clock event whose due time depends
 * on the offset, so changing either the offset or the alarm time has to rebuild it.
 */
#include "pc/bios/real_time_clock.h"

#include <ctime>

namespace pc {

namespace {

constexpr int64_t seconds_per_day = 86400;

// Rounds towards minus infinity where plain division truncates towards zero. Times before 1970
// thus keep a second of the day in 0..86399: second -1 gives day -1 and second 86399.
int64_t floor_div(int64_t a, int64_t b)
{
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

// Keeps the last two decimal digits only: 59 becomes 59h, and a hundreds digit would be dropped.
uint8_t to_bcd(unsigned value)
{
    return static_cast<uint8_t>(((value / 10) % 10) << 4 | (value % 10));
}

// The value of a packed BCD byte, or nothing when a digit is not 0-9.
std::optional<unsigned> from_bcd(uint8_t bcd)
{
    unsigned high = bcd >> 4;
    unsigned low = bcd & 0x0F;
    if (high > 9 || low > 9)
        return std::nullopt;
    return high * 10 + low;
}

// Hours, minutes, seconds in BCD as a second of the day, when they make one.
std::optional<uint32_t> second_of_day(uint8_t hours, uint8_t minutes, uint8_t seconds)
{
    auto h = from_bcd(hours);
    auto m = from_bcd(minutes);
    auto s = from_bcd(seconds);
    if (!h || !m || !s || *h > 23 || *m > 59 || *s > 59)
        return std::nullopt;
    return static_cast<uint32_t>(*h * 3600 + *m * 60 + *s);
}

bool is_leap(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The month must be 1..12, since it indexes the table unchecked.
unsigned days_in_month(int year, unsigned month)
{
    constexpr unsigned days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && is_leap(year) ? 29 : days[month - 1];
}

}  // namespace

// Counts whole 400-year eras from 0000-03-01, so that the leap day is the
// last day of its year.
int64_t days_from_civil(int year, unsigned month, unsigned day)
{
    // January and February count as months 10 and 11 of the year before.
    const int64_t y = static_cast<int64_t>(year) - (month <= 2 ? 1 : 0);
    const int64_t era = floor_div(y, 400);
    const int64_t year_of_era = y - era * 400;                                       // 0..399
    // Months from March repeat lengths of 31, 30, 31, 30, 31, which is 153 days in five months;
    // the rounded division gives the days before a month, 31 for April and 61 for May.
    const int64_t day_of_year = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;  // 0..365
    const int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
    // An era has 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01, which
    // therefore comes out as 0.
    return era * 146097 + day_of_era - 719468;
}

void civil_from_days(int64_t days, int* year, unsigned* month, unsigned* day)
{
    days += 719468;
    const int64_t era = floor_div(days, 146097);
    const int64_t day_of_era = days - era * 146097;                                          // 0..146096
    // Takes out the leap days so far before dividing by 365. The last term keeps day 146096, the
    // era's own leap day, in year 399 instead of 400.
    const int64_t year_of_era = (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
    const int64_t day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
    const int64_t mp = (5 * day_of_year + 2) / 153;                                          // 0..11, from March
    *day = static_cast<unsigned>(day_of_year - (153 * mp + 2) / 5 + 1);
    *month = static_cast<unsigned>(mp < 10 ? mp + 3 : mp - 9);
    *year = static_cast<int>(year_of_era + era * 400 + (*month <= 2 ? 1 : 0));
}

RealTimeClock::RealTimeClock(Clock& clock, int64_t start_seconds, std::function<void()> alarm)
    : clock_(clock), offset_seconds_(start_seconds), alarm_(std::move(alarm))
{
    // Virtual time may already have run, so its seconds are taken off to make the clock read
    // start_seconds now.
    offset_seconds_ -= static_cast<int64_t>(clock_.now() / pit_input_hz);
}

RealTimeClock::~RealTimeClock()
{
    // The pending event holds this object's pointer and must not outlive it.
    if (alarm_event_)
        clock_.cancel(*alarm_event_);
}

int64_t RealTimeClock::host_local_seconds()
{
    std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local) == nullptr)
        return static_cast<int64_t>(now);
    return days_from_civil(local.tm_year + 1900, static_cast<unsigned>(local.tm_mon + 1),
                           static_cast<unsigned>(local.tm_mday)) *
               seconds_per_day +
           local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
}

int64_t RealTimeClock::now_seconds() const
{
    return offset_seconds_ + static_cast<int64_t>(clock_.now() / pit_input_hz);
}

void RealTimeClock::set_now_seconds(int64_t seconds)
{
    // The part of a second already elapsed is kept: seconds still turn over at the same points of
    // virtual time.
    offset_seconds_ = seconds - static_cast<int64_t>(clock_.now() / pit_input_hz);
    schedule_alarm();
}

void RealTimeClock::schedule_alarm()
{
    // Dropping the old event first keeps at most one pending, and with no alarm time set this is
    // all that happens, which is how function 07h cancels.
    if (alarm_event_) {
        clock_.cancel(*alarm_event_);
        alarm_event_.reset();
    }
    if (!alarm_second_of_day_)
        return;
    // The next whole second at which the clock reads the alarm time.
    const int64_t now = now_seconds();
    // At 23:00:00 an alarm for 06:00:00 gives 21600 - 82800 = -61200, and a day more makes 25200
    // seconds. A wait of 0 also becomes a full day, so a ringing alarm does not schedule itself
    // again for the same second.
    int64_t wait = static_cast<int64_t>(*alarm_second_of_day_) - (now - floor_div(now, seconds_per_day) * seconds_per_day);
    if (wait <= 0)
        wait += seconds_per_day;
    // Clock seconds turn over when virtual time crosses a whole second.
    const uint64_t second_start = clock_.now() / pit_input_hz * pit_input_hz;
    const uint64_t when = second_start + static_cast<uint64_t>(wait) * pit_input_hz;
    alarm_event_ = clock_.schedule(when, [this] {
        // This event is already running, so its id is forgotten before schedule_alarm could cancel
        // it. The next day's event is in place before the callback runs, so a callback that
        // cancels the alarm reaches it.
        alarm_event_.reset();
        schedule_alarm();  // again the next day
        if (alarm_)
            alarm_();
    });
}

void RealTimeClock::service(Regs& r)
{
    const int64_t now = now_seconds();
    const int64_t days = floor_div(now, seconds_per_day);
    const auto in_day = static_cast<uint32_t>(now - days * seconds_per_day);
    bool ok = true;
    switch (r.ah()) {
    case 0x02:
        r.set_ch(to_bcd(in_day / 3600));
        r.set_cl(to_bcd(in_day / 60 % 60));
        r.set_dh(to_bcd(in_day % 60));
        r.set_dl(0x00);
        break;
    case 0x03:
        // Only the second of the day changes; the date stays.
        if (auto second = second_of_day(r.ch(), r.cl(), r.dh()))
            set_now_seconds(days * seconds_per_day + *second);
        else
            ok = false;
        break;
    case 0x04: {
        int year = 0;
        unsigned month = 0, day = 0;
        civil_from_days(days, &year, &month, &day);
        r.set_ch(to_bcd(static_cast<unsigned>(year / 100)));
        r.set_cl(to_bcd(static_cast<unsigned>(year % 100)));
        r.set_dh(to_bcd(month));
        r.set_dl(to_bcd(day));
        break;
    }
    case 0x05: {
        auto century = from_bcd(r.ch());
        auto year = from_bcd(r.cl());
        auto month = from_bcd(r.dh());
        auto day = from_bcd(r.dl());
        if (!century || !year || !month || !day || *month < 1 || *month > 12) {
            ok = false;
            break;
        }
        const int full_year = static_cast<int>(*century * 100 + *year);
        // The month is checked before this, as days_in_month needs it valid. 29 February passes
        // for 2000 but not for 1900.
        if (*day < 1 || *day > days_in_month(full_year, *month)) {
            ok = false;
            break;
        }
        set_now_seconds(days_from_civil(full_year, *month, *day) * seconds_per_day + in_day);
        break;
    }
    case 0x06:
        // Ringing does not clear the alarm time, so this still refuses after the alarm has rung.
        if (alarm_second_of_day_) {
            ok = false;  // one alarm at a time: cancel it first
        } else if (auto second = second_of_day(r.ch(), r.cl(), r.dh())) {
            alarm_second_of_day_ = *second;
            schedule_alarm();
        } else {
            ok = false;
        }
        break;
    case 0x07:
        alarm_second_of_day_.reset();
        schedule_alarm();
        break;
    default:
        // Returns before the carry flag is written, leaving the registers as they came.
        return;
    }
    r.set_flag(flag::carry, !ok);
}

}  // namespace pc
