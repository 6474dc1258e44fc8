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
#include "app/wav.h"
#include "library/registry.h"
#include "host/host.h"
#include "host/run_clock.h"

#ifndef DOSGFX_VERSION
#define DOSGFX_VERSION "unknown"
#endif

namespace dosgfx {

namespace {

// Where a usage error points: the command's own help when one was named.
std::string help_hint(const std::string& command)
{
    return command.empty() ? "Try 'dosgfx help'.\n" : "Try 'dosgfx help " + command + "'.\n";
}

}  // namespace

}  // namespace dosgfx

int main(int argc, char** argv)
{
    using namespace dosgfx;
    std::vector<std::string> args(argv + 1, argv + argc);
    ParsedCommandLine parsed;
    try {
        parsed = parse_command_line(args);
    } catch (const UsageError& e) {
        std::fprintf(stderr, "dosgfx: %s\n%s", e.what(), help_hint(command_named_in(args)).c_str());
        return 2;
    }
    if (parsed.version) {
        std::printf("dosgfx %s\n", DOSGFX_VERSION);
        return 0;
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
        int status = 0;
        if (options.command == "run")
            status = command_run(options);
        else if (options.command == "check")
            status = command_check(options);
        else if (options.command == "view")
            status = command_view(options);
        else if (options.command == "play")
            status = command_play(options);
        else
            status = command_demo(options);
        if (options.wav)
            status = write_kept_tones(options.command, *options.wav, status);
        return status;
    } catch (const UsageError& e) {
        std::fflush(stdout);
        std::fprintf(stderr, "dosgfx %s: %s\n%s", options.command.c_str(), e.what(), help_hint(options.command).c_str());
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
