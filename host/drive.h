// The virtual C: drive: one host folder. DOS names ("HARLEY.GIF",
// "c:\pics\x.gif", "pics/x.gif") resolve inside it, each component matched
// without regard to case, and never reach outside it: a "..", a drive other
// than C:, or a symbolic link that points out of the folder makes the open
// fail, as a missing file does.
//
// A name is walked one component at a time from a descriptor of the drive's
// folder, each step opened relative to the last without following links; a
// link found on the way is read and its target walked the same way, so it
// counts only while it stays inside. Nothing is checked by path and opened
// later: a link swapped in at any moment is either seen as a link or refused.
// A name of the folder itself, spelt as it is, takes that one step straight
// from the folder's path (the name not followed); any other outcome goes the
// whole walk.
// Only regular files open, and never with a wait (a FIFO is refused). The
// descriptor of the last such file of the folder itself closed may be kept
// and taken again by the next open of that name, only while a look at the
// name (links not followed) finds the very same file, unchanged in owner
// and permissions: what such an open would have opened.
//
// The drive has a current folder, as DOS keeps one per drive: a name that
// does not start with a backslash is taken from it. ".." is allowed only at
// the start of such a name, each one a step up from the current folder and
// never above the root; anywhere else it makes the name fail.
//
// Every operation sets the DOS error code of its outcome (error(): 0 for
// success, 2 file not found, 3 path not found, 4 too many open files, 5
// access denied, 6 invalid handle, 12 invalid access code, 15 invalid drive,
// 18 no more files), as FERROR reports it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <memory>
#include <vector>

struct stat;

namespace dosgfx {

class Drive {
public:
    explicit Drive(std::filesystem::path folder);
    ~Drive();
    Drive(const Drive&) = delete;
    Drive& operator=(const Drive&) = delete;

    const std::filesystem::path& folder() const { return folder_; }

    // The host path a DOS name stands for, when it names an existing regular
    // file inside the drive (for messages and checks; opening goes through
    // open()).
    std::optional<std::filesystem::path> resolve(std::string_view dos_name) const;
    // Whether a DOS name stands for a file of the drive; the last component
    // may hold the wildcards * and ? (then: whether any file of that folder
    // matches). Links out of the drive count as no file.
    bool has_file(std::string_view dos_pattern) const;

    // Writes `bytes` as the file a DOS name stands for, made when missing and
    // replaced when it is a regular file of the drive; the folders on the way
    // must exist. False, and nothing written, for a name that cannot stand
    // for such a file.
    bool write_file(std::string_view dos_name, std::span<const uint8_t> bytes);

    // A file of the drive opened for the tables' own reads, writes and
    // record locks (pread/pwrite/fcntl on the descriptor): for reading only,
    // or for reading and writing; `create` makes it when missing and empties
    // it when it is there. The caller owns and closes the descriptor. -1
    // when the name cannot stand for a regular file of the drive.
    int open_descriptor(std::string_view dos_name, bool write, bool create) const;

    // DOS open (function 3Dh): bits 0-2 of `mode` the access (0 read, 1 write,
    // 2 read/write), bits 4-6 the sharing mode (accepted, nothing else shares
    // the files here), bit 7 inheritance (ignored). Only existing files open.
    // Returns a handle from 5 up, or -1.
    int open(std::string_view dos_name, int mode);
    // Bytes read into `dst` (short at the end of the file); 0 for a bad
    // handle or a read error.
    size_t read(int handle, void* dst, size_t count);
    // New position from the start, or -1 (bad handle or origin, a position
    // before the start or beyond what 32 bits hold).
    int32_t seek(int handle, int32_t offset, int origin);
    // Closes the handle; false when it was not open.
    bool close(int handle);
    void close_all();

    // DOS create (function 3Ch): the file made, or emptied when it exists,
    // and opened for reading and writing; attribute bit 0 makes it read-only
    // for later opens. Returns a handle, or -1.
    int create(std::string_view dos_name, int attribute);
    // Bytes written at the handle's position (fewer on a full disk or an
    // error; 0 for a bad handle or one opened for reading only).
    size_t write(int handle, const void* src, size_t count);
    // Whether the handle is open.
    bool is_open(int handle) { return file_of(handle) != nullptr; }

    // Removes a file (not a folder); a link is removed itself, never what it
    // points to.
    bool erase(std::string_view dos_name);
    // Renames or moves a file or folder inside the drive; the new name must
    // not exist.
    bool rename(std::string_view from, std::string_view to);
    bool make_folder(std::string_view dos_name);
    // Removes an empty folder (never the current one or the root).
    bool remove_folder(std::string_view dos_name);

    // The current folder: its components from the root, upper case, joined
    // with backslashes ("" at the root), as CURDIR gives it.
    std::string current_folder() const;
    // Changes the current folder to a folder of the drive; false (and no
    // change) otherwise.
    bool change_folder(std::string_view dos_name);
    // Whether a DOS name stands for a folder of the drive (the root too).
    bool has_folder(std::string_view dos_name) const;

    struct Entry {
        std::string name;  // upper case, as DOS lists names
        int64_t size = 0;
        int64_t modified = 0;  // seconds since 1970, the file's local time
        bool folder = false;
        bool read_only = false;
    };
    // The files matching a DOS pattern (its last component may hold * and
    // ?; "" or a name ending in a backslash is every file of that folder),
    // in name order; folders too when `folders`. Links count only as what
    // they reach inside the drive.
    std::vector<Entry> list(std::string_view dos_pattern, bool folders) const;

    int error() const { return error_; }

    size_t open_files() const { return open_count_; }

    static constexpr int first_handle = 5;
    static constexpr size_t max_open_files = 250;

    // Bytes a file reads ahead, as DOS keeps sector buffers: a walk through a
    // file in small reads and short forward seeks costs one system call per
    // buffer, not one per read.
    static constexpr size_t read_ahead_bytes = 0x8000;

private:
    // What an open found: the file, and its owner, permissions and last
    // change of them (any change of those moves the change time).
    struct FileIdentity {
        uint64_t device = 0;
        uint64_t inode = 0;
        uint32_t mode = 0;
        uint32_t owner = 0;
        uint32_t group = 0;
        int64_t changed_seconds = 0;
        int64_t changed_nanoseconds = 0;
        bool operator==(const FileIdentity&) const = default;
    };
    static FileIdentity identity_of(const struct stat& st);
    // A file of the drive's folder itself opened for reading by its own
    // spelling: the host path it was opened by and what it found there.
    struct Reopenable {
        std::string path;  // empty: the descriptor is closed with its handle
        FileIdentity identity;
    };
    struct OpenFile {
        int fd = -1;                       // -1: the handle is free
        std::unique_ptr<uint8_t[]> buffer;  // read_ahead_bytes, made at the first read
        size_t buffer_size = 0;            // bytes read ahead, from buffer_start on
        int64_t buffer_start = 0;          // file position of buffer[0]
        size_t buffer_pos = 0;             // the file position is buffer_start + buffer_pos
        Reopenable reopenable;
        int64_t position() const { return buffer_start + static_cast<int64_t>(buffer_pos); }
    };
    // The descriptor of the last such file closed, kept (one at most): an
    // open of the same name that finds the very same file there, unchanged
    // in owner and permissions, takes it again instead of opening, which
    // costs a look at the name instead of an open and a close. Closed when
    // anything else takes its place, when the name no longer stands for
    // that file, on an erase or rename, and with the drive.
    struct KeptFile {
        int fd = -1;
        Reopenable reopenable;
    };
    // The kept descriptor, when `dos_name` stands for its file just as it
    // did; -1 otherwise.
    int take_kept(std::string_view dos_name);
    void drop_kept();
    // Every read and write says its own file position (the descriptor's is
    // not used), so a kept descriptor serves a new handle as it is.
    // `count` bytes from `at`, fewer only at the end of the file or on an
    // error.
    static size_t read_fd(int fd, uint8_t* dst, size_t count, int64_t at);
    // What one read from `at` gives (0 at the end of the file or on an error).
    static size_t read_once(int fd, uint8_t* dst, size_t count, int64_t at);
    // A descriptor of the file a DOS name stands for, opened with `flags`
    // (O_CREAT allowed), or -1. Only a regular file is given back. When
    // `reopenable` is given, it is filled for a file of the folder itself
    // opened for reading by its own spelling (and left empty otherwise).
    int open_fd(std::string_view dos_name, int flags, Reopenable* reopenable = nullptr) const;
    // The components of a DOS name from the root (the current folder's
    // first for a relative name); nullopt when it cannot stand for anything
    // inside the drive. Empty for the root itself.
    std::optional<std::vector<std::string>> parts_of(std::string_view dos_name) const;
    // Walks `parts` from the root, following links that stay inside; the
    // last part is opened as a regular file with `flags` or, for `folder`,
    // as a folder (the root for no parts). A descriptor, or -1.
    int walk(const std::vector<std::string>& parts, bool folder, int flags) const;
    // The folder holding a name's last component, opened, and that
    // component; -1 when the folder is not there.
    int open_parent(std::string_view dos_name, std::string* last) const;
    // A handle for a descriptor just opened, or -1 (and the descriptor
    // closed) when all are taken.
    int adopt(int fd);
    bool fail(int code) const
    {
        error_ = code;
        return false;
    }
    // The open file behind a handle, or null.
    OpenFile* file_of(int handle)
    {
        const auto slot = static_cast<size_t>(handle) - first_handle;  // wraps below the first
        return slot < files_.size() && files_[slot].fd >= 0 ? &files_[slot] : nullptr;
    }
    void release(OpenFile& file);

    std::filesystem::path folder_;  // absolute
    // Handle first_handle + i is files_[i]: a read or seek finds its file
    // with one index, and the lowest free handle is the first free slot.
    std::vector<OpenFile> files_;
    size_t open_count_ = 0;
    KeptFile kept_;
    std::vector<std::string> current_;  // the current folder's components
    mutable int error_ = 0;
};

}  // namespace dosgfx
