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
// A video BIOS service that only sets a register or two and the data area
// (the cursor's place): some 7 us on a 33 MHz 386.
inline constexpr uint64_t short_bios_call_cycles = 8;
// Writes into text video memory on the ISA bus: about 0.4 us a cell (a
// character and its attribute in one 16-bit write).
inline constexpr uint64_t video_cells_per_cycle = 2;

constexpr uint64_t seconds_to_cycles(double seconds)
{
    return static_cast<uint64_t>(seconds * pit_input_hz + 0.5);
}

// A time plus a span of cycles, held at the end of time instead of wrapping.
constexpr uint64_t saturating_add(uint64_t time, uint64_t cycles)
{
    return time > UINT64_MAX - cycles ? UINT64_MAX : time + cycles;
}

class Clock {
public:
    using Callback = std::function<void()>;
    using EventId = uint64_t;

    uint64_t now() const { return now_; }

    // Moves virtual time forward, firing every scheduled event whose time has
    // come, in time order. In paced mode also sleeps so that virtual time does
    // not run ahead of wall time. Inline: every port access comes through here.
    void advance(uint64_t cycles)
    {
        now_ += cycles;
        if (now_ >= attention_at_)
            catch_up();
    }

    // Whether moving time forward to `time` would fire nothing: no event and
    // no pacing check falls at or before it.
    bool quiet_until(uint64_t time) const { return time < attention_at_; }

    // Advances to an absolute time (no-op if it has passed).
    void advance_to(uint64_t when);

    // Runs `callback` once when virtual time reaches `when`. Returns an id for
    // cancel(). Events fire in order of time, and in order of scheduling for
    // equal times; an event scheduled for a time already passed fires at once
    // (from inside a callback: as soon as that callback returns). A callback
    // may schedule, cancel and advance; if it throws, the exception leaves
    // advance() and the remaining events stay scheduled.
    EventId schedule(uint64_t when, Callback callback);
    void cancel(EventId id);

    // Time of the earliest pending event, or UINT64_MAX.
    uint64_t next_event_time() const;
    // The same, leaving out the event `id`.
    uint64_t next_event_time_except(EventId id) const;

    size_t pending_events() const { return events_.size(); }

    // Pacing: keep virtual time in step with wall time (for a window). Wall
    // time is looked at once per pace_check_cycles of virtual time, so a busy
    // loop of port reads stays cheap.
    void set_paced(bool paced);
    bool paced() const { return paced_; }
    static constexpr uint64_t pace_check_cycles = 1193;  // about 1 ms
    // Paced: the virtual time that matches the wall clock now (never before
    // now()). Unpaced: now().
    uint64_t wall_time() const;
    // Paced: brings virtual time to the wall clock's, forward when it is
    // behind (firing what comes due), and when it is ahead by taking the
    // wall clock's now as this moment, so the lead costs no sleep.
    void follow_wall();

private:
    struct Event {
        uint64_t when;
        EventId id;
        Callback callback;
    };
    void catch_up();
    void fire_due();
    void pace();
    void pace_to(uint64_t virtual_time);
    void update_attention();

    uint64_t now_ = 0;
    // The earliest time advance() has something to do: the next event, or the
    // next pacing check. UINT64_MAX when there is nothing.
    uint64_t attention_at_ = UINT64_MAX;
    uint64_t next_pace_check_ = UINT64_MAX;
    EventId next_id_ = 1;
    std::vector<Event> events_;  // kept sorted by (when, id)
    bool paced_ = false;
    bool firing_ = false;
    int64_t wall_origin_ns_ = 0;
    uint64_t virtual_origin_ = 0;
};

}  // namespace pc
