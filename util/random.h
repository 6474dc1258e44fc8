// NRANDOM, the library's bounded random number: one sequence per run, the
// same in every run.
#pragma once

#include <cstdint>

namespace dosgfx {

// One draw: state = state * 214013 + 2531011 (mod 2^32), giving bits 16 to
// 30 of the new state, 0..32767. The first draw of a run gives 41.
uint16_t random_draw();
// Back to the state a run starts with (1).
void reset_random();

// NRANDOM(n): one draw modulo n, n taken as an unsigned 16-bit divisor, so a
// negative n gives the draw itself. n = 0 (also a missing or non-numeric n)
// gives no result, but the draw is still made, so the sequence stays one per
// run whatever a caller passes.
void NRANDOM();

}  // namespace dosgfx
