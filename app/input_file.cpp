#include "app/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "host/drive.h"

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

std::string drive_file_problem(const std::filesystem::path& drive, const std::string& dos_name,
                               const std::filesystem::path& host_path)
{
    namespace fs = std::filesystem;
    const Drive on_drive(drive);
    if (on_drive.resolve(dos_name))
        return {};
    const std::string name = host_path.string();
    const std::string folder = on_drive.folder().string();
    std::error_code ec;
    const fs::path whole = fs::absolute(host_path, ec).lexically_normal();
    const fs::path inside = whole.lexically_relative(on_drive.folder());
    if (ec || inside.empty() || *inside.begin() == "..")
        return name + " is outside drive C: (the folder " + folder + ")";
    // A link on the way from the drive's folder that the walk refused.
    fs::path step = on_drive.folder();
    for (const fs::path& part : inside) {
        step /= part;
        if (fs::is_symlink(step, ec))
            return name + ": the link " + step.string() + " leads out of drive C: (the folder " + folder +
                   "), and such a link is refused";
    }
    return name + " is not a file name on drive C: (a device's name or a wildcard)";
}

}  // namespace dosgfx
