// The one way the commands say that a file they were given cannot be read:
// "NAME: no such file", "NAME is a folder, not a file", or the system's
// reason. view, play, run and demo print it after "dosgfx COMMAND: " and exit 1.
#pragma once

#include <filesystem>
#include <string>

namespace dosgfx {

// Empty when `path` names a regular file that can be opened for reading;
// with `streams`, a pipe or device passes too (the caller reads it as a
// stream and bounds what it takes).
std::string input_file_problem(const std::filesystem::path& path, bool streams = false);

}  // namespace dosgfx
