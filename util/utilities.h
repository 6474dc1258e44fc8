// The utilities' state that lives between calls (the random generator, the
// sound flag), set back to its start for each new host. The host-callable
// utilities are registered with the rest of the library (graphics.cpp).
#pragma once

namespace dosgfx {

void reset_utility_state();

}  // namespace dosgfx
