// Dates and the time of day.
#include <ctime>

#include "builtin_cases.h"
#include "host/date.h"
#include "host/host_fixture.h"

namespace hosttest {
namespace {

using namespace dosgfx;
using DateBuiltins = HostTest;

Value day_of(int year, int month, int day)
{
    return Value::date(julian_day(year, month, day));
}

TEST_F(DateBuiltins, ReadWriteAndTakeApart)
{
    const Value empty = Value::date(0);
    const CallCase cases[] = {
        {"CTOD", {S("02/28/00")}, day_of(1900, 2, 28)},  // two digits: the 1900s
        {"CTOD", {S("03/01/00")}, day_of(1900, 3, 1)},
        {"CTOD", {S("12/31/1999")}, day_of(1999, 12, 31)},
        {"CTOD", {S("2-29-2000")}, day_of(2000, 2, 29)},
        {"CTOD", {S("02/29/1900")}, empty},  // no such day
        {"CTOD", {S("13/01/99")}, empty},
        {"CTOD", {S("  /  /  ")}, empty},
        {"CTOD", {S("")}, empty},
        {"CTOD", {S("01/02")}, empty},
        {"DTOC", {day_of(2024, 7, 4)}, S("07/04/24")},
        {"DTOC", {empty}, S("  /  /  ")},
        {"DTOS", {day_of(1999, 1, 9)}, S("19990109")},
        {"DTOS", {empty}, S("        ")},
        {"YEAR", {day_of(1999, 1, 9)}, W(1999, 5)},
        {"MONTH", {day_of(1999, 1, 9)}, W(1, 3)},
        {"DAY", {day_of(1999, 1, 9)}, W(9, 3)},
        {"YEAR", {empty}, W(0, 5)},
        {"DOW", {day_of(2000, 1, 1)}, W(7, 3)},  // a Saturday; Sunday is 1
        {"DOW", {day_of(2000, 1, 2)}, W(1, 3)},
        {"DOW", {empty}, W(0, 3)},
        {"CDOW", {day_of(2000, 1, 3)}, S("Monday")},
        {"CDOW", {empty}, S("")},
        {"CMONTH", {day_of(2000, 9, 3)}, S("September")},
        {"CMONTH", {empty}, S("")},
    };
    expect_calls(host, cases);
    // The day after 28 February 1900 is 1 March: 1900 was no leap year.
    EXPECT_EQ(host.call("CTOD", {S("03/01/00")}).as_date() - host.call("CTOD", {S("02/28/00")}).as_date(), 1);
}

TEST_F(DateBuiltins, EpochMovesTwoDigitYears)
{
    host.call("SET", {I(5), I(1950)});
    EXPECT_EQ(host.call("CTOD", {S("01/01/49")}), day_of(2049, 1, 1));
    EXPECT_EQ(host.call("CTOD", {S("01/01/50")}), day_of(1950, 1, 1));
}

TEST_F(DateBuiltins, TodayIsTheHostsDate)
{
    std::time_t before = std::time(nullptr);
    Value today = host.call("DATE", {});
    std::time_t after = std::time(nullptr);
    auto jd = [](std::time_t t) {
        std::tm local{};
        localtime_r(&t, &local);
        return julian_day(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    };
    ASSERT_TRUE(today.is_date());
    EXPECT_TRUE(today.as_date() == jd(before) || today.as_date() == jd(after));
}

TEST_F(DateBuiltins, TimeOfDayRunsOnThePcsClock)
{
    Value start = host.call("SECONDS", {});
    ASSERT_TRUE(start.is_number());
    EXPECT_EQ(start.as_number().decimals, 2);
    EXPECT_NEAR(start.as_double(), 8 * 3600.0, 0.1);  // the PC boots at 08:00:00
    host.call("INKEY", {N(2.5, 1)});  // no key: waits 2.5 s of the PC's time
    double waited = host.call("SECONDS", {}).as_double() - start.as_double();
    EXPECT_NEAR(waited, 2.5, 0.06);  // to the tick
    EXPECT_EQ(host.call("TIME", {}), S("08:00:02"));

    // A loop that only watches the clock still sees it move.
    double until = host.call("SECONDS", {}).as_double() + 0.5;
    int passes = 0;
    while (host.call("SECONDS", {}).as_double() < until && passes < 1000000)
        ++passes;
    EXPECT_LT(passes, 1000000);

    // An hour and a bit later on the BIOS tick count.
    machine.memory().write32(0x46C, static_cast<uint32_t>(3725.5 * 18.2065));
    EXPECT_EQ(host.call("TIME", {}), S("01:02:05"));
    EXPECT_NEAR(host.call("SECONDS", {}).as_double(), 3725.5, 0.06);
}

TEST_F(DateBuiltins, BadArguments)
{
    const ErrorCase cases[] = {
        {"DTOC", {S("01/01/00")}, "argument error: argument 1 is not a date"},
        {"YEAR", {I(2000)}, "argument error: argument 1 is not a date"},
        {"CTOD", {day_of(2000, 1, 1)}, "argument error: argument 1 is not character"},
    };
    expect_errors(host, cases);
}

}  // namespace
}  // namespace hosttest
