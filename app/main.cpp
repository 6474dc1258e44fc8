// The dosgfx program: parses the command line and hands it to a command.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "app/commands.h"
#include "app/options.h"

namespace dosgfx {

// Until the viewer and the demonstration are built into the program, their
// commands say so. The commands' own files (view.cpp, demo.cpp) replace these.
[[gnu::weak]] int command_view(const Options&)
{
    std::fprintf(stderr, "dosgfx: the view command is not part of this build\n");
    return 1;
}


}  // namespace dosgfx

int main(int argc, char** argv)
{
    using namespace dosgfx;
    std::vector<std::string> args(argv + 1, argv + argc);
    ParsedCommandLine parsed;
    try {
        parsed = parse_command_line(args);
    } catch (const UsageError& e) {
        std::fprintf(stderr, "dosgfx: %s\nTry 'dosgfx --help'.\n", e.what());
        return 2;
    }
    if (parsed.help) {
        std::fputs(usage_text().c_str(), stdout);
        return 0;
    }
    const Options& options = parsed.options;
    try {
        if (options.command == "run")
            return command_run(options);
        if (options.command == "view")
            return command_view(options);
        return command_demo(options);
    } catch (const UsageError& e) {
        std::fflush(stdout);
        std::fprintf(stderr, "dosgfx %s: %s\nTry 'dosgfx --help'.\n", options.command.c_str(), e.what());
        return 2;
    } catch (const std::exception& e) {
        std::fflush(stdout);
        std::fprintf(stderr, "dosgfx %s: %s\n", options.command.c_str(), e.what());
        return 1;
    }
}
