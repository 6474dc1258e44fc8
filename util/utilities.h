// The utilities' host-callable functions, registered by name.
#pragma once

namespace dosgfx {

class Host;

// Registers the string functions, NRANDOM, FINEDELAY and ISSOUND, and puts
// the run's lasting state (random sequence, sound setting) back to its start.
void register_utilities(Host& host);

}  // namespace dosgfx
