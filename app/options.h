// The command line of the dosgfx program.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/commands.h"

namespace dosgfx {

struct ParsedCommandLine {
    bool help = false;  // --help / -h / `help [COMMAND]`: print the help and stop
    bool version = false;  // --version: print the version and stop
    bool bare = false;  // no arguments at all: the help and the library's functions
    Options options;
};

// Parses the arguments after the program name. Throws UsageError with a
// message naming the faulty argument.
ParsedCommandLine parse_command_line(const std::vector<std::string>& args);

// The first command word among the arguments ("" when none), for a usage
// error's pointer to that command's help.
std::string command_named_in(const std::vector<std::string>& args);

// The program's help, and a command's own ("run", "view", "demo").
std::string usage_text();
std::string command_help_text(const std::string& command);
// The names, a few to a line under a heading.
std::string function_list_text(const std::vector<std::string_view>& names);

}  // namespace dosgfx
