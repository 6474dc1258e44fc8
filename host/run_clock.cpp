#include "host/run_clock.h"

#include "pc/clock.h"

namespace dosgfx {

void RunClock::ran(uint64_t instructions)
{
    if (full_speed_ && clock_.paced()) {
        // The services' own costs never make the program wait. The wall
        // clock is read once some instructions have run or the services
        // have charged a little time since the last reading, not at every
        // report: a reading costs more than the instructions between reports.
        since_wall_ += instructions;
        const uint64_t now = clock_.now();
        if (since_wall_ < wall_check_instructions && now >= followed_at_ && now - followed_at_ < wall_check_cycles)
            return;
        since_wall_ = 0;
        clock_.follow_wall();
        followed_at_ = clock_.now();
        return;
    }
    leftover_ += instructions;
    const uint64_t cycles = leftover_ / instructions_per_cycle;
    leftover_ %= instructions_per_cycle;
    if (cycles != 0)
        clock_.advance(cycles);
}

}  // namespace dosgfx
