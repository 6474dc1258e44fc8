#include "util/utilities.h"

#include "util/random.h"
#include "util/sound.h"

namespace dosgfx {

void reset_utility_state()
{
    // A new host is a new run: the random sequence starts again and the
    // sound is on.
    reset_random();
    reset_sound_flag();
}

}  // namespace dosgfx
