// The battery-backed real-time clock (the CMOS clock) as the BIOS offers it
// through interrupt 1Ah, functions 02h-07h.
//
// It keeps local civil time, second by second, apart from the BIOS tick count:
// it starts at the time the machine is given at power-on and then moves with
// virtual time, so a headless run with a fixed start reads the same times
// every run. All values go in and out in packed BCD, and every function
// returns with the carry flag clear when it did its work.
//
//   02h  read time:  CH hours, CL minutes, DH seconds, DL 00h (no daylight saving)
//   03h  set time:   CH, CL, DH as above (DL ignored); CF=1 for a value that
//                    is not a valid time in BCD, the clock left as it was
//   04h  read date:  CH century, CL year, DH month, DL day
//   05h  set date:   CH, CL, DH, DL as above; CF=1 for a date that does not exist
//   06h  set alarm:  CH, CL, DH; CF=1 when an alarm is already set (or the time
//                    is not valid). The alarm rings once a day at that time,
//                    as interrupt 4Ah, until 07h cancels it.
//   07h  cancel the alarm
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "pc/clock.h"
#include "pc/regs.h"

namespace pc {

class RealTimeClock {
public:
    // `start_seconds`: the civil time at power-on, as seconds since
    // 1970-01-01 00:00:00 of the same (time-zone-less) calendar. `alarm`
    // runs when the alarm time comes.
    RealTimeClock(Clock& clock, int64_t start_seconds, std::function<void()> alarm);
    ~RealTimeClock();
    RealTimeClock(const RealTimeClock&) = delete;
    RealTimeClock& operator=(const RealTimeClock&) = delete;

    // The clock's time now, in the same seconds.
    int64_t now_seconds() const;
    void set_now_seconds(int64_t seconds);

    // One interrupt 1Ah call with AH = 02h..07h; other functions are not its.
    void service(Regs& regs);

    // The host's local time now, in the clock's seconds (the default start).
    static int64_t host_local_seconds();

private:
    void schedule_alarm();

    Clock& clock_;
    int64_t offset_seconds_;  // clock time = offset + whole seconds of virtual time
    std::function<void()> alarm_;
    std::optional<uint32_t> alarm_second_of_day_;
    std::optional<Clock::EventId> alarm_event_;
};

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar, and back.
int64_t days_from_civil(int year, unsigned month, unsigned day);
void civil_from_days(int64_t days, int* year, unsigned* month, unsigned* day);

}  // namespace pc
