// The host-language sources the dosgfx program carries: the library's own
// procedures (INIT$, the screen saver, the message catalogue, the colour
// conversions, the message scroller) and the demonstration's MAIN.
#pragma once

#include <span>
#include <string_view>

namespace dosgfx {

struct EmbeddedSource {
    std::string_view name;  // the file's name, for error places
    std::string_view text;
};

// procs/*.prg: loaded into every program the host runs.
std::span<const EmbeddedSource> library_procedures();
// demo/*.prg: the demonstration.
std::span<const EmbeddedSource> demo_procedures();

}  // namespace dosgfx
