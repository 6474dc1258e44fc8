// Where the program's own files are (the demonstration's picture): the
// folder share/dosgfx beside the folder the program is in (an installed
// program, wherever its prefix), else, for the program in the folder it was
// built in, the source tree's assets/. DOSGFX_ASSETS in the
// environment names another folder.
#pragma once

#include <filesystem>
#include <string>

namespace dosgfx {

// The file every assets folder holds; a folder without it is not one.
inline constexpr const char* demo_picture = "harley.gif";

// The folder, or the first place looked at when none holds the picture (the
// caller says what is missing).
std::filesystem::path assets_dir();

// The places looked at, in order, for a message.
std::string assets_places();

}  // namespace dosgfx
