// The real-time clock through interrupt 1Ah, as a probe program asks it:
// time and date in BCD with the carry clear, setting them, the alarm on
// interrupt 4Ah, and the calendar arithmetic underneath.
#include <gtest/gtest.h>

#include "pc/machine.h"
#include "pc/bios/real_time_clock.h"

namespace {

using pc::Machine;
using pc::Regs;

// 1999-12-31 23:59:50, ten seconds before the century turns.
constexpr int64_t new_years_eve = 10956 * 86400LL + 23 * 3600 + 59 * 60 + 50;


pc::MachineConfig starting_at(int64_t seconds)
{
    pc::MachineConfig config;
    config.rtc_start_seconds = seconds;
    return config;
}

// int 1Ah with AH = function, CX and DX as given, the carry set going in so
// that a service that leaves it alone shows.
Regs rtc_call(Machine& machine, uint8_t function, uint16_t cx = 0, uint16_t dx = 0)
{
    Regs regs;
    regs.set_ah(function);
    regs.cx = cx;
    regs.dx = dx;
    regs.set_flag(pc::flag::carry, true);
    machine.interrupt(0x1A, regs);
    return regs;
}

TEST(RealTimeClock, ReadsTimeAndDateInBcdWithTheCarryClear)
{
    Machine machine(starting_at(new_years_eve));
    Regs time = rtc_call(machine, 0x02);
    EXPECT_FALSE(time.cf());
    EXPECT_EQ(time.cx, 0x2359);  // CH hours, CL minutes
    EXPECT_EQ(time.dx, 0x5000);  // DH seconds, DL no daylight saving
    Regs date = rtc_call(machine, 0x04);
    EXPECT_FALSE(date.cf());
    EXPECT_EQ(date.cx, 0x1999);  // CH century, CL year
    EXPECT_EQ(date.dx, 0x1231);  // DH month, DL day

    // Virtual time moves it on, through midnight and into the new century.
    machine.clock().advance(pc::seconds_to_cycles(12.0));
    EXPECT_EQ(rtc_call(machine, 0x02).cx, 0x0000);
    EXPECT_EQ(rtc_call(machine, 0x02).dx, 0x0200);
    EXPECT_EQ(rtc_call(machine, 0x04).cx, 0x2000);
    EXPECT_EQ(rtc_call(machine, 0x04).dx, 0x0101);
}

TEST(RealTimeClock, SettingTimeAndDateKeepsTheOtherAndRefusesWhatIsNoTime)
{
    Machine machine(starting_at(new_years_eve));
    EXPECT_FALSE(rtc_call(machine, 0x03, 0x0815, 0x3000).cf());  // 08:15:30
    EXPECT_EQ(rtc_call(machine, 0x02).cx, 0x0815);
    EXPECT_EQ(rtc_call(machine, 0x02).dx, 0x3000);
    EXPECT_EQ(rtc_call(machine, 0x04).dx, 0x1231) << "the date stays";
    EXPECT_FALSE(rtc_call(machine, 0x05, 0x2024, 0x0229).cf());  // a leap day
    EXPECT_EQ(rtc_call(machine, 0x04).cx, 0x2024);
    EXPECT_EQ(rtc_call(machine, 0x04).dx, 0x0229);
    EXPECT_EQ(rtc_call(machine, 0x02).cx, 0x0815) << "the time stays";

    struct Bad {
        uint8_t function;
        uint16_t cx, dx;
    };
    const Bad bad[] = {
        {0x03, 0x2400, 0x0000},  // hour 24
        {0x03, 0x1260, 0x0000},  // minute 60
        {0x03, 0x1200, 0x6000},  // second 60
        {0x03, 0x0A00, 0x0000},  // not BCD
        {0x05, 0x2023, 0x0229},  // no leap day in 2023
        {0x05, 0x1900, 0x0229},  // nor in 1900
        {0x05, 0x2024, 0x1301},  // month 13
        {0x05, 0x2024, 0x0400 | 0x31},  // 31 April
        {0x05, 0x2024, 0x0100},  // day 0
        {0x05, 0x20A4, 0x0101},  // not BCD
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(testing::Message() << std::hex << int(b.function) << " " << b.cx << " " << b.dx);
        EXPECT_TRUE(rtc_call(machine, b.function, b.cx, b.dx).cf());
        EXPECT_EQ(rtc_call(machine, 0x02).cx, 0x0815);
        EXPECT_EQ(rtc_call(machine, 0x04).dx, 0x0229);
    }
}

TEST(RealTimeClock, TheAlarmRingsOnInterrupt4AhUntilCancelled)
{
    Machine machine(starting_at(new_years_eve));
    int rings = 0;
    machine.interrupts().set(0x4A, [&](Regs&) { ++rings; });
    EXPECT_FALSE(rtc_call(machine, 0x06, 0x0000, 0x0500).cf());  // 00:00:05
    EXPECT_TRUE(rtc_call(machine, 0x06, 0x0100, 0x0000).cf()) << "one alarm at a time";
    machine.clock().advance(pc::seconds_to_cycles(14.0));  // 00:00:04
    EXPECT_EQ(rings, 0);
    machine.clock().advance(pc::seconds_to_cycles(1.0));
    EXPECT_EQ(rings, 1);
    machine.clock().advance(pc::seconds_to_cycles(86400.0));
    EXPECT_EQ(rings, 2) << "and again the next day";
    EXPECT_FALSE(rtc_call(machine, 0x07).cf());
    machine.clock().advance(pc::seconds_to_cycles(86400.0));
    EXPECT_EQ(rings, 2);
    EXPECT_FALSE(rtc_call(machine, 0x06, 0x0100, 0x0000).cf()) << "free again";
}

TEST(RealTimeClock, CalendarArithmetic)
{
    struct Day {
        int year;
        unsigned month, day;
        int64_t days;
    };
    const Day days[] = {
        {1970, 1, 1, 0}, {1969, 12, 31, -1}, {2000, 2, 29, 11016}, {2000, 3, 1, 11017},
        {1980, 1, 1, 3652}, {2099, 12, 31, 47481}, {1900, 3, 1, -25508},
    };
    for (const Day& d : days) {
        SCOPED_TRACE(d.days);
        EXPECT_EQ(pc::days_from_civil(d.year, d.month, d.day), d.days);
        int year = 0;
        unsigned month = 0, day = 0;
        pc::civil_from_days(d.days, &year, &month, &day);
        EXPECT_EQ(year, d.year);
        EXPECT_EQ(month, d.month);
        EXPECT_EQ(day, d.day);
    }
}

TEST(RealTimeClock, TheTickServicesStayAsTheyWere)
{
    Machine machine(starting_at(new_years_eve));
    Regs regs;
    regs.set_ah(0x01);
    regs.cx = 0x0001;
    regs.dx = 0x0002;
    machine.interrupt(0x1A, regs);
    regs = Regs{};
    machine.interrupt(0x1A, regs);
    EXPECT_EQ(regs.cx, 0x0001);
    EXPECT_EQ(regs.dx, 0x0002);
    regs = Regs{};
    regs.ax = 0x0800;  // no such function: nothing changes
    regs.cx = 0x1234;
    machine.interrupt(0x1A, regs);
    EXPECT_EQ(regs.ax, 0x0800);
    EXPECT_EQ(regs.cx, 0x1234);
}

}  // namespace
