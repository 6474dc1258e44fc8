#include "app/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace dosgfx {

std::string input_file_problem(const std::filesystem::path& path, bool streams)
{
    const std::string name = path.string();
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR ? name + ": no such file" : name + ": " + std::strerror(errno);
    if (S_ISDIR(st.st_mode))
        return name + " is a folder, not a file";
    if (streams && !S_ISREG(st.st_mode))
        return {};  // opened by the caller, which may wait on it
    if (!S_ISREG(st.st_mode))
        return name + " is not a regular file";
    // Opened without waiting, in case it changed into a FIFO since.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return name + ": " + std::strerror(errno);
    ::close(fd);
    return {};
}

}  // namespace dosgfx
