// The library as a whole: every host-callable function of its parts
// (graphics/, idle/, textscreen/, util/), registered in the host's symbol
// table by name. The one place that sees all of them; none of the parts
// sees it.
#pragma once

#include <string_view>
#include <vector>

namespace dosgfx {

class Host;

void register_library(Host& host);

// The names register_library registers, in the order of its table.
std::vector<std::string_view> library_function_names();

}  // namespace dosgfx
