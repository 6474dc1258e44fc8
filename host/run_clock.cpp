#include "host/run_clock.h"

#include "pc/clock.h"

namespace dosgfx {

void RunClock::ran(uint64_t instructions)
{
    if (full_speed_ && clock_.paced()) {
        // The services' own costs never make the program wait.
        clock_.follow_wall();
        return;
    }
    leftover_ += instructions;
    const uint64_t cycles = leftover_ / instructions_per_cycle;
    leftover_ %= instructions_per_cycle;
    if (cycles != 0)
        clock_.advance(cycles);
}

}  // namespace dosgfx
