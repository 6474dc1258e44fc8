#include "app/timed_keys.h"

#include <algorithm>

namespace dosgfx {

void TimedKeys::schedule(uint64_t due_cycles, uint16_t key)
{
    if (!pending_.empty())
        due_cycles = std::max(due_cycles, pending_.back().first);
    pending_.emplace_back(due_cycles, key);
}

void TimedKeys::deliver(uint64_t now, const Store& store)
{
    while (!pending_.empty() && pending_.front().first <= now) {
        if (!store(pending_.front().second))
            return;  // the buffer is full: the key waits for the next poll
        pending_.pop_front();
    }
}

uint64_t TimedKeys::next_key_time() const
{
    return pending_.empty() ? pc::no_key_time : pending_.front().first;
}

}  // namespace dosgfx
