// A program as the host runs it: the program's own files with the library's
// procedures (procs/) linked in, and the library's start-up procedure INIT$
// run with the first command-line argument before the program starts.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "lang/program.h"

namespace dosgfx {

inline constexpr const char* start_up_procedure = "INIT$";

// `files` followed by the library's procedure files.
std::vector<lang::SourceFile> with_library_procedures(std::vector<lang::SourceFile> files);

// The library's procedure files as the build compiled them, for
// Program::load: linked in at start instead of compiling them.
std::string_view library_procedures_form();

// How every program starts: INIT$ first, then the program's start routine
// (none when `start` is false: the library's procedures alone).
lang::RunSetup host_run_setup(bool start = true);

}  // namespace dosgfx
