// Runs the built dosgfx program headless with statements given by -e, as a
// user tries the library from a shell, and collects what it prints.
#pragma once

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

namespace dosgfx::testing {

struct RunResult {
    int exit_code = -1;
    std::string out;  // standard output and standard error, in order
};

// The text quoted for the shell.
inline std::string shell_quoted(const std::string& s)
{
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// `dosgfx run --headless OPTIONS -e STATEMENTS` with no standard input.
// OPTIONS go to the shell as they stand (quote their values).
inline RunResult run_statements(const std::string& statements, const std::string& options = "")
{
#ifndef DOSGFX_BINARY
    (void)statements;
    (void)options;
    return {};
#else
    const std::string command =
        // A wait that never ends fails the test instead of hanging it.
        "timeout 120 " + std::string(DOSGFX_BINARY) + " run --headless " + options + " -e " +
        shell_quoted(statements) + " </dev/null 2>&1";
    RunResult r;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return r;
    std::array<char, 4096> buffer{};
    size_t n = 0;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        r.out.append(buffer.data(), n);
    const int status = pclose(pipe);
    r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
#endif
}

}  // namespace dosgfx::testing
