// Linked into the library's test programs: with DOSGFX_TEST_DPMI=1 in the
// environment (ctest's second run of each suite), every host the tests make
// runs the library under the DOS extender instead of in real mode.
#include <cstdlib>
#include <cstring>

#include "host/host.h"

namespace {

const bool path_chosen = [] {
    const char* value = std::getenv("DOSGFX_TEST_DPMI");
    if (value != nullptr && std::strcmp(value, "1") == 0)
        dosgfx::set_default_dpmi(true);
    return true;
}();

}  // namespace
