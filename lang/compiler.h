// The compiler: file trees to the running form (code.h), with every name
// resolved that can be before the program runs.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "lang/ast.h"
#include "lang/code.h"

namespace dosgfx::lang {

// A call whose target is found when all files are compiled.
struct CallSite {
    std::string name;  // upper case
    int file = 0;      // for the file's STATIC routines
    SourcePos pos;
};

struct CompiledRoutine {
    std::unique_ptr<Proto> proto;
    std::string name;
    RoutineKind kind = RoutineKind::procedure;
    bool is_static = false;
    bool is_init = false;
    bool is_exit = false;
    bool is_start = false;
    SourcePos pos;
};

struct CompiledProgram {
    std::vector<CompiledRoutine> routines;
    std::vector<std::unique_ptr<Proto>> static_inits;  // one per file, run before the program
    int statics = 0;
    std::vector<std::string> memvars;                  // memory variable names by number
    std::map<std::string, int> memvar_numbers;
    std::vector<CallSite> calls;

    int memvar(const std::string& name);
};

// Adds one file's routines to `program`. Raises LangError.
void compile_file(const FileTree& tree, CompiledProgram& program, const std::vector<std::string>& files);

// An expression on its own as a block without parameters whose names are
// all memory variables (TYPE's text).
std::unique_ptr<Proto> compile_expression(const Expr& expr, CompiledProgram& program,
                                          const std::vector<std::string>& files);

// The key a routine is found by: upper case, first 10 characters.
std::string routine_key(const std::string& name);

}  // namespace dosgfx::lang
