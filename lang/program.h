// A program of the host language: loaded from its .prg files (read,
// preprocessed, parsed, compiled and linked against the host's functions),
// then run. This is the language's face to the rest of the system.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/value.h"
#include "lang/diagnostics.h"
#include "lang/preprocessor.h"
#include "lang/source_text.h"

namespace dosgfx::lang {

// The one interface through which the language meets the host: functions by
// name. The program's own routines are defined in it, so that host code
// (the idle trigger) can find and run them.
class Functions {
public:
    virtual ~Functions() = default;
    // A handle for calling `name` (upper case), or null when unknown.
    virtual const void* find(std::string_view name) = 0;
    // Raises the host's errors (HostError) as they come.
    virtual Value call(const void* function, const std::vector<Value>& args) = 0;
    // Makes `function` callable by `name` from the host's side.
    virtual void define(std::string_view name, std::function<Value(const std::vector<Value>&)> function) = 0;
    // The machine has run `instructions` more instructions: called before
    // each call of a host function and, while the program computes, every
    // few hundred instructions (at a loop's jump back or a call). The host
    // moves its clock by what they take and runs what has come due on it.
    // What it raises passes through the program (HostError as an error at
    // the place being run; anything else unwinds the run).
    virtual void ran(uint64_t instructions) { (void)instructions; }
};

struct SourceFile {
    std::string name;  // as errors show it
    std::string text;
    // A file of the library's own procedures: a routine a program file
    // defines too is the program's (a program's own MESSAGE() replaces the
    // library's, as the linker would take the program's first).
    bool library = false;
    // How the text is read: code page 437, UTF-8 mapped to it, or a guess
    // (source_text.h).
    SourceEncoding encoding = SourceEncoding::guess;
};

// How a run begins, after the STATIC initialisers and the INIT procedures.
struct RunSetup {
    // The start-up routine the host runs first, with the first argument, when
    // the program has it (the library's INIT$); empty for none.
    std::string start_up;
    // Whether the start routine runs (a program of library procedures alone
    // has none: its routines wait to be called).
    bool start = true;
};

class Machine;
struct Proto;

// The compiled form of a program (its routines and the macros compiled
// while it runs) may take this much; past it is "memory exhausted".
inline constexpr size_t max_compiled_bytes = size_t{256} << 20;

// What a compiled routine or block takes, as counted against that budget.
size_t compiled_size_of(const Proto& proto);

class Program {
public:
    // Raises LangError for the first fault; every call of a function that
    // neither the program nor the host has is reported at once, each with
    // its place. `read_header` finds #include files besides the standard
    // ones (may be empty).
    // `library_form` is the compiled form of the files marked library
    // (compile_library_form of them, library_form.h): linked in instead of
    // compiling them when it is of this build and of these very files, and
    // the program's calls leave its routines as they were compiled; else
    // they are compiled from their texts.
    static std::unique_ptr<Program> load(const std::vector<SourceFile>& files, Functions& functions,
                                         const HeaderReader& read_header = {}, std::string_view library_form = {});
    ~Program();

    // Runs the STATIC initialisers, the INIT procedures, the start routine
    // (with `args` as its parameters) and the EXIT procedures; QUIT ends the
    // start routine early. Raises LangError for a fault while running;
    // StopRun from a front end passes through.
    void run(const std::vector<std::string>& args = {}, const RunSetup& setup = {});

    // Stops a run with an error after this many instructions (0: never).
    void set_step_limit(uint64_t steps);

    // A memory variable (PRIVATE/PUBLIC) by name, or null (for tests).
    const Value* memvar(std::string_view name) const;

    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

private:
    Program();
    std::unique_ptr<Machine> machine_;
};

// The file as its preprocessing makes it, a statement a line (`run
// --preprocess`); #stdout's lines go to `write_stdout`. Raises LangError.
std::string preprocessed_source(const SourceFile& file, const HeaderReader& read_header = {},
                                const std::function<void(const std::string&)>& write_stdout = {});

// Compiles the program without running it: every error of every file (each
// file's faulty statements, each one), then those of the program as a whole.
// Empty when the program is sound. A call of a routine that neither the
// files nor the host define is an error only with `link` (the files may be
// some of a program's modules, the rest linked with them later).
std::vector<LangError> check_program(const std::vector<SourceFile>& files, Functions& functions,
                                     const HeaderReader& read_header = {}, bool link = true);

// Frees the rings of arrays and blocks a finished program leaves (see
// release_value_cycles); call when no program runs any more.
void release_program_cycles();

}  // namespace dosgfx::lang
