// The host's events, its keyboard hook and its hook list.
//
// Events carry a class bit in word 0 and a code in word 1; a receiver gets
// every event whose class shares a bit with its mask. The key wait raises
// the idle event (class 2000h, code 5108h) and, for each keystroke it takes,
// a keyboard event (class 0001h, code 000Ch, the BIOS key word in word 2).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "host/host_api.h"

namespace dosgfx {

namespace event_class {
inline constexpr uint16_t keyboard = 0x0001;
inline constexpr uint16_t idle = 0x2000;
}  // namespace event_class

class Events {
public:
    Events();

    // 0 for a null receiver, else a handle from 1 up.
    int register_receiver(EventReceiver receiver, uint16_t mask);
    void raise(uint16_t event_class, uint16_t code, uint16_t data = 0);
    size_t receivers() const { return receivers_.size(); }
    // Whether a receiver takes events of the class.
    bool listens(uint16_t event_class) const;

    KeyboardHook* keyboard_hook() { return &keyboard_hook_; }
    // Calls the routine in the keyboard hook (if the slot is not empty).
    void call_keyboard_hook(uint16_t key);

    // The hook list lives in a fixed table, so pointers into it stay good.
    static constexpr int max_hooks = 16;
    HookEntry* hook_list(int* count);
    int hook_add(HookRoutine routine, int owner = 0);  // 0 on success, -1 when full or null
    void run_hooks();
    // Whether the list holds a routine other than `own` (the host's own
    // keyboard module).
    bool has_other_hooks(HookRoutine own) const;

    // The receivers' and hooks' own word on when they next act (host_api.h).
    void set_receiver_due(EventReceiver receiver, DueTicks due);
    void set_hook_due(HookRoutine routine, DueTicks due);
    // The fewest ticks before any receiver of the class acts; nullopt when
    // one of them cannot tell.
    std::optional<uint32_t> receivers_due(uint16_t event_class) const;
    // The same for the hooks other than `own` (which the caller accounts for).
    std::optional<uint32_t> hooks_due(HookRoutine own) const;

private:
    struct Receiver {
        EventReceiver receiver;
        uint16_t mask;
        int handle;
    };
    std::vector<std::pair<EventReceiver, DueTicks>> receiver_due_;
    std::vector<std::pair<HookRoutine, DueTicks>> hook_due_;
    std::vector<Receiver> receivers_;
    int next_handle_ = 1;
    KeyboardHook keyboard_hook_;
    std::array<HookEntry, max_hooks> hooks_{};
    int hook_count_ = 0;
};

}  // namespace dosgfx
