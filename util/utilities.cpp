#include "util/utilities.h"

#include "host/host.h"
#include "util/fine_clock.h"
#include "util/random.h"
#include "util/sound.h"
#include "util/strings.h"

namespace dosgfx {

namespace {

struct UtilityFunction {
    const char* name;
    void (*function)();
};

constexpr UtilityFunction utility_functions[] = {
    // Character strings and the random number.
    {"ASCIIADD", ASCIIADD},
    {"ASCIISUM", ASCIISUM},
    {"ASCIIPUT", ASCIIPUT},
    {"ASCIIGET", ASCIIGET},
    {"ODDCHARS", ODDCHARS},
    {"EVENCHARS", EVENCHARS},
    {"INTERLEAVE", INTERLEAVE},
    {"NRANDOM", NRANDOM},
    // Hardware helpers.
    {"FINEDELAY", FINEDELAY},
    {"ISSOUND", ISSOUND},
};

}  // namespace

void register_utilities(Host& host)
{
    // A new host is a new run: the random sequence starts again and the
    // sound is on.
    reset_random();
    reset_sound_flag();
    for (const auto& entry : utility_functions)
        host.register_function(entry.name, entry.function);
}

}  // namespace dosgfx
