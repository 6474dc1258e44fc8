#include "rtl/output_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "host/ascii.h"
#include "host/drive.h"

namespace dosgfx {

namespace {

bool is_printer_device(std::string_view name)
{
    std::string upper = ascii_upper(name);
    while (!upper.empty() && upper.back() == ':')
        upper.pop_back();
    return upper == "PRN" || upper == "LPT1" || upper == "LPT2" || upper == "LPT3";
}

}  // namespace

OutputFile::~OutputFile()
{
    close();
}

void OutputFile::close()
{
    if (fd_ >= 0 && end_mark_) {
        end_mark_ = false;
        write("\x1A");
    }
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

bool OutputFile::open(Drive& drive, std::string_view dos_name, std::string_view extension, bool append,
                      bool end_mark)
{
    close();
    end_mark_ = end_mark;
    if (dos_name.empty() || is_printer_device(dos_name))
        return true;
    std::string name(dos_name);
    size_t last = name.find_last_of("\\/:");
    if (name.find('.', last == std::string::npos ? 0 : last + 1) == std::string::npos)
        name += extension;
    int fd = -1;
    if (append)
        fd = drive.open_descriptor(name, true, false);
    if (fd < 0)
        fd = drive.open_descriptor(name, true, true);
    if (fd < 0)
        return false;
    // Appending goes on before the end mark the file has.
    off_t end = ::lseek(fd, 0, SEEK_END);
    char final_byte = 0;
    if (end > 0 && ::pread(fd, &final_byte, 1, end - 1) == 1 && final_byte == '\x1A')
        end = ::lseek(fd, -1, SEEK_END);
    if (end < 0) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

void OutputFile::write(std::string_view text)
{
    while (fd_ >= 0 && !text.empty()) {
        ssize_t n = ::write(fd_, text.data(), text.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            close();
            return;
        }
        text.remove_prefix(static_cast<size_t>(n));
    }
}

}  // namespace dosgfx
