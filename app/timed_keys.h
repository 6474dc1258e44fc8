// Keys a front end schedules for itself at given virtual times: the
// headless demonstration sends Enter two virtual seconds into each wait for
// a key, so it runs to its end with nobody at the keyboard.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <utility>

#include "pc/keyboard.h"

namespace dosgfx {

class TimedKeys : public pc::KeySource {
public:
    // Keys are delivered in the order of their times; a key scheduled for a
    // time before the last one's comes right after it.
    void schedule(uint64_t due_cycles, uint16_t key);
    size_t pending() const { return pending_.size(); }

    void deliver(uint64_t now, const Store& store) override;
    bool can_ever_deliver() const override { return !pending_.empty(); }
    uint64_t next_key_time() const override;
    std::string description() const override { return "the automatic keys"; }

private:
    std::deque<std::pair<uint64_t, uint16_t>> pending_;
};

}  // namespace dosgfx
