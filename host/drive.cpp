#include "host/drive.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <limits>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "host/ascii.h"
#include "pc/replace_file.h"

namespace dosgfx {

namespace fs = std::filesystem;

namespace {

// The DOS devices, whose names stand for them in every folder and with any
// extension ("NUL", "con.txt", "LPT1.PRN").
bool is_device_name(std::string_view part)
{
    std::string_view base = part.substr(0, part.find('.'));
    while (!base.empty() && base.back() == ' ')
        base.remove_suffix(1);
    static constexpr std::string_view devices[] = {"CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2",
                                                   "COM3", "COM4", "LPT1", "LPT2", "LPT3", "CLOCK$"};
    for (std::string_view device : devices)
        if (ascii_iequals(base, device))
            return true;
    return false;
}

// A descriptor closed when it goes out of scope.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    ~UniqueFd()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept
    {
        if (this != &other) {
            if (fd_ >= 0)
                ::close(fd_);
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_ = -1;
};

// Links followed in one walk at most, as the system's own limit.
constexpr int max_link_hops = 40;

// An entry of a folder, as the walk found it: its name and whether it is a
// symbolic link (looked at without following it).
struct FolderEntry {
    std::string name;
    bool link = false;
};

// The entry of the folder `dir` whose name equals `part` without regard to
// case: the exact spelling when it exists, else the first match in name order.
std::optional<FolderEntry> find_entry(int dir, const std::string& part)
{
    struct stat st {};
    if (::fstatat(dir, part.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
        return FolderEntry{part, S_ISLNK(st.st_mode)};
    // A descriptor of its own for the listing, so the walk's offset is not shared.
    int list_fd = ::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (list_fd < 0)
        return std::nullopt;
    DIR* listing = ::fdopendir(list_fd);
    if (listing == nullptr) {
        ::close(list_fd);
        return std::nullopt;
    }
    std::optional<std::string> best;
    while (const dirent* entry = ::readdir(listing)) {
        std::string_view candidate = entry->d_name;
        if (ascii_iequals(candidate, part) && (!best || candidate < *best))
            best = std::string(candidate);
    }
    ::closedir(listing);
    if (!best)
        return std::nullopt;
    // Gone since the listing: not a link, and the open after it will say so.
    const bool link = ::fstatat(dir, best->c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
    return FolderEntry{std::move(*best), link};
}

// The parts of a link's target, in walking order.
std::vector<std::string> split_path(std::string_view path)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos)
            end = path.size();
        if (end > start)
            parts.emplace_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// The rest of `target` below `root`, when the absolute path lies inside it.
std::optional<std::string_view> below(std::string_view target, const std::string& root)
{
    if (root.empty() || !target.starts_with(root))
        return std::nullopt;
    std::string_view rest = target.substr(root.size());
    if (!rest.empty() && rest.front() != '/' && root.back() != '/')
        return std::nullopt;  // "/drive2" is not inside "/drive"
    return rest;
}

std::optional<std::string> read_link_at(int dir, const std::string& name)
{
    std::string target(PATH_MAX, '\0');
    ssize_t n = ::readlinkat(dir, name.c_str(), target.data(), target.size());
    if (n <= 0 || static_cast<size_t>(n) >= target.size())
        return std::nullopt;
    target.resize(static_cast<size_t>(n));
    return target;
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
        if (p < pattern.size() && (pattern[p] == '?' || ascii_lower(pattern[p]) == ascii_lower(name[n]))) {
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
    drop_kept();
}

namespace {

// Hands back a descriptor just opened by the walk once it is known to be a
// regular file, or closes it and gives -1; `seen` (when given) gets what the
// check found. It was opened without a wait (a FIFO or a device would block)
// and keeps that flag: for a regular file it changes nothing (reads and
// writes of one never wait on the flag), and taking it off would cost a
// system call an open.
int regular_file(UniqueFd fd, struct stat* seen = nullptr)
{
    if (fd.get() < 0)
        return -1;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return -1;
    if (seen != nullptr)
        *seen = st;
    return fd.release();
}

constexpr int open_file_flags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

}  // namespace

Drive::FileIdentity Drive::identity_of(const struct stat& st)
{
    return {static_cast<uint64_t>(st.st_dev),        static_cast<uint64_t>(st.st_ino),
            static_cast<uint32_t>(st.st_mode),       static_cast<uint32_t>(st.st_uid),
            static_cast<uint32_t>(st.st_gid),        static_cast<int64_t>(st.st_ctim.tv_sec),
            static_cast<int64_t>(st.st_ctim.tv_nsec)};
}

std::optional<std::vector<std::string>> Drive::parts_of(std::string_view name) const
{
    if (name.find('\0') != std::string_view::npos)
        return std::nullopt;
    if (name.size() >= 2 && name[1] == ':') {
        if (ascii_lower(name[0]) != 'c')
            return std::nullopt;  // only drive C: exists
        name.remove_prefix(2);
    }
    std::vector<std::string> parts;
    const bool relative = name.empty() || (name.front() != '\\' && name.front() != '/');
    if (relative)
        parts = current_;
    bool leading = relative;  // still at the start of a relative name
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find_first_of("\\/", start);
        if (end == std::string_view::npos)
            end = name.size();
        std::string_view part = name.substr(start, end - start);
        start = end + 1;
        if (part.empty() || part == ".")
            continue;
        if (part == "..") {
            // A step up from the current folder, never above the root, and
            // only before the name's own components.
            if (!leading || parts.empty())
                return std::nullopt;
            parts.pop_back();
            continue;
        }
        leading = false;
        parts.emplace_back(part);
    }
    return parts;
}

int Drive::open_fd(std::string_view dos_name, int flags, Reopenable* reopenable) const
{
    auto parts = parts_of(dos_name);
    if (!parts || parts->empty())
        return -1;
    // A device's name (with any extension) or a wildcard is no file's name
    // here, to open or to make.
    for (const std::string& part : *parts)
        if (is_device_name(part) || part.find_first_of("*?") != std::string::npos)
            return -1;
    const bool create = (flags & O_CREAT) != 0;
    if (create) {
        // A new name must be one a DOS file could have.
        for (const std::string& part : *parts)
            for (char c : part)
                if (static_cast<unsigned char>(c) < 0x20 || c == ':' || c == '*' || c == '?')
                    return -1;
    }
    if (parts->size() == 1) {
        // The common case, a file of the folder itself spelt as it is: one
        // open of the folder's path and the name, the name not followed when
        // it is a link. Whatever else it is (missing, another spelling, a
        // link) the walk below settles it. The folder itself may be reached
        // through links, as the walk's own open of it is.
        std::string path = folder_.string() + "/" + parts->front();
        UniqueFd fd(::open(path.c_str(), (flags & ~O_CREAT) | open_file_flags, 0666));
        if (fd.get() >= 0) {
            struct stat st {};
            const int file = regular_file(std::move(fd), &st);
            if (file >= 0 && reopenable != nullptr && flags == O_RDONLY)
                *reopenable = {std::move(path), identity_of(st)};
            return file;
        }
    }
    return walk(*parts, false, flags);
}

int Drive::walk(const std::vector<std::string>& parts, bool folder, int flags) const
{
    const bool create = (flags & O_CREAT) != 0;
    // The folder as it is now (it may have been made, or be reached through
    // a link, after the drive was set up).
    std::vector<UniqueFd> dirs;
    dirs.emplace_back(::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dirs.back().get() < 0)
        return -1;

    std::deque<std::string> pending(parts.begin(), parts.end());
    int hops = 0;
    while (!pending.empty()) {
        std::string part = std::move(pending.front());
        pending.pop_front();
        // "." and ".." come only from link targets here: a DOS name's ".."
        // was settled by parts_of. ".." goes back along the walk itself,
        // never through the file system's own parent, and never above the
        // folder.
        if (part == ".")
            continue;
        if (part == "..") {
            if (dirs.size() == 1)
                return -1;
            dirs.pop_back();
            continue;
        }
        const int dir = dirs.back().get();
        const bool last = pending.empty();
        std::optional<FolderEntry> entry = find_entry(dir, part);
        if (!entry) {
            if (!last || !create || folder)
                return -1;
            entry = FolderEntry{part, false};  // a new file, spelt as asked
        } else if (entry->link) {
            auto target = read_link_at(dir, entry->name);
            if (!target || ++hops > max_link_hops)
                return -1;
            std::string_view rest = *target;
            if (rest.front() == '/') {
                // Links inside the folder may name it by either spelling: as
                // it is now, links resolved, or as the drive was given it.
                std::error_code ec;
                const std::string roots[2] = {fs::canonical(folder_, ec).string(), folder_.string()};
                std::optional<std::string_view> inside;
                for (const std::string& root : roots)
                    if (!inside)
                        inside = below(*target, root);
                if (!inside)
                    return -1;  // a link out of the drive
                rest = *inside;
                dirs.resize(1);
            }
            auto link_parts = split_path(rest);
            pending.insert(pending.begin(), link_parts.begin(), link_parts.end());
            continue;
        }
        if (!last || folder) {
            UniqueFd next(::openat(dir, entry->name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (next.get() < 0)
                return -1;  // not a folder, or a link swapped in since it was looked at
            dirs.push_back(std::move(next));
            continue;
        }
        // A link swapped in since the look above fails with O_NOFOLLOW.
        return regular_file(UniqueFd(::openat(dir, entry->name.c_str(), flags | open_file_flags, 0666)));
    }
    return folder ? dirs.back().release() : -1;
}

int Drive::open_parent(std::string_view dos_name, std::string* last) const
{
    auto parts = parts_of(dos_name);
    if (!parts || parts->empty())
        return -1;
    *last = parts->back();
    parts->pop_back();
    return walk(*parts, true, 0);
}

std::optional<fs::path> Drive::resolve(std::string_view dos_name) const
{
    UniqueFd fd(open_fd(dos_name, O_RDONLY));
    if (fd.get() < 0)
        return std::nullopt;
    std::error_code ec;
    fs::path real = fs::read_symlink(fs::path("/proc/self/fd") / std::to_string(fd.get()), ec);
    if (ec)
        return std::nullopt;
    return real;
}

int Drive::open_descriptor(std::string_view dos_name, bool write, bool create) const
{
    int flags = write ? O_RDWR : O_RDONLY;
    if (create)
        flags |= O_CREAT;
    UniqueFd fd(open_fd(dos_name, flags));
    if (fd.get() < 0 || (create && ::ftruncate(fd.get(), 0) != 0))
        return -1;
    return fd.release();
}

bool Drive::write_file(std::string_view dos_name, std::span<const uint8_t> bytes)
{
    // The walk finds the file, or makes it empty, so its place is inside
    // the drive; its folder is then opened and must hold that very file, and
    // the bytes go in beside it and are renamed over it (pc/replace_file.h):
    // a failed write leaves the old file whole.
    bool created = false;
    UniqueFd file(open_fd(dos_name, O_RDONLY));
    if (file.get() < 0) {
        file = UniqueFd(open_fd(dos_name, O_WRONLY | O_CREAT | O_EXCL));
        if (file.get() < 0)
            return fail(5);
        created = true;
    }
    struct stat mine {};
    std::error_code ec;
    const fs::path real = fs::read_symlink(fs::path("/proc/self/fd") / std::to_string(file.get()), ec);
    if (ec || ::fstat(file.get(), &mine) != 0)
        return fail(5);
    const std::string name = real.filename().string();
    UniqueFd dir(::open(real.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    auto still_mine = [&] {
        struct stat there {};
        return dir.get() >= 0 && ::fstatat(dir.get(), name.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 &&
               there.st_dev == mine.st_dev && there.st_ino == mine.st_ino;
    };
    if (!still_mine())
        return fail(5);  // moved or swapped since the walk: not written
    if (pc::replace_file_at(dir.get(), name, bytes)) {
        error_ = 0;
        return true;
    }
    // The empty file made above is ours to take away again; nothing else is.
    if (created && still_mine())
        ::unlinkat(dir.get(), name.c_str(), 0);
    return fail(29);  // write fault
}

bool Drive::has_file(std::string_view dos_pattern) const
{
    auto parts = parts_of(dos_pattern);
    if (!parts || parts->empty())
        return false;
    if (parts->back().find_first_of("*?") == std::string::npos) {
        UniqueFd fd(open_fd(dos_pattern, O_RDONLY));
        return fd.get() >= 0;
    }
    const int saved = error_;
    const bool any = !list(dos_pattern, false).empty();
    error_ = saved;
    return any;
}

bool Drive::has_folder(std::string_view dos_name) const
{
    auto parts = parts_of(dos_name);
    if (!parts)
        return false;
    UniqueFd fd(walk(*parts, true, 0));
    return fd.get() >= 0;
}

std::string Drive::current_folder() const
{
    std::string text;
    for (const std::string& part : current_) {
        if (!text.empty())
            text += '\\';
        for (char c : part)
            text += ascii_upper(c);
    }
    return text;
}

bool Drive::change_folder(std::string_view dos_name)
{
    auto parts = parts_of(dos_name);
    if (!parts)
        return fail(3);
    UniqueFd fd(walk(*parts, true, 0));
    if (fd.get() < 0)
        return fail(3);
    current_ = std::move(*parts);
    error_ = 0;
    return true;
}

std::vector<Drive::Entry> Drive::list(std::string_view dos_pattern, bool folders) const
{
    std::vector<Entry> found;
    auto parts = parts_of(dos_pattern);
    if (!parts)
        return fail(3), found;
    std::string pattern = "*.*";
    const std::string_view tail = dos_pattern.substr(dos_pattern.find_last_of("\\/:") + 1);
    const bool ends_in_folder = tail.empty() || tail == "." || tail == "..";
    if (!ends_in_folder && !parts->empty()) {
        pattern = parts->back();
        parts->pop_back();
    }
    UniqueFd dir(walk(*parts, true, 0));
    if (dir.get() < 0)
        return fail(3), found;
    int list_fd = ::dup(dir.get());
    DIR* listing = list_fd < 0 ? nullptr : ::fdopendir(list_fd);
    if (listing == nullptr) {
        if (list_fd >= 0)
            ::close(list_fd);
        return fail(3), found;
    }
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(listing)) {
        std::string_view name = entry->d_name;
        if (name != "." && name != ".." && wildcard_match(name, pattern))
            names.emplace_back(name);
    }
    ::closedir(listing);
    std::sort(names.begin(), names.end());  // the exact spelling first among names equal but for case
    for (const std::string& name : names) {
        struct stat st {};
        if (::fstatat(dir.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISLNK(st.st_mode)) {
            // What the link reaches inside the drive, by the same walk as
            // any open; a link out of the drive is no entry.
            std::vector<std::string> through = *parts;
            through.push_back(name);
            UniqueFd file(walk(through, false, O_RDONLY));
            UniqueFd sub(file.get() < 0 ? walk(through, true, 0) : -1);
            const int reached = file.get() >= 0 ? file.get() : sub.get();
            if (reached < 0 || ::fstat(reached, &st) != 0)
                continue;
        }
        Entry e;
        for (char c : name)
            e.name += ascii_upper(c);
        e.folder = S_ISDIR(st.st_mode);
        if (!(S_ISREG(st.st_mode) || (e.folder && folders)))
            continue;
        e.size = e.folder ? 0 : static_cast<int64_t>(st.st_size);
        e.modified = static_cast<int64_t>(st.st_mtime);
        e.read_only = (st.st_mode & S_IWUSR) == 0;
        found.push_back(std::move(e));
    }
    std::stable_sort(found.begin(), found.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
    error_ = found.empty() ? 18 : 0;
    return found;
}

int Drive::open(std::string_view dos_name, int mode)
{
    if (mode < 0 || mode > 0xFF)
        return fail(12), -1;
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
        return fail(12), -1;  // no such access code
    }
    if ((mode & 8) != 0 || ((mode >> 4) & 7) > 4)
        return fail(12), -1;  // reserved bit, or no such sharing mode
    if (open_count_ >= max_open_files)
        return fail(4), -1;
    Reopenable reopenable;
    int fd = flags == O_RDONLY ? take_kept(dos_name) : -1;
    if (fd >= 0)
        reopenable = std::move(kept_.reopenable);
    else
        fd = open_fd(dos_name, flags, &reopenable);
    if (fd < 0) {
        // What DOS tells apart: a missing file, a missing folder on the way,
        // and a file there that may not be opened so.
        std::string last;
        UniqueFd parent(open_parent(dos_name, &last));
        if (parent.get() < 0) {
            const bool other_drive = dos_name.size() >= 2 && dos_name[1] == ':' && ascii_lower(dos_name[0]) != 'c';
            return fail(other_drive ? 15 : 3), -1;
        }
        const bool there = find_entry(parent.get(), last).has_value();
        return fail(there ? 5 : 2), -1;
    }
    const int handle = adopt(fd);
    if (handle >= 0)
        files_[static_cast<size_t>(handle - first_handle)].reopenable = std::move(reopenable);
    return handle;
}

int Drive::take_kept(std::string_view dos_name)
{
    if (kept_.fd < 0 || !current_.empty())
        return -1;
    // The same spelling of a file of the folder itself as the open that made
    // the descriptor, which the same open would take again now only while
    // the name stands for the very file it found, unchanged in its owner and
    // permissions (or a new open might fail where this would not).
    const std::string& path = kept_.reopenable.path;
    const std::string& folder = folder_.native();
    const bool same_name = path.size() > folder.size() + 1 && path.compare(0, folder.size(), folder) == 0 &&
                           path[folder.size()] == '/' &&
                           std::string_view(path).substr(folder.size() + 1) == dos_name;
    struct stat st {};
    if (same_name && ::fstatat(AT_FDCWD, path.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
        identity_of(st) == kept_.reopenable.identity)
        return std::exchange(kept_.fd, -1);
    if (!same_name)
        return -1;  // kept for its own name
    drop_kept();  // that file is no longer there as it was
    return -1;
}

void Drive::drop_kept()
{
    if (kept_.fd >= 0)
        ::close(kept_.fd);
    kept_.fd = -1;
    kept_.reopenable = {};
}

int Drive::adopt(int fd)
{
    if (open_count_ >= max_open_files) {
        ::close(fd);
        return fail(4), -1;
    }
    // The lowest free handle, as DOS gives them.
    size_t slot = 0;
    while (slot < files_.size() && files_[slot].fd >= 0)
        ++slot;
    if (slot == files_.size())
        files_.emplace_back();
    OpenFile& file = files_[slot];
    file.fd = fd;
    file.buffer_size = 0;
    file.buffer_start = 0;
    file.buffer_pos = 0;
    ++open_count_;
    error_ = 0;
    return first_handle + static_cast<int>(slot);
}

int Drive::create(std::string_view dos_name, int attribute)
{
    if (open_count_ >= max_open_files)
        return fail(4), -1;
    std::string last;
    UniqueFd parent(open_parent(dos_name, &last));
    if (parent.get() < 0)
        return fail(3), -1;
    if (auto entry = find_entry(parent.get(), last); entry && !entry->link) {
        struct stat st {};
        if (::fstatat(parent.get(), entry->name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
            (st.st_mode & S_IWUSR) == 0)
            return fail(5), -1;  // a folder, or a read-only file
    }
    int fd = open_fd(dos_name, O_RDWR | O_CREAT | O_TRUNC);
    if (fd < 0)
        return fail(5), -1;
    if ((attribute & 1) != 0)
        ::fchmod(fd, 0444);  // the handle itself still writes, as DOS's does
    return adopt(fd);
}

size_t Drive::write(int handle, const void* src, size_t count)
{
    OpenFile* const file = file_of(handle);
    if (file == nullptr)
        return fail(6), 0;
    // What was read ahead goes, and the bytes go at the handle's position.
    file->buffer_start = file->position();
    file->buffer_size = 0;
    file->buffer_pos = 0;
    const auto* bytes = static_cast<const uint8_t*>(src);
    size_t done = 0;
    while (done < count) {
        ssize_t n = ::pwrite(file->fd, bytes + done, count - done,
                             static_cast<off_t>(file->buffer_start + static_cast<int64_t>(done)));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error_ = (n < 0 && errno == EBADF) ? 5 : 29;  // opened for reading, or a write fault
            break;
        }
        done += static_cast<size_t>(n);
    }
    if (done == count)
        error_ = 0;
    file->buffer_start += static_cast<int64_t>(done);
    return done;
}

bool Drive::erase(std::string_view dos_name)
{
    drop_kept();
    std::string last;
    UniqueFd parent(open_parent(dos_name, &last));
    if (parent.get() < 0)
        return fail(3);
    if (last.find_first_of("*?") != std::string::npos)
        return fail(2);
    auto entry = find_entry(parent.get(), last);
    if (!entry)
        return fail(2);
    struct stat st {};
    if (::fstatat(parent.get(), entry->name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return fail(2);
    if (S_ISDIR(st.st_mode) || (!S_ISLNK(st.st_mode) && (st.st_mode & S_IWUSR) == 0))
        return fail(5);  // a folder, or a read-only file
    if (::unlinkat(parent.get(), entry->name.c_str(), 0) != 0)
        return fail(5);
    error_ = 0;
    return true;
}

namespace {

bool dos_name_allowed(const std::string& name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    for (char c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == ':' || c == '*' || c == '?')
            return false;
    return true;
}

}  // namespace

bool Drive::rename(std::string_view from, std::string_view to)
{
    drop_kept();
    std::string old_last, new_last;
    UniqueFd old_parent(open_parent(from, &old_last));
    UniqueFd new_parent(open_parent(to, &new_last));
    if (old_parent.get() < 0 || new_parent.get() < 0)
        return fail(3);
    auto entry = find_entry(old_parent.get(), old_last);
    if (!entry)
        return fail(2);
    if (!dos_name_allowed(new_last) || find_entry(new_parent.get(), new_last))
        return fail(5);  // a name no file may have, or one that is taken
    if (::renameat(old_parent.get(), entry->name.c_str(), new_parent.get(), new_last.c_str()) != 0)
        return fail(errno == EXDEV ? 17 : 5);
    error_ = 0;
    return true;
}

bool Drive::make_folder(std::string_view dos_name)
{
    std::string last;
    UniqueFd parent(open_parent(dos_name, &last));
    if (parent.get() < 0)
        return fail(3);
    if (!dos_name_allowed(last) || find_entry(parent.get(), last))
        return fail(5);
    if (::mkdirat(parent.get(), last.c_str(), 0777) != 0)
        return fail(5);
    error_ = 0;
    return true;
}

bool Drive::remove_folder(std::string_view dos_name)
{
    auto parts = parts_of(dos_name);
    if (!parts || parts->empty())
        return fail(parts ? 16 : 3);  // the root: "attempt to remove the current directory"
    if (parts->size() <= current_.size() &&
        std::equal(parts->begin(), parts->end(), current_.begin(),
                   [](const std::string& a, const std::string& b) { return ascii_iequals(a, b); }))
        return fail(16);  // the current folder or one above it
    std::string last;
    UniqueFd parent(open_parent(dos_name, &last));
    if (parent.get() < 0)
        return fail(3);
    auto entry = find_entry(parent.get(), last);
    if (!entry || entry->link)
        return fail(3);
    if (::unlinkat(parent.get(), entry->name.c_str(), AT_REMOVEDIR) != 0)
        return fail(errno == ENOTDIR ? 3 : 5);
    error_ = 0;
    return true;
}

size_t Drive::read_fd(int fd, uint8_t* dst, size_t count, int64_t at)
{
    size_t done = 0;
    while (done < count) {
        ssize_t n = ::pread(fd, dst + done, count - done, static_cast<off_t>(at + static_cast<int64_t>(done)));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
    return done;
}

size_t Drive::read_once(int fd, uint8_t* dst, size_t count, int64_t at)
{
    for (;;) {
        ssize_t n = ::pread(fd, dst, count, static_cast<off_t>(at));
        if (n >= 0)
            return static_cast<size_t>(n);
        if (errno != EINTR)
            return 0;
    }
}

size_t Drive::read(int handle, void* dst, size_t count)
{
    OpenFile* const file = file_of(handle);
    if (file == nullptr)
        return fail(6), 0;
    error_ = 0;
    auto* out = static_cast<uint8_t*>(dst);
    // Most reads are small and served from what was read ahead.
    if (count <= file->buffer_size - file->buffer_pos) [[likely]] {
        if (count > 0)
            std::memcpy(out, file->buffer.get() + file->buffer_pos, count);
        file->buffer_pos += count;
        return count;
    }
    size_t done = 0;
    while (done < count) {
        size_t buffered = file->buffer_size - file->buffer_pos;
        if (buffered > 0) {
            size_t take = std::min(buffered, count - done);
            std::memcpy(out + done, file->buffer.get() + file->buffer_pos, take);
            file->buffer_pos += take;
            done += take;
            continue;
        }
        // The buffer is used up: the next bytes come from its end.
        file->buffer_start = file->position();
        file->buffer_pos = 0;
        file->buffer_size = 0;
        if (count - done >= read_ahead_bytes) {
            // A large read goes straight to the caller.
            size_t got = read_fd(file->fd, out + done, count - done, file->buffer_start);
            file->buffer_start += static_cast<int64_t>(got);
            done += got;
            break;
        }
        if (!file->buffer)
            file->buffer = std::make_unique_for_overwrite<uint8_t[]>(read_ahead_bytes);
        // One system call: a short fill is no end (this loop fills again
        // while the caller wants more), so the end of the file is not asked
        // for twice.
        file->buffer_size = read_once(file->fd, file->buffer.get(), read_ahead_bytes, file->buffer_start);
        if (file->buffer_size == 0)
            break;  // end of the file, or an error
    }
    return done;
}

int32_t Drive::seek(int handle, int32_t offset, int origin)
{
    OpenFile* const file = file_of(handle);
    if (file == nullptr)
        return fail(6), -1;
    error_ = 0;
    int64_t base = 0;
    switch (origin) {
    case 0:
        break;
    case 1:
        base = file->position();
        break;
    case 2: {
        struct stat st {};
        base = ::fstat(file->fd, &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
        break;
    }
    default:
        return fail(1), -1;  // no such origin
    }
    if (base < 0)
        return fail(25), -1;
    int64_t target = base + offset;
    if (target < 0 || target > std::numeric_limits<int32_t>::max())
        return fail(25), -1;  // the position stays where it was
    const int64_t buffer_end = file->buffer_start + static_cast<int64_t>(file->buffer_size);
    if (target >= file->buffer_start && target <= buffer_end) {
        // Inside what was read ahead: the bytes are at hand.
        file->buffer_pos = static_cast<size_t>(target - file->buffer_start);
        return static_cast<int32_t>(target);
    }
    file->buffer_size = 0;
    file->buffer_start = target;
    file->buffer_pos = 0;
    return static_cast<int32_t>(target);
}

void Drive::release(OpenFile& file)
{
    if (file.reopenable.path.empty()) {
        ::close(file.fd);
    } else {
        drop_kept();
        kept_.fd = file.fd;
        kept_.reopenable = std::move(file.reopenable);
        file.reopenable = {};
    }
    file.fd = -1;
    file.buffer_size = 0;
}

bool Drive::close(int handle)
{
    OpenFile* const file = file_of(handle);
    if (file == nullptr)
        return fail(6);
    release(*file);
    --open_count_;
    error_ = 0;
    return true;
}

void Drive::close_all()
{
    for (OpenFile& file : files_)
        if (file.fd >= 0)
            release(file);
    open_count_ = 0;
    drop_kept();
}

}  // namespace dosgfx
