#include "host/events.h"

#include <algorithm>

namespace dosgfx {

namespace {

// What the keyboard hook holds until the library puts a routine of its own
// there: the host itself does nothing more with a keystroke.
void host_keyboard_hook_routine(uint16_t /*key*/) {}

}  // namespace

Events::Events() : keyboard_hook_(host_keyboard_hook_routine) {}

int Events::register_receiver(EventReceiver receiver, uint16_t mask)
{
    if (receiver == nullptr)
        return 0;
    receivers_.push_back(Receiver{receiver, mask, next_handle_});
    return next_handle_++;
}

void Events::raise(uint16_t event_class, uint16_t code, uint16_t data)
{
    HostEvent event;
    event.words[0] = event_class;
    event.words[1] = code;
    event.words[2] = data;
    // By index: a receiver may register another one while it runs.
    for (size_t i = 0; i < receivers_.size(); ++i) {
        Receiver r = receivers_[i];
        if ((r.mask & event_class) != 0) {
            HostEvent copy = event;  // each receiver gets its own record
            r.receiver(&copy);
        }
    }
}

void Events::call_keyboard_hook(uint16_t key)
{
    if (keyboard_hook_ != nullptr)
        keyboard_hook_(key);
}

HookEntry* Events::hook_list(int* count)
{
    if (count != nullptr)
        *count = hook_count_;
    return hooks_.data();
}

int Events::hook_add(HookRoutine routine, int owner)
{
    if (routine == nullptr || hook_count_ >= max_hooks)
        return -1;
    hooks_[static_cast<size_t>(hook_count_++)] = HookEntry{routine, owner};
    return 0;
}

void Events::run_hooks()
{
    for (int i = 0; i < hook_count_; ++i) {
        HookRoutine routine = hooks_[static_cast<size_t>(i)].routine;
        if (routine != nullptr)
            routine();
    }
}

bool Events::listens(uint16_t event_class) const
{
    for (const Receiver& r : receivers_)
        if ((r.mask & event_class) != 0)
            return true;
    return false;
}

void Events::set_receiver_due(EventReceiver receiver, DueTicks due)
{
    for (auto& entry : receiver_due_)
        if (entry.first == receiver) {
            entry.second = due;
            return;
        }
    receiver_due_.emplace_back(receiver, due);
}

void Events::set_hook_due(HookRoutine routine, DueTicks due)
{
    for (auto& entry : hook_due_)
        if (entry.first == routine) {
            entry.second = due;
            return;
        }
    hook_due_.emplace_back(routine, due);
}

std::optional<uint32_t> Events::receivers_due(uint16_t event_class) const
{
    uint32_t fewest = no_due_ticks;
    for (const Receiver& r : receivers_) {
        if ((r.mask & event_class) == 0)
            continue;
        auto it = std::find_if(receiver_due_.begin(), receiver_due_.end(),
                               [&](const auto& e) { return e.first == r.receiver; });
        if (it == receiver_due_.end() || it->second == nullptr)
            return std::nullopt;
        fewest = std::min(fewest, it->second());
    }
    return fewest;
}

std::optional<uint32_t> Events::hooks_due(HookRoutine own) const
{
    uint32_t fewest = no_due_ticks;
    for (int i = 0; i < hook_count_; ++i) {
        HookRoutine routine = hooks_[static_cast<size_t>(i)].routine;
        if (routine == nullptr || routine == own)
            continue;
        auto it = std::find_if(hook_due_.begin(), hook_due_.end(), [&](const auto& e) { return e.first == routine; });
        if (it == hook_due_.end() || it->second == nullptr)
            return std::nullopt;
        fewest = std::min(fewest, it->second());
    }
    return fewest;
}

bool Events::has_other_hooks(HookRoutine own) const
{
    for (int i = 0; i < hook_count_; ++i) {
        HookRoutine routine = hooks_[static_cast<size_t>(i)].routine;
        if (routine != nullptr && routine != own)
            return true;
    }
    return false;
}

}  // namespace dosgfx
