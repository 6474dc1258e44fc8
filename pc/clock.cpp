#include "pc/clock.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace pc {

namespace {
int64_t wall_now_ns()
{
    using namespace std::chrono;
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

void Clock::advance(uint64_t cycles)
{
    now_ += cycles;
    fire_due();
    if (paced_)
        pace();
}

void Clock::advance_to(uint64_t when)
{
    if (when > now_)
        advance(when - now_);
}

Clock::EventId Clock::schedule(uint64_t when, Callback callback)
{
    EventId id = next_id_++;
    Event event{when, id, std::move(callback)};
    auto at = std::upper_bound(events_.begin(), events_.end(), event, [](const Event& a, const Event& b) {
        return a.when != b.when ? a.when < b.when : a.id < b.id;
    });
    events_.insert(at, std::move(event));
    // An event scheduled in the past fires at once (unless we are inside a
    // callback, where the outer loop picks it up).
    if (when <= now_ && !firing_)
        fire_due();
    return id;
}

void Clock::cancel(EventId id)
{
    auto it = std::find_if(events_.begin(), events_.end(), [id](const Event& e) { return e.id == id; });
    if (it != events_.end())
        events_.erase(it);
}

uint64_t Clock::next_event_time() const
{
    return events_.empty() ? UINT64_MAX : events_.front().when;
}

void Clock::fire_due()
{
    if (firing_)
        return;
    firing_ = true;
    while (!events_.empty() && events_.front().when <= now_) {
        Event event = std::move(events_.front());
        events_.erase(events_.begin());
        event.callback();
    }
    firing_ = false;
}

void Clock::set_paced(bool paced)
{
    paced_ = paced;
    wall_origin_ns_ = wall_now_ns();
    virtual_origin_ = now_;
}

void Clock::pace()
{
    // Sleep only when virtual time is more than 2 ms ahead of wall time, so the
    // cost of pacing stays small against the work between calls.
    int64_t virtual_ns = static_cast<int64_t>(static_cast<double>(now_ - virtual_origin_) * 1e9 / pit_input_hz);
    int64_t wall_ns = wall_now_ns() - wall_origin_ns_;
    int64_t ahead = virtual_ns - wall_ns;
    if (ahead > 2'000'000)
        std::this_thread::sleep_for(std::chrono::nanoseconds(ahead));
    else if (ahead < -200'000'000) {
        // Far behind (the machine was stopped, or a debugger held it): resync
        // rather than race to catch up.
        wall_origin_ns_ = wall_now_ns();
        virtual_origin_ = now_;
    }
}

}  // namespace pc
