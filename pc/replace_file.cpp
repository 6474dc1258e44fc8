#include "pc/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <random>

namespace pc {

namespace {

void set_error(std::string* error, const std::string& text)
{
    if (error != nullptr)
        *error = text;
}

std::string system_error(const char* what)
{
    return std::string(what) + ": " + std::strerror(errno);
}

// A new temporary file beside the target, made by us and nobody else
// (O_EXCL); its name in *tmp_name.
int make_temporary(int dir_fd, const std::string& name, std::string* tmp_name)
{
    static std::minstd_rand next(static_cast<unsigned>(::getpid()) ^ static_cast<unsigned>(::time(nullptr)));
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, ".%06x", static_cast<unsigned>(next() & 0xFFFFFF));
        *tmp_name = "." + name + suffix + ".part";
        const int fd = ::openat(dir_fd, tmp_name->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

bool write_all(int fd, std::span<const uint8_t> bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

bool replace_file_at(int dir_fd, const std::string& name, std::span<const uint8_t> bytes, std::string* error)
{
    if (name.empty() || name.find('/') != std::string::npos || name.find('\0') != std::string::npos ||
        name == "." || name == "..") {
        set_error(error, "not a file name");
        return false;
    }
    struct stat old {};
    bool replacing = false;
    if (::fstatat(dir_fd, name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0) {
        if (!S_ISREG(old.st_mode)) {
            set_error(error, "it exists and is not a regular file");
            return false;
        }
        replacing = true;
    } else if (errno != ENOENT) {
        set_error(error, system_error("cannot look at it"));
        return false;
    }

    std::string tmp_name;
    const int fd = make_temporary(dir_fd, name, &tmp_name);
    if (fd < 0) {
        set_error(error, system_error("cannot create a file in its folder"));
        return false;
    }
    bool ok = write_all(fd, bytes);
    std::string why = ok ? "" : system_error("cannot write");
    if (ok && replacing && ::fchmod(fd, old.st_mode & 07777) != 0) {
        ok = false;
        why = system_error("cannot set its mode");
    }
    if (::close(fd) != 0 && ok) {
        ok = false;
        why = system_error("cannot write");
    }
    if (ok && ::renameat(dir_fd, tmp_name.c_str(), dir_fd, name.c_str()) != 0) {
        ok = false;
        why = system_error("cannot put it in place");
    }
    if (!ok) {
        ::unlinkat(dir_fd, tmp_name.c_str(), 0);  // ours: made with O_EXCL above
        set_error(error, why);
    }
    return ok;
}

bool replace_file(const std::string& path, std::span<const uint8_t> bytes, std::string* error)
{
    if (path.empty() || path.find('\0') != std::string::npos || path.back() == '/') {
        set_error(error, "not a file name");
        return false;
    }
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const int dir_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir_fd < 0) {
        set_error(error, system_error(("cannot open the folder " + folder).c_str()));
        return false;
    }
    const bool ok = replace_file_at(dir_fd, name, bytes, error);
    ::close(dir_fd);
    return ok;
}

}  // namespace pc
