#include "idle/idle_trigger.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "host/far_ptr.h"
#include "host/real_mode.h"

namespace dosgfx {

namespace {

// Where the BIOS keeps its tick count: 0040:006Ch, a dword.
constexpr uint16_t bda_segment = 0x0040;
constexpr uint16_t tick_count_offset = 0x006C;

// The host uses at most this many characters of a name.
constexpr uint32_t name_significant = 10;

// Reason codes by pending reason.
constexpr int16_t reason_codes[] = {reason_repeat, reason_activity, reason_removed, reason_installed};

// Seconds to ticks, truncated toward zero and brought within half a second
// and a day. Whatever is not a number above the lower bound (a negative, a
// NaN) gets the lower bound.
uint32_t timeout_ticks(double seconds)
{
    double ticks = std::trunc(seconds * ticks_per_second);
    if (!(ticks > min_timeout_ticks))
        return min_timeout_ticks;
    if (ticks > max_timeout_ticks)
        return max_timeout_ticks;
    return static_cast<uint32_t>(ticks);
}

// Clears the running mark of a check however the check ends.
class CheckRunning {
public:
    explicit CheckRunning(IdleTrigger& trigger) : trigger_(trigger) { trigger_.flags |= trigger_flag::checking; }
    ~CheckRunning() { trigger_.flags &= static_cast<uint16_t>(~trigger_flag::checking); }
    CheckRunning(const CheckRunning&) = delete;
    CheckRunning& operator=(const CheckRunning&) = delete;

private:
    IdleTrigger& trigger_;
};

}  // namespace

int16_t reason_code(uint16_t reason)
{
    if (reason < std::size(reason_codes))
        return reason_codes[reason];
    return static_cast<int16_t>(reason);
}

uint32_t bios_tick_count()
{
    FarPtr p = real_pointer(tick_count_offset, bda_segment, 4);
    if (!p)
        return 0;
    uint32_t ticks = far_read16(p, 0) | static_cast<uint32_t>(far_read16(p, 2)) << 16;
    real_pointer_release(p);
    return ticks;
}

int idle_configure(IdleTrigger& trigger)
{
    // The settings in force before the call, whatever the call does.
    host_return_array(2);
    if (trigger.procedure != nullptr) {
        host_store_string(host_symbol_name(trigger.procedure), 1);
        host_store_number(trigger.timeout / ticks_per_second, 2);
    } else {
        host_store_string("", 1);
        host_store_number(0, 2);
    }

    const int count = host_param_count();
    if (count == 0)
        return 0;

    if (count == 1 && host_param_type(1) == param_type::nil) {
        if (trigger.procedure == nullptr)
            return 0;
        trigger.procedure = nullptr;
        // A procedure that was named and never called gets no end call. Only
        // "named and not yet run" (bit 1) counts as never having run: a key
        // press or a new timeout after a call (bit 0 alone) does not take a
        // procedure's end call away.
        trigger.set_pending((trigger.pending() & pending::named) == pending::named ? pending::none
                                                                                    : pending::removed);
        return 1;
    }

    const bool seconds_given = count >= 2 && host_param_type(2) == param_type::numeric;
    FarPtr name = host_param_string(1);
    if (!name) {
        // Not a name: the timeout alone may change.
        if (!seconds_given || trigger.procedure == nullptr)
            return 0;
    } else {
        char text[name_significant + 1] = {};
        uint32_t length = std::min(host_param_length(1), name_significant);
        for (uint32_t i = 0; i < length; ++i) {
            text[i] = static_cast<char>(far_read8(name, i));
            if (text[i] == '\0')
                break;
        }
        if (text[0] == '\0')
            return 0;
        const HostSymbol* symbol = host_symbol_find(text);
        if (symbol == nullptr)
            return 0;
        if (symbol != trigger.procedure)
            trigger.set_pending(trigger.pending() | pending::named);
        trigger.procedure = symbol;
    }

    trigger.timeout = seconds_given ? timeout_ticks(host_param_double(2)) : default_timeout_ticks;
    trigger.set_pending(trigger.pending() | pending::activity);
    return 1;
}

uint32_t ticks_until_due(const IdleTrigger& trigger)
{
    if ((trigger.flags & trigger_flag::checking) != 0)
        return no_due_ticks;  // its checks are skipped while it runs
    if (trigger.pending() >= pending::removed && trigger.previous != nullptr)
        return 0;  // an end call to make
    if (trigger.procedure == nullptr)
        return no_due_ticks;
    uint32_t now = bios_tick_count();
    if (now < trigger.last_activity)
        now += ticks_added_at_midnight;
    const uint32_t passed = now - trigger.last_activity;
    return passed >= trigger.timeout ? 0 : trigger.timeout - passed;
}

void idle_check(IdleTrigger& trigger, bool timeout_test, bool key_activity)
{
    // A procedure that waits for keys brings the host back here from inside
    // its own call: that check is not made, and its keys are not activity.
    if ((trigger.flags & trigger_flag::checking) != 0)
        return;
    CheckRunning running(trigger);

    if (trigger.pending() >= pending::removed && trigger.previous != nullptr) {
        // Forgotten before the call, so a procedure that fails on its end
        // call is not told again.
        const HostSymbol* replaced = trigger.previous;
        trigger.previous = nullptr;
        if (replaced != trigger.procedure)
            host_call_procedure(replaced, reason_removed);
    }
    if (trigger.procedure == nullptr)
        return;

    if (timeout_test) {
        uint32_t now = bios_tick_count();
        if (now < trigger.last_activity)
            now += ticks_added_at_midnight;  // the count wrapped at midnight
        if (now - trigger.last_activity >= trigger.timeout) {
            const int16_t code = reason_code(trigger.pending());
            trigger.set_pending(pending::none);
            // The timeout runs again from the end of the call, however the
            // call ends, so a procedure that fails is not called again at once.
            try {
                host_call_procedure(trigger.procedure, code);
            } catch (...) {
                trigger.last_activity = bios_tick_count();
                throw;
            }
            trigger.last_activity = bios_tick_count();
        }
    } else if (key_activity) {
        trigger.last_activity = bios_tick_count();
        trigger.set_pending(trigger.pending() | pending::activity);
    }
}

}  // namespace dosgfx
