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
#include "graphics/graphics.h"
#include "host/host.h"
#include "host/run_clock.h"

namespace dosgfx {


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
    if (parsed.bare) {
        std::fputs((usage_text() + "\n" + function_list_text(library_function_names())).c_str(), stdout);
        return 0;
    }
    if (parsed.help) {
        std::fputs(command_help_text(parsed.options.command).c_str(), stdout);
        return 0;
    }
    const Options& options = parsed.options;
    try {
        if (options.command == "run")
            return command_run(options);
        if (options.command == "check")
            return command_check(options);
        if (options.command == "view")
            return command_view(options);
        if (options.command == "play")
            return command_play(options);
        return command_demo(options);
    } catch (const UsageError& e) {
        std::fflush(stdout);
        std::fprintf(stderr, "dosgfx %s: %s\nTry 'dosgfx --help'.\n", options.command.c_str(), e.what());
        return 2;
    } catch (const std::exception& e) {
        std::fflush(stdout);
        std::fprintf(stderr, "dosgfx %s: %s\n", options.command.c_str(), e.what());
        return 1;
    } catch (const CancelRun& c) {
        // Alt+C or Ctrl+Break where a command has no program of its own to
        // report it (view, play).
        std::fflush(stdout);
        std::fprintf(stderr, "%s\n", cancel_message(c).c_str());
        return 1;
    } catch (const StopRun&) {
        return 0;  // the window was closed
    }
}
