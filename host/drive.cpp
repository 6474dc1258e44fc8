#include "host/drive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <string>
#include <system_error>
#include <vector>

namespace dosgfx {

namespace fs = std::filesystem;

namespace {

char lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool same_ignoring_case(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i]))
            return false;
    return true;
}

// The components of a DOS name below the drive's root, or nullopt when the
// name cannot stand for a file of this drive.
std::optional<std::vector<std::string>> components_of(std::string_view name)
{
    if (name.find('\0') != std::string_view::npos)
        return std::nullopt;
    if (name.size() >= 2 && name[1] == ':') {
        if (lower(name[0]) != 'c')
            return std::nullopt;  // only drive C: exists
        name.remove_prefix(2);
    }
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find_first_of("\\/", start);
        if (end == std::string_view::npos)
            end = name.size();
        std::string_view part = name.substr(start, end - start);
        if (part == "..")
            return std::nullopt;  // never above the root, never out of the folder
        if (!part.empty() && part != ".")
            parts.emplace_back(part);
        start = end + 1;
    }
    if (parts.empty())
        return std::nullopt;
    return parts;
}

// The entry of `dir` whose name equals `part` without regard to case: the
// exact spelling when it exists, else the first match in name order.
std::optional<fs::path> find_entry(const fs::path& dir, const std::string& part)
{
    std::error_code ec;
    fs::path exact = dir / part;
    if (fs::symlink_status(exact, ec).type() != fs::file_type::not_found && !ec)
        return exact;
    std::optional<std::string> best;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::string candidate = it->path().filename().string();
        if (same_ignoring_case(candidate, part) && (!best || candidate < *best))
            best = candidate;
    }
    if (!best)
        return std::nullopt;
    return dir / *best;
}

bool inside(const fs::path& root, const fs::path& path)
{
    auto [root_end, path_it] = std::mismatch(root.begin(), root.end(), path.begin(), path.end());
    return root_end == root.end();
}

// A DOS wildcard: * any run of characters (none too), ? any one, the rest
// itself without regard to case; "*.*" is every name.
bool wildcard_match(std::string_view name, std::string_view pattern)
{
    if (pattern == "*.*")
        return true;
    size_t n = 0, p = 0;
    size_t star = std::string_view::npos, resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || lower(pattern[p]) == lower(name[n]))) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = n;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

}  // namespace

Drive::Drive(fs::path folder)
{
    std::error_code ec;
    folder_ = fs::absolute(folder, ec).lexically_normal();
}

Drive::~Drive()
{
    close_all();
}

std::optional<fs::path> Drive::resolve(std::string_view dos_name) const
{
    auto parts = components_of(dos_name);
    if (!parts)
        return std::nullopt;
    // The folder as it is now (it may have been made, or be reached through
    // a link, after the drive was set up).
    std::error_code ec;
    fs::path root = fs::canonical(folder_, ec);
    if (ec)
        return std::nullopt;
    fs::path path = root;
    for (const std::string& part : *parts) {
        auto entry = find_entry(path, part);
        if (!entry)
            return std::nullopt;
        path = *entry;
    }
    // Symbolic links are followed, but the file they reach must still lie
    // inside the drive's folder.
    fs::path real = fs::canonical(path, ec);
    if (ec || !inside(root, real) || !fs::is_regular_file(real, ec) || ec)
        return std::nullopt;
    return real;
}

bool Drive::has_file(std::string_view dos_pattern) const
{
    auto parts = components_of(dos_pattern);
    if (!parts)
        return false;
    std::string last = parts->back();
    if (last.find_first_of("*?") == std::string::npos)
        return resolve(dos_pattern).has_value();
    parts->pop_back();
    std::error_code ec;
    fs::path root = fs::canonical(folder_, ec);
    if (ec)
        return false;
    fs::path dir = root;
    for (const std::string& part : *parts) {
        auto entry = find_entry(dir, part);
        if (!entry)
            return false;
        dir = *entry;
    }
    fs::path real_dir = fs::canonical(dir, ec);
    if (ec || !inside(root, real_dir) || !fs::is_directory(real_dir, ec))
        return false;
    for (fs::directory_iterator it(real_dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (!wildcard_match(it->path().filename().string(), last))
            continue;
        std::error_code file_ec;
        fs::path real = fs::canonical(it->path(), file_ec);
        if (!file_ec && inside(root, real) && fs::is_regular_file(real, file_ec) && !file_ec)
            return true;
    }
    return false;
}

int Drive::open(std::string_view dos_name, int mode)
{
    if (mode < 0 || mode > 0xFF)
        return -1;
    int flags = 0;
    switch (mode & 7) {
    case 0:
        flags = O_RDONLY;
        break;
    case 1:
        flags = O_WRONLY;
        break;
    case 2:
        flags = O_RDWR;
        break;
    default:
        return -1;  // no such access code
    }
    if ((mode & 8) != 0 || ((mode >> 4) & 7) > 4)
        return -1;  // reserved bit, or no such sharing mode
    if (files_.size() >= max_open_files)
        return -1;
    auto path = resolve(dos_name);
    if (!path)
        return -1;
    int fd = ::open(path->c_str(), flags | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return -1;
    int handle = first_handle;
    while (files_.count(handle) != 0)
        ++handle;  // the lowest free handle, as DOS gives them
    OpenFile file;
    file.fd = fd;
    files_.emplace(handle, std::move(file));
    return handle;
}

size_t Drive::read_fd(int fd, uint8_t* dst, size_t count)
{
    size_t done = 0;
    while (done < count) {
        ssize_t n = ::read(fd, dst + done, count - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
    return done;
}

size_t Drive::read(int handle, void* dst, size_t count)
{
    auto it = files_.find(handle);
    if (it == files_.end())
        return 0;
    OpenFile& file = it->second;
    auto* out = static_cast<uint8_t*>(dst);
    size_t done = 0;
    while (done < count) {
        size_t buffered = file.buffer.size() - file.buffer_pos;
        if (buffered > 0) {
            size_t take = std::min(buffered, count - done);
            std::copy_n(file.buffer.data() + file.buffer_pos, take, out + done);
            file.buffer_pos += take;
            done += take;
            continue;
        }
        // The buffer is used up: the descriptor stands at its end.
        file.buffer_start = file.position();
        file.buffer_pos = 0;
        file.buffer.clear();
        if (count - done >= read_ahead_bytes) {
            // A large read goes straight to the caller.
            size_t got = read_fd(file.fd, out + done, count - done);
            file.buffer_start += static_cast<int64_t>(got);
            done += got;
            break;
        }
        file.buffer.resize(read_ahead_bytes);
        file.buffer.resize(read_fd(file.fd, file.buffer.data(), read_ahead_bytes));
        if (file.buffer.empty())
            break;  // end of the file, or an error
    }
    return done;
}

int32_t Drive::seek(int handle, int32_t offset, int origin)
{
    auto it = files_.find(handle);
    if (it == files_.end())
        return -1;
    OpenFile& file = it->second;
    int64_t base = 0;
    switch (origin) {
    case 0:
        break;
    case 1:
        base = file.position();
        break;
    case 2: {
        struct stat st {};
        base = ::fstat(file.fd, &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
        break;
    }
    default:
        return -1;
    }
    if (base < 0)
        return -1;
    int64_t target = base + offset;
    if (target < 0 || target > std::numeric_limits<int32_t>::max())
        return -1;  // the position stays where it was
    const int64_t buffer_end = file.buffer_start + static_cast<int64_t>(file.buffer.size());
    if (target >= file.buffer_start && target <= buffer_end) {
        // Inside what was read ahead: no need to ask the system.
        file.buffer_pos = static_cast<size_t>(target - file.buffer_start);
        return static_cast<int32_t>(target);
    }
    if (::lseek(file.fd, static_cast<off_t>(target), SEEK_SET) < 0)
        return -1;
    file.buffer.clear();
    file.buffer_start = target;
    file.buffer_pos = 0;
    return static_cast<int32_t>(target);
}

bool Drive::close(int handle)
{
    auto it = files_.find(handle);
    if (it == files_.end())
        return false;
    ::close(it->second.fd);
    files_.erase(it);
    return true;
}

void Drive::close_all()
{
    for (auto& [handle, file] : files_)
        ::close(file.fd);
    files_.clear();
}

}  // namespace dosgfx
