// The compiler: file trees to the running form (code.h), with every name
// resolved that can be before the program runs.
#pragma once

#include <map>
#include <set>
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
    // Routines (by routine_key) that some call passes arguments by
    // reference: their parameters are compiled as cells ("*": all of them,
    // when a macro's call passes some).
    std::set<std::string> by_ref_targets;
    // What the routines take, as counted against max_compiled_bytes.
    size_t compiled_bytes = 0;

    int memvar(const std::string& name);
};

// Notes the routines that the file's calls pass arguments by reference
// (program.by_ref_targets); done for every file before any is compiled.
void note_by_ref_calls(const FileTree& tree, CompiledProgram& program);

// Adds one file's routines to `program`. Raises LangError.
void compile_file(const FileTree& tree, CompiledProgram& program, const std::vector<std::string>& files);

// One file compiled a routine at a time, as its routines are parsed: the
// file's declarations first, then each routine (its tree may be freed once
// it is compiled), then finish() after the last.
class FileCompiler {
public:
    FileCompiler(CompiledProgram& program, const std::vector<std::string>& files, const FileTree& declarations);
    ~FileCompiler();
    void routine(const Routine& routine);
    void finish();

    FileCompiler(const FileCompiler&) = delete;
    FileCompiler& operator=(const FileCompiler&) = delete;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// A macro's text, whose names are all memory variables: a routine without
// parameters that returns its value, or with `store` one that assigns its
// one parameter to the variable the text names. `file` is the number of
// the file name its errors show.
std::unique_ptr<Proto> compile_macro(const Expr& expr, bool store, CompiledProgram& program,
                                     const std::vector<std::string>& files, int file, const std::string& name);

// The key a routine is found by: upper case, first 10 characters.
std::string routine_key(const std::string& name);

}  // namespace dosgfx::lang
