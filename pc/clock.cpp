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

// Clears a flag when the scope ends, also by an exception from a callback.
class FlagGuard {
public:
    explicit FlagGuard(bool& flag) : flag_(flag) { flag_ = true; }
    ~FlagGuard() { flag_ = false; }
    FlagGuard(const FlagGuard&) = delete;
    FlagGuard& operator=(const FlagGuard&) = delete;

private:
    bool& flag_;
};
}  // namespace

void Clock::advance_to(uint64_t when)
{
    if (when > now_)
        advance(when - now_);
}

void Clock::catch_up()
{
    fire_due();
    if (paced_ && now_ >= next_pace_check_) {
        pace();
        next_pace_check_ = now_ + pace_check_cycles;
        update_attention();
    }
}

void Clock::update_attention()
{
    uint64_t next_event = events_.empty() ? UINT64_MAX : events_.front().when;
    attention_at_ = std::min(next_event, paced_ ? next_pace_check_ : UINT64_MAX);
}

Clock::EventId Clock::schedule(uint64_t when, Callback callback)
{
    EventId id = next_id_++;
    Event event{when, id, std::move(callback)};
    auto at = std::upper_bound(events_.begin(), events_.end(), event, [](const Event& a, const Event& b) {
        return a.when != b.when ? a.when < b.when : a.id < b.id;
    });
    events_.insert(at, std::move(event));
    update_attention();
    // An event scheduled in the past fires at once (unless we are inside a
    // callback, where the outer loop picks it up).
    if (when <= now_ && !firing_)
        fire_due();
    return id;
}

void Clock::cancel(EventId id)
{
    auto it = std::find_if(events_.begin(), events_.end(), [id](const Event& e) { return e.id == id; });
    if (it != events_.end()) {
        events_.erase(it);
        update_attention();
    }
}

uint64_t Clock::next_event_time() const
{
    return events_.empty() ? UINT64_MAX : events_.front().when;
}

uint64_t Clock::next_event_time_except(EventId id) const
{
    for (const Event& e : events_)
        if (e.id != id)
            return e.when;
    return UINT64_MAX;
}

void Clock::fire_due()
{
    if (firing_)
        return;
    FlagGuard guard(firing_);
    while (!events_.empty() && events_.front().when <= now_) {
        Event event = std::move(events_.front());
        events_.erase(events_.begin());
        update_attention();
        // Paced, an event inside a long jump (a tone, a scripted wait) waits
        // for its own moment of wall time, so a window keeps drawing frames
        // and reading keys through the jump instead of before it.
        if (paced_)
            pace_to(event.when);
        event.callback();
    }
    update_attention();
}

void Clock::set_paced(bool paced)
{
    paced_ = paced;
    wall_origin_ns_ = wall_now_ns();
    virtual_origin_ = now_;
    next_pace_check_ = paced ? now_ + pace_check_cycles : UINT64_MAX;
    update_attention();
}

uint64_t Clock::wall_time() const
{
    if (!paced_)
        return now_;
    const int64_t wall_ns = wall_now_ns() - wall_origin_ns_;
    if (wall_ns <= 0)
        return now_;
    const uint64_t t = virtual_origin_ + static_cast<uint64_t>(static_cast<double>(wall_ns) * pit_input_hz / 1e9);
    return std::max(t, now_);
}

void Clock::follow_wall()
{
    if (!paced_)
        return;
    const uint64_t wall = wall_time();
    if (wall > now_) {
        advance_to(wall);
        return;
    }
    wall_origin_ns_ = wall_now_ns();
    virtual_origin_ = now_;
}

void Clock::pace()
{
    pace_to(now_);
}

void Clock::pace_to(uint64_t virtual_time)
{
    // Sleep only when virtual time is more than 2 ms ahead of wall time, so the
    // cost of pacing stays small against the work between calls.
    if (virtual_time < virtual_origin_)
        return;
    int64_t virtual_ns = static_cast<int64_t>(static_cast<double>(virtual_time - virtual_origin_) * 1e9 / pit_input_hz);
    int64_t wall_ns = wall_now_ns() - wall_origin_ns_;
    int64_t ahead = virtual_ns - wall_ns;
    if (ahead > 2'000'000)
        std::this_thread::sleep_for(std::chrono::nanoseconds(ahead));
    else if (ahead < -200'000'000) {
        // Far behind (the machine was stopped, or a debugger held it): resync
        // rather than race to catch up.
        wall_origin_ns_ = wall_now_ns();
        virtual_origin_ = virtual_time;
    }
}

}  // namespace pc
