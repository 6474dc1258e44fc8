#include "host/idle_polls.h"

#include "host/host_impl.h"

namespace dosgfx {

uint64_t pass_idle_key_polls(uint64_t rounds, uint64_t cost)
{
    Host* host = Host::current_or_null();
    if (host == nullptr)
        return 0;
    return current_impl().keywait.pass_idle_polls(rounds, cost);
}

}  // namespace dosgfx
