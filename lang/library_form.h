// A library's files compiled ahead of time: the form the build makes of the
// library's own procedures and the program carries as data, so that a run
// links them in instead of reading, preprocessing, parsing and compiling
// their sources at every start.
//
// The form is made of the library files alone. It holds a fingerprint of
// their names and texts and the number of this build's format; a form that
// does not match the files given, or whose routines a program file would
// have compiled differently (a call passing them arguments by reference),
// is not used, and the files are compiled from their texts instead.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lang/compiler.h"
#include "lang/program.h"

namespace dosgfx::lang {

// The files read, preprocessed, parsed and compiled, not linked: the
// loader's first half (program.cpp). Raises LangError.
CompiledProgram compile_program(const std::vector<SourceFile>& files, std::vector<std::string>& names,
                                const HeaderReader& read_header = {});

// Compiles `files` (each a library file) as a program of their own and
// gives their compiled form. Raises LangError for a fault in them.
std::string compile_library_form(const std::vector<SourceFile>& files, const HeaderReader& read_header = {});

// The compiled library, its files numbered from 0 in the order given.
struct LibraryUnit {
    CompiledProgram program;
    size_t files = 0;
    std::vector<std::string> headers;  // the files' #include files, numbered after them
};

// The form read back, when it is of this build's format and made of exactly
// `files` (their names and texts); nullopt otherwise, a damaged form too.
std::optional<LibraryUnit> read_library_form(std::string_view form, const std::vector<const SourceFile*>& files);

// Adds the unit's routines, STATIC initialisers and calls to `program`, its
// file 0 becoming file `first_file` and its headers added to `names`: its
// statics, memory variables and call sites renumbered into the program's.
void link_library_unit(LibraryUnit unit, CompiledProgram& program, int first_file, std::vector<std::string>& names);

}  // namespace dosgfx::lang
