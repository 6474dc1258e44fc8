/*
 * Keeps one flag for the run, which ISSOUND reports and can replace.
 */
#include "util/sound.h"

#include "host/host_api.h"

namespace dosgfx {

namespace {

constexpr uint16_t sound_on = 1;

uint16_t sound_flag = sound_on;

}  // namespace

uint16_t get_sound_flag()
{
    return sound_flag;
}

void reset_sound_flag()
{
    sound_flag = sound_on;
}

void ISSOUND()
{
    // Copied first, since the store below would overwrite the value to return.
    const uint16_t old = sound_flag;
    if (host_param_count() == 1)
        sound_flag = static_cast<uint16_t>(host_param_logical(1));
    host_return_logical(old);
}

}  // namespace dosgfx
