// The command line of the dosgfx program.
#pragma once

#include <string>
#include <vector>

#include "app/commands.h"

namespace dosgfx {

struct ParsedCommandLine {
    bool help = false;  // --help / -h: print usage_text() and stop
    Options options;
};

// Parses the arguments after the program name. Throws UsageError with a
// message naming the faulty argument.
ParsedCommandLine parse_command_line(const std::vector<std::string>& args);

std::string usage_text();

}  // namespace dosgfx
