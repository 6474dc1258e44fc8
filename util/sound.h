// The library's sound setting: one word for the run, on (1) at the start.
// Nothing here makes a sound; the library's sound-making procedures ask
// ISSOUND before they do.
#pragma once

#include <cstdint>

namespace dosgfx {

// The word as ISSOUND last stored it (any nonzero value means on).
uint16_t get_sound_flag();
// Back to the setting a run starts with (on).
void reset_sound_flag();

// ISSOUND([on]): returns the setting before the call as a logical. With
// exactly one parameter it stores host_param_logical(1) (1 or 0; 0 for a
// parameter that is not logical); with none, or two or more, it only asks.
void ISSOUND();

}  // namespace dosgfx
