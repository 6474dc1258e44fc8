// Runs the built dosgfx program as a user does, and collects what it prints
// and its exit status. Standard input is /dev/null, so no terminal key
// source joins in; the display variables are removed from the environment
// unless asked for, so the program runs headless.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace test_support {

// The exit codes the sanitizers end the program with in a sanitizer build
// (app/sanitizer_options.cpp): never the program's own.
inline constexpr int asan_exit_status = 86;
inline constexpr int ubsan_exit_status = 87;

struct RunResult {
    int status = -1;  // exit status; -1 when it did not exit normally or was stopped
    std::string out;
    std::string err;
    bool timed_out = false;
    std::string output() const { return out + err; }  // both, for messages
};

struct RunOptions {
    std::filesystem::path dir = std::filesystem::current_path();
    bool keep_display = false;
    // A run that takes longer is stopped and fails, instead of holding up the
    // test run.
    int timeout_seconds = 120;
};

// The lines of a program's output with blanks (and CRs) trimmed, empty ones
// left out.
inline std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> out;
    size_t start = 0;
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

// The words of `text` split at blanks (for arguments written as one line).
inline std::vector<std::string> words(std::string_view text)
{
    std::vector<std::string> out;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t start = text.find_first_not_of(' ', pos);
        if (start == std::string_view::npos)
            break;
        size_t end = text.find(' ', start);
        if (end == std::string_view::npos)
            end = text.size();
        out.emplace_back(text.substr(start, end - start));
        pos = end;
    }
    return out;
}

inline RunResult run_program(const std::string& program, const std::vector<std::string>& args,
                             const RunOptions& options = {})
{
    RunResult r;
    int out_pipe[2], err_pipe[2];
    if (pipe(out_pipe) != 0)
        return r;
    if (pipe(err_pipe) != 0) {
        close(out_pipe[0]);
        close(out_pipe[1]);
        return r;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err_pipe[1], 2);
    posix_spawn_file_actions_addclose(&actions, out_pipe[0]);
    posix_spawn_file_actions_addclose(&actions, err_pipe[0]);
    posix_spawn_file_actions_addchdir_np(&actions, options.dir.c_str());

    std::vector<std::string> env_strings;
    for (char** e = environ; *e; ++e) {
        std::string_view v(*e);
        if (!options.keep_display && (v.starts_with("DISPLAY=") || v.starts_with("WAYLAND_DISPLAY=")))
            continue;
        env_strings.emplace_back(v);
    }
    std::vector<char*> env;
    for (auto& s : env_strings)
        env.push_back(s.data());
    env.push_back(nullptr);

    std::vector<std::string> argv_strings = {program};
    argv_strings.insert(argv_strings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& s : argv_strings)
        argv.push_back(s.data());
    argv.push_back(nullptr);

    pid_t pid = 0;
    int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    close(out_pipe[1]);
    close(err_pipe[1]);
    if (rc != 0) {
        close(out_pipe[0]);
        close(err_pipe[0]);
        r.err = std::string("spawn failed: ") + std::strerror(rc);
        return r;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(options.timeout_seconds);
    pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
    int open_count = 2;
    while (open_count > 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            r.timed_out = true;
            kill(pid, SIGKILL);
            break;
        }
        if (poll(fds, 2, static_cast<int>(std::min<long long>(left.count(), 1000))) < 0)
            break;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            char buf[4096];
            ssize_t n = read(fds[i].fd, buf, sizeof buf);
            if (n <= 0) {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open_count;
            } else {
                (i == 0 ? r.out : r.err).append(buf, static_cast<size_t>(n));
            }
        }
    }
    for (pollfd& f : fds)
        if (f.fd >= 0)
            close(f.fd);
    int status = 0;
    waitpid(pid, &status, 0);
    r.status = !r.timed_out && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // A fault the sanitizers found fails the test that ran the program,
    // whatever exit status the test expected.
    if (r.status == asan_exit_status || r.status == ubsan_exit_status)
        ADD_FAILURE() << program << " ended with the sanitizers' exit status " << r.status << ":\n" << r.err;
    if (r.timed_out)
        r.err += "\n(stopped after " + std::to_string(options.timeout_seconds) + " s)";
    return r;
}

#ifdef DOSGFX_BINARY
// The dosgfx program this build made.
inline RunResult run_dosgfx(const std::vector<std::string>& args, const RunOptions& options = {})
{
    return run_program(DOSGFX_BINARY, args, options);
}

// `dosgfx run --headless OPTIONS -e STATEMENTS`: host statements tried as a
// user tries them from a shell.
inline RunResult run_statements(const std::string& statements, const std::vector<std::string>& options = {},
                                const RunOptions& run_options = {})
{
    std::vector<std::string> args = {"run", "--headless"};
    args.insert(args.end(), options.begin(), options.end());
    args.insert(args.end(), {"-e", statements});
    return run_dosgfx(args, run_options);
}
#endif

}  // namespace test_support
