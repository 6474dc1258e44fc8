// The host-language sources the dosgfx program carries: the library's own
// procedures (INIT$, the screen saver, the message catalogue, the colour
// conversions, the message scroller) and the demonstration's MAIN.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace dosgfx {

struct EmbeddedSource {
    std::string_view name;  // the file's name, for error places
    std::string_view text;
};

// procs/*.prg: loaded into every program the host runs.
std::span<const EmbeddedSource> library_procedures();
// The name a file of them has in a program, as its errors show it.
inline std::string library_file_name(std::string_view name)
{
    return "procs/" + std::string(name);
}
// Their compiled form (lang/library_form.h), made by the build from the same
// files: empty in a build that has none.
std::string_view library_procedures_compiled();
// demo/*.prg: the demonstration.
std::span<const EmbeddedSource> demo_procedures();

}  // namespace dosgfx
