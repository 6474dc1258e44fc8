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

// Empty when `dos_name` opens on drive C: (the folder `drive`) as a host
// program opens it; else why not, said of `host_path` (a file that passed
// input_file_problem): its name leads out of the drive's folder, a link on
// the way leads out of it, or its name is no file's name on the drive (a
// device's name or a wildcard). The library would see each as a missing
// file.
std::string drive_file_problem(const std::filesystem::path& drive, const std::string& dos_name,
                               const std::filesystem::path& host_path);

}  // namespace dosgfx
