/*
 * Runs a linear congruential generator on one file-wide state that each draw advances and
 * reset_random restores.
 */
#include "util/random.h"

#include "host/host_api.h"

namespace dosgfx {

namespace {

constexpr uint32_t random_multiplier = 0x343FD;   // 214013
constexpr uint32_t random_increment = 0x269EC3;   // 2531011
constexpr uint32_t random_start = 1;

uint32_t random_state = random_start;

}  // namespace

uint16_t random_draw()
{
    random_state = random_state * random_multiplier + random_increment;
    // From state 1 the new state is 2745024, and shifted right by 16 that gives 41.
    return static_cast<uint16_t>((random_state >> 16) & 0x7FFF);
}

void reset_random()
{
    random_state = random_start;
}

void NRANDOM()
{
    // -1 becomes 65535, above the largest draw of 32767.
    const auto divisor = static_cast<uint16_t>(host_param_int(1));
    const uint16_t r = random_draw();
    if (divisor == 0)
        return;
    host_return_int(r % divisor);
}

}  // namespace dosgfx
