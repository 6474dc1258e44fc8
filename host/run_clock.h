// What a running program's own work costs on the PC's clock, and the
// requests that stop it from outside (Alt+C or Ctrl+Break, with SETCANCEL on).
//
// The language's machine reports the instructions it runs (lang::Functions::
// ran); each is charged a fixed share of virtual time, so SECONDS() and the
// BIOS tick count move while a program computes, headless deterministically,
// and the clock's events (a window's frames, the timer tick) come due. The
// cost models a fast PC of the period running compiled Clipper code: one PIT
// cycle (0.84 us) for every 4 instructions, some 4.8 million instructions a
// virtual second. At full speed (a window's --speed max) instructions cost
// nothing of their own; virtual time follows the wall clock instead, and
// what the host's services charge does not hold the program back (it is
// forgiven at the next report), while a wait for a key or a tone still
// takes its real time.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace pc {
class Clock;
}

namespace dosgfx {

inline constexpr uint64_t instructions_per_cycle = 4;

// The key words of the cancel keys: Alt+C, and the empty word the BIOS puts
// in the buffer for Ctrl+Break.
inline constexpr uint16_t alt_c_key = 0x2E00;
inline constexpr uint16_t ctrl_break_key = 0x0000;

// Thrown when a cancel request stops the program; `where` is "ROUTINE (line)"
// of the place it was running. Passes through the host and the language as
// StopRun does.
struct CancelRun {
    std::string where;
};

// "Cancelled at MAIN (12)", the line a cancelled run ends with.
inline std::string cancel_message(const CancelRun& c)
{
    return c.where.empty() ? std::string("Cancelled") : "Cancelled at " + c.where;
}

class RunClock {
public:
    explicit RunClock(pc::Clock& clock) : clock_(clock) {}

    // Charges `instructions` to the clock (or follows the wall clock at full
    // speed), firing what comes due.
    void ran(uint64_t instructions);

    void set_full_speed(bool on) { full_speed_ = on; }
    bool full_speed() const { return full_speed_; }

    // SETCANCEL: whether Alt+C and Ctrl+Break stop the program (on by
    // default); off, they arrive as keys.
    bool cancel_enabled() const { return cancel_enabled_; }
    void set_cancel_enabled(bool on) { cancel_enabled_ = on; }

    // A front end saw Alt+C or Ctrl+Break with cancel enabled; the program
    // stops at its next instruction reported or key poll. Safe from any thread.
    void request_cancel() { cancel_requested_.store(true, std::memory_order_relaxed); }
    bool cancel_requested() const { return cancel_requested_.load(std::memory_order_relaxed); }
    // Takes the request (so it stops the program once).
    bool take_cancel() { return cancel_requested_.exchange(false, std::memory_order_relaxed); }

private:
    pc::Clock& clock_;
    // At full speed: the wall clock is looked at after this many
    // instructions (some 0.2 ms of a program) or once the services have
    // charged this much virtual time (1 ms, half of what the clock lets
    // virtual time run ahead before it waits).
    static constexpr uint64_t wall_check_instructions = 4096;
    static constexpr uint64_t wall_check_cycles = 1193;
    uint64_t leftover_ = 0;  // instructions not yet a whole cycle
    uint64_t since_wall_ = 0;
    uint64_t followed_at_ = 0;
    bool full_speed_ = false;
    bool cancel_enabled_ = true;
    std::atomic<bool> cancel_requested_{false};
};

}  // namespace dosgfx
