// Writing a file so that a failure loses nothing: the bytes go to a new
// temporary file in the target's own folder, every write and the close are
// checked, and only then is it renamed over the target. A failed write leaves
// the old file as it was and removes only the temporary file it made; a
// target that exists and is not a regular file (a folder, a device, a FIFO,
// a link) is refused and left alone. A new file gets the usual mode (0666
// less the umask); a replaced one keeps its own.
//
// PNG screenshots, WAV recordings and the files a program saves on drive C:
// are all written this way.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace pc {

// `path` names the file on the host. False, with the reason in *error when
// given, when nothing was written.
[[nodiscard]] bool replace_file(const std::string& path, std::span<const uint8_t> bytes,
                                std::string* error = nullptr);

// The same for the entry `name` of the folder open as `dir_fd` (a file name,
// no slashes): for a caller that walked to the folder itself.
[[nodiscard]] bool replace_file_at(int dir_fd, const std::string& name, std::span<const uint8_t> bytes,
                                   std::string* error = nullptr);

}  // namespace pc
