// Virtual time of the PC, counted in PIT input cycles (1,193,182 per second).
//
// Nothing in the virtual PC runs on its own thread: time moves only when the
// program does something that takes time on a real machine (a port access, a
// BIOS call, a keyboard poll) or waits. Every such action advances the clock by
// a fixed cost, so busy-wait loops always progress and a headless run is
// deterministic. Devices either compute their state from now() (the PIT count,
// the beam position of the VGA) or schedule events (the timer tick).
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace pc {

inline constexpr uint32_t pit_input_hz = 1'193'182;

// Fixed costs of the actions that take time, in PIT cycles. A port access on
// the ISA bus takes about a microsecond; a BIOS call several dozen.
inline constexpr uint64_t port_access_cycles = 1;
inline constexpr uint64_t bios_call_cycles = 40;
inline constexpr uint64_t key_poll_cycles = 60;

constexpr uint64_t seconds_to_cycles(double seconds)
{
    return static_cast<uint64_t>(seconds * pit_input_hz + 0.5);
}

class Clock {
public:
    using Callback = std::function<void()>;
    using EventId = uint64_t;

    uint64_t now() const { return now_; }

    // Moves virtual time forward, firing every scheduled event whose time has
    // come, in time order. In paced mode also sleeps so that virtual time does
    // not run ahead of wall time.
    void advance(uint64_t cycles);

    // Advances to an absolute time (no-op if it has passed).
    void advance_to(uint64_t when);

    // Runs `callback` once when virtual time reaches `when`. Returns an id for
    // cancel().
    EventId schedule(uint64_t when, Callback callback);
    void cancel(EventId id);

    // Time of the earliest pending event, or UINT64_MAX.
    uint64_t next_event_time() const;

    // Pacing: keep virtual time in step with wall time (for a window).
    void set_paced(bool paced);
    bool paced() const { return paced_; }

private:
    struct Event {
        uint64_t when;
        EventId id;
        Callback callback;
    };
    void fire_due();
    void pace();

    uint64_t now_ = 0;
    EventId next_id_ = 1;
    std::vector<Event> events_;  // kept sorted by (when, id)
    bool paced_ = false;
    bool firing_ = false;
    int64_t wall_origin_ns_ = 0;
    uint64_t virtual_origin_ = 0;
};

}  // namespace pc
