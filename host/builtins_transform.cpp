// TRANSFORM(value, picture): placeholder replaced below.
#include "host/builtins_support.h"

namespace dosgfx {

std::span<const Builtin> transform_builtins()
{
    return {};
}

}  // namespace dosgfx
