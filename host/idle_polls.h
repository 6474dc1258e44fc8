// For the library's own loops that poll the keyboard BIOS until a moment of
// the clock (the animation player's wait for its next frame): when no key can
// come, the time of the rounds that would find none passes at once.
#pragma once

#include <cstdint>

namespace dosgfx {

// A loop whose rounds each poll the keyboard BIOS once and cost the same
// `cost` PIT cycles (as the caller saw in two rounds in a row) asks to let up
// to `rounds` more of them pass. The current host passes as many as end
// before anything could make a round find something else or cost more: a key
// that waits or can come (a live input, a scripted key's time), any event on
// the clock (the timer's tick too: the round that spans it runs for real), a
// timer not ticking as the BIOS set it. The clock moves on by their time.
// Returns how many it passed (0 when it cannot tell, or the host polls
// through waits).
uint64_t pass_idle_key_polls(uint64_t rounds, uint64_t cost);

}  // namespace dosgfx
