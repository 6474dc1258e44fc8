// The library's host-callable functions, registered in the host's symbol
// table by name.
#pragma once

#include <string_view>
#include <vector>

namespace dosgfx {

class Host;

void register_library(Host& host);

// The names register_library registers, in the order of its table.
std::vector<std::string_view> library_function_names();

}  // namespace dosgfx
