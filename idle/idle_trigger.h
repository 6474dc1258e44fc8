// The record behind DOIDLE and DOEVERY, and the work both share: reading the
// settings a program gives, the reason code a procedure is called with, and
// one check of the timeout that calls the procedure.
//
// Times are BIOS timer ticks (18.206192 a second) read from the tick count
// at 0040:006Ch, which runs 0..1800AFh and starts again at midnight.
#pragma once

#include <cstdint>

#include "host/host_api.h"

namespace dosgfx {

inline constexpr double ticks_per_second = 18.206192;
inline constexpr uint32_t min_timeout_ticks = 9;        // about half a second
inline constexpr uint32_t max_timeout_ticks = 1573039;  // 1800AFh: a day
inline constexpr uint32_t default_timeout_ticks = 18;   // about a second
inline constexpr uint32_t ticks_added_at_midnight = 1573039;

// Reason codes a procedure is called with.
inline constexpr int16_t reason_repeat = 0;        // the timeout passed again
inline constexpr int16_t reason_activity = 2000;   // first call after a key (or a new timeout)
inline constexpr int16_t reason_removed = 3000;    // the procedure's service ends
inline constexpr int16_t reason_installed = 1000;  // first call of a newly named procedure

// Pending reasons, kept in the low byte of the flags.
namespace pending {
inline constexpr uint16_t none = 0;      // after every call of the procedure
inline constexpr uint16_t activity = 1;  // bit 0: a key, or the timeout set again
inline constexpr uint16_t removed = 2;   // the procedure was removed
inline constexpr uint16_t named = 3;     // bits 0 and 1: a different procedure was named
}  // namespace pending

namespace trigger_flag {
inline constexpr uint16_t pending_mask = 0x00FF;
inline constexpr uint16_t checking = 0x4000;  // bit 14: a check is running
inline constexpr uint16_t attached = 0x8000;  // bit 15: the trigger is in the host
}  // namespace trigger_flag

struct IdleTrigger {
    const HostSymbol* procedure = nullptr;  // null when none is set
    // The procedure in force when the function was last called, kept until
    // the next check so that a replaced procedure can be told so.
    const HostSymbol* previous = nullptr;
    uint32_t timeout = 0;        // ticks
    uint32_t last_activity = 0;  // tick count of the last key or of the end of the last call
    uint16_t flags = 0;

    uint16_t pending() const { return flags & trigger_flag::pending_mask; }
    void set_pending(uint16_t reason)
    {
        flags = static_cast<uint16_t>((flags & ~trigger_flag::pending_mask) | (reason & trigger_flag::pending_mask));
    }
};

// The number passed to the procedure for a pending reason: 0, 2000, 3000,
// 1000 for 0..3; a reason above 3 is passed as it is.
int16_t reason_code(uint16_t reason);

// Reads the function's parameters (name or NIL, seconds), makes the result
// the two-element array of the settings before the call, and updates the
// record. Returns 1 when it changed the record, else 0.
int idle_configure(IdleTrigger& trigger);

// The BIOS tick count, read from the data area.
uint32_t bios_tick_count();

// One check of a trigger, as the host's events and hooks run it: tells a
// replaced or removed procedure that its service ends (3000), then, when
// `timeout_test`, calls the procedure if the timeout has passed since the
// last activity; otherwise, when `key_activity`, a key press becomes the last
// activity. Does nothing while another check of the same record runs. The
// running mark is cleared however the procedure's call ends (an error or a
// BREAK out of it passes on), so a failing procedure is not left dead.
void idle_check(IdleTrigger& trigger, bool timeout_test, bool key_activity);

// The ticks before a check of the trigger with the timeout test may act
// (0: the next one may; no_due_ticks: none will until something changes).
uint32_t ticks_until_due(const IdleTrigger& trigger);

}  // namespace dosgfx
