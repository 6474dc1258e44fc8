#include "idle/idle.h"

#include "host/host_api.h"
#include "idle/idle_trigger.h"

namespace dosgfx {

namespace {

// The host event classes DOIDLE listens to: idle (2000h) and keyboard (0001h).
constexpr uint16_t idle_event_mask = 0x2001;

// DOEVERY's record: its trigger, and the hook entry it took the place of,
// called after it.
struct PeriodicTrigger {
    IdleTrigger trigger;
    HookRoutine chained = nullptr;
};

IdleTrigger idle_record;
PeriodicTrigger every_record;

// Set only while key_activity_hook runs: the check it makes is for a key.
bool key_activity_marker = false;
// The keyboard hook's routine before ours, saved once for the whole run.
KeyboardHook saved_keyboard_hook = nullptr;
bool keyboard_hook_saved = false;
int event_handle = 0;

void idle_event_receiver(const HostEvent* event)
{
    if (event == nullptr)
        return;
    idle_check(idle_record, event->words[1] == event_idle, key_activity_marker);
}

// Clears the key-activity marker however the check it brackets ends.
class KeyActivity {
public:
    KeyActivity() { key_activity_marker = true; }
    ~KeyActivity() { key_activity_marker = false; }
    KeyActivity(const KeyActivity&) = delete;
    KeyActivity& operator=(const KeyActivity&) = delete;
};

void key_activity_hook(uint16_t key)
{
    {
        KeyActivity marker;
        HostEvent event;
        event.words[1] = event_keystroke;
        idle_event_receiver(&event);
    }
    if (saved_keyboard_hook != nullptr)
        saved_keyboard_hook(key);
}

void periodic_trigger()
{
    idle_check(every_record.trigger, true, false);
    if (every_record.chained != nullptr)
        every_record.chained();
}

uint32_t idle_due()
{
    return ticks_until_due(idle_record);
}

uint32_t every_due()
{
    return ticks_until_due(every_record.trigger);
}

void attach_idle()
{
    if (!keyboard_hook_saved) {
        KeyboardHook* slot = host_keyboard_hook();
        saved_keyboard_hook = *slot;
        *slot = key_activity_hook;
        keyboard_hook_saved = true;
    }
    event_handle = host_event_register(idle_event_receiver, idle_event_mask);
    host_event_due(idle_event_receiver, idle_due);
    idle_record.flags |= trigger_flag::attached;
}

void attach_periodic()
{
    host_hook_due(periodic_trigger, every_due);
    // The keyboard module has one entry in the list: its bookkeeping of
    // empty polls, which raises the idle event. It goes on running after us.
    int count = 0;
    HookEntry* list = host_hook_list(&count);
    for (int i = 0; i < count; ++i) {
        HookEntry& entry = list[i];
        if (entry.owner == hook_owner_keyboard && entry.routine != nullptr) {
            every_record.chained = entry.routine;
            entry.routine = periodic_trigger;
            entry.owner = 0;
            every_record.trigger.flags |= trigger_flag::attached;
            return;
        }
    }
    if (host_hook_add(periodic_trigger) == 0)
        every_record.trigger.flags |= trigger_flag::attached;
}

// The procedure in force before a call becomes the one to tell at the next
// check, but only when the call changed the settings: a call that changes
// nothing (a look at the settings with no parameters, a name the host does
// not know) must not make a replaced procedure that is still to be told
// forget its end call.
bool configure(IdleTrigger& trigger)
{
    const HostSymbol* before = trigger.procedure;
    if (idle_configure(trigger) == 0)
        return false;
    trigger.previous = before;
    return true;
}

}  // namespace

void DOIDLE()
{
    if (!configure(idle_record))
        return;
    // The next idle event finds the timeout passed.
    idle_record.last_activity = 0;
    if ((idle_record.flags & trigger_flag::attached) == 0)
        attach_idle();
}

void DOEVERY()
{
    IdleTrigger& trigger = every_record.trigger;
    if (!configure(trigger))
        return;
    trigger.last_activity = 0;
    if ((trigger.flags & trigger_flag::attached) == 0)
        attach_periodic();
}

void reset_idle_state()
{
    idle_record = {};
    every_record = {};
    key_activity_marker = false;
    saved_keyboard_hook = nullptr;
    keyboard_hook_saved = false;
    event_handle = 0;
}

}  // namespace dosgfx
