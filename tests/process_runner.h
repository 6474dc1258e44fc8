// Running the built dosgfx program as a user does: its output, errors and
// exit status; and temporary folders for the files it reads and writes.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

// Starts the built program as a child process with its output and error streams on pipes, collects
// both until the child closes them, and returns the text with the exit status. The order matters:
// the parent gives up its write ends after the spawn, then drains the pipes, and only then waits
// for the child. Helpers beside it cut output into trimmed lines and keep a temporary folder that
// lives as long as its object.
extern char** environ;

namespace dosgfx::testing_process {

namespace fs = std::filesystem;

// A status of -1 also stands for a pipe or spawn that failed and for a child ended by a signal.
struct Result {
    int status = -1;  // exit status, or -1 when it did not exit normally
    std::string out;
    std::string err;
};

// Runs the program with standard input from /dev/null (so no terminal key
// source joins in), in `dir`, with the display variables removed from the
// environment unless `keep_display`.
inline Result run_dosgfx(const std::vector<std::string>& args, const fs::path& dir = fs::current_path(),
                  bool keep_display = false)
{
#ifndef DOSGFX_BINARY
    (void)args;
    (void)dir;
    (void)keep_display;
    // Without the program's path the header still compiles, and a run looks like one that never
    // started.
    return {};
#else
    int out_pipe[2], err_pipe[2];
    if (pipe(out_pipe) != 0 || pipe(err_pipe) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child carries these actions out in the order they were added. The folder change comes
    // before the program is executed, so a relative program path would be looked up from `dir`.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err_pipe[1], 2);
    posix_spawn_file_actions_addclose(&actions, out_pipe[0]);
    posix_spawn_file_actions_addclose(&actions, err_pipe[0]);
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());

    std::vector<std::string> env_strings;
    for (char** e = environ; *e; ++e) {
        std::string_view v(*e);
        if (!keep_display && (v.starts_with("DISPLAY=") || v.starts_with("WAYLAND_DISPLAY=")))
            continue;
        env_strings.emplace_back(v);
    }
    // Pointers into env_strings, taken only once that vector is complete: growing it could move
    // the strings.
    std::vector<char*> env;
    for (auto& s : env_strings)
        env.push_back(s.data());
    env.push_back(nullptr);

    std::vector<std::string> argv_strings = {DOSGFX_BINARY};
    argv_strings.insert(argv_strings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& s : argv_strings)
        argv.push_back(s.data());
    argv.push_back(nullptr);

    pid_t pid = 0;
    int rc = posix_spawn(&pid, DOSGFX_BINARY, &actions, nullptr, argv.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    // While the parent holds a write end, the pipe never reports its end and the loop below would
    // not finish.
    close(out_pipe[1]);
    close(err_pipe[1]);
    Result r;
    // posix_spawn returns the error number itself, and there is no child to wait for.
    if (rc != 0) {
        close(out_pipe[0]);
        close(err_pipe[0]);
        r.err = std::string("spawn failed: ") + std::strerror(rc);
        return r;
    }
    // Both pipes are watched at once. Reading one to its end first could block for ever if the
    // child filled the other.
    pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
    int open_count = 2;
    while (open_count > 0) {
        if (poll(fds, 2, -1) < 0)
            break;
        for (int i = 0; i < 2; ++i) {
            // A closed pipe may report POLLHUP without POLLIN.
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            char buf[4096];
            ssize_t n = read(fds[i].fd, buf, sizeof buf);
            if (n <= 0) {
                close(fds[i].fd);
                // poll() ignores entries with a negative descriptor.
                fds[i].fd = -1;
                --open_count;
            } else {
                (i == 0 ? r.out : r.err).append(buf, static_cast<size_t>(n));
            }
        }
    }
    int status = 0;
    waitpid(pid, &status, 0);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
#endif
}

// The lines of the output with blanks (and CRs) trimmed, empty ones left out.
inline std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> out;
    size_t start = 0;
    // `<=` lets the last piece through; after a final newline it is empty and gets dropped.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        size_t a = line.find_first_not_of(" \r\t");
        size_t b = line.find_last_not_of(" \r\t");
        if (a != std::string::npos)
            out.push_back(line.substr(a, b - a + 1));
        start = end + 1;
    }
    return out;
}

class TempDir {
public:
    TempDir()
    {
        // mkdtemp writes the real name over the X's, so it needs a string it can change.
        std::string pattern = (fs::temp_directory_path() / "dosgfx-cli-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            path_ = pattern;
    }
    ~TempDir()
    {
        // With an error code remove_all does not throw, which a destructor must not do.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }
    fs::path write(const std::string& name, const std::string& text) const
    {
        // The stream is a temporary, so the file is closed and complete before its path is
        // returned.
        std::ofstream(path_ / name, std::ios::binary) << text;
        return path_ / name;
    }

private:
    fs::path path_;
};

}  // namespace dosgfx::testing_process
