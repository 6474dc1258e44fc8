// What the virtual DOS tells a program about itself: its version and its
// environment (the strings a program reads with GETENV), as a PC of the
// period booted with a plain CONFIG.SYS and AUTOEXEC.BAT has them.
#pragma once

#include <string_view>
#include <utility>

namespace dosgfx {

inline constexpr std::string_view dos_version_text = "DOS 6.22";

inline constexpr std::pair<std::string_view, std::string_view> dos_environment[] = {
    {"COMSPEC", "C:\\COMMAND.COM"},
    {"PATH", "C:\\DOS;C:\\"},
    {"PROMPT", "$P$G"},
    {"TEMP", "C:\\TEMP"},
};

// A drive of the FAT16 file system that DOS 6.22 keeps holds at most 2 GB:
// the free space it reports stops there.
inline constexpr double dos_largest_free_space = 2147483647.0;

}  // namespace dosgfx
