// The library's host-callable functions, registered in the host's symbol
// table by name.
#pragma once

namespace dosgfx {

class Host;

void register_library(Host& host);

}  // namespace dosgfx
