// The host runtime: owns the call frames, the symbol table, the memory
// manager on the PC's conventional memory, the C: drive, the terminal and the
// key wait. One Host is current at a time; the host_* services and the
// real-mode access services work on it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "host/value.h"

namespace pc {
class Machine;
}

namespace dosgfx {

class RunClock;

struct HostSymbol;
class Drive;

// What an error says of itself beyond its text, for the error system's
// Error object: error.ch's general code, the subsystem and its own code,
// the file and the DOS error code, and what the error block may answer.
// An error without them is read from its text.
struct ErrorFacts {
    int gen_code = 0;
    int sub_code = 0;
    std::string subsystem;    // "BASE", "DBFNTX"
    std::string description;  // "Open error"
    std::string operation;
    std::string filename;
    int os_code = 0;          // the DOS error code (2 file not found, 32 sharing violation)
    bool can_default = false; // the block's .F. lets the operation go on without its effect
    bool can_retry = false;   // the block's .T. runs the operation again
    bool can_substitute = false;
};

// The host's own error: raised for exhausted memory, a bad handle, a far
// pointer fault; the runner reports it as FILE:LINE:COL: message.
class HostError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    HostError(const std::string& what, ErrorFacts facts)
        : std::runtime_error(what), facts_(std::make_shared<const ErrorFacts>(std::move(facts)))
    {
    }
    const ErrorFacts* facts() const { return facts_.get(); }

private:
    std::shared_ptr<const ErrorFacts> facts_;
};

class FarPointerFault : public HostError {
public:
    using HostError::HostError;
};

// Thrown by a front end from inside a call (a window closed, say) to end the
// run at once. The host and the language let it pass untouched.
struct StopRun {};

// The path a HostConfig starts with: real mode unless a program (a test
// program running its whole suite under the extender) chooses otherwise.
bool default_dpmi();
void set_default_dpmi(bool on);

struct HostConfig {
    std::filesystem::path drive_c = ".";  // folder of the C: drive
    bool echo_console = false;            // QOUT/QQOUT lines also to stdout
    std::ostream* echo_stream = nullptr;  // where the echo goes; null: std::cout
    // Run the library in 16-bit protected mode under the DOS extender: the
    // host's blocks in extended memory, each reached through a descriptor of
    // its own, real_pointer and low memory through descriptors too.
    bool dpmi = default_dpmi();
};

// A function in the library's form: it reads its parameters and sets its
// result through the host_* services.
using HostFunction = std::function<void()>;
// A built-in of the host itself, working on the call's values directly.
using ValueFunction = std::function<Value(const std::vector<Value>& args)>;

class Host {
public:
    // Makes the new host current (innermost) until it is destroyed. The host
    // starts with no functions: whoever assembles a program registers the
    // runtime library's (rtl/builtins.h: QOUT, INKEY, SETCOLOR, ...) and the
    // library's.
    Host(pc::Machine& machine, HostConfig config = {});
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    // The innermost current host; current() raises HostError when there is
    // none.
    static Host& current();
    static Host* current_or_null();

    pc::Machine& machine();
    // Runs `f` when the host goes, before its functions do (the tables
    // close while an index key's functions are still there); the last
    // registered runs first, and what it throws is dropped.
    void at_close(std::function<void()> f);
    // The C: drive the host's files are on.
    Drive& drive();
    // The function registered under a name now (empty when none or when it
    // is in the library's form), for a wrapper that passes calls on to it.
    ValueFunction value_function(std::string_view name) const;
    const HostConfig& config() const;

    // Symbols: case-insensitive, first 10 characters significant. A second
    // registration of a name replaces the function (its symbol stays).
    void register_function(std::string_view name, HostFunction function);
    void register_value_function(std::string_view name, ValueFunction function);
    bool has_function(std::string_view name) const;
    // A function's symbol, found once for calls that come often (null when
    // unknown); it stays valid while the host lives, whatever is registered
    // under its name later.
    const HostSymbol* find_function(std::string_view name) const;
    Value call(const HostSymbol& symbol, const std::vector<Value>& args);

    // Calls by name: a new frame with the arguments lent in its storage and a
    // NIL result; returns the result. Throws HostError for an unknown name.
    Value call(std::string_view name, const std::vector<Value>& args);

    // The host's key wait, as INKEY: no argument takes a waiting key or
    // gives 0 at once, 0 waits for ever, n waits up to n seconds. Returns
    // the host's key code (0 on time-out). Raises HostError when it would
    // wait for ever for a key that no input can deliver.
    Value inkey(std::optional<double> seconds = std::nullopt);

    // Ends the console's echo line on the echo stream, if one is open.
    void flush_console();

    // The status a program ends with, as ERRORLEVEL(n) sets it (0 unless
    // set); the front end exits with it.
    int exit_status() const;
    void set_exit_status(int status);
    // Runs a program file of drive C: (its DOS name) with its arguments, as
    // the command interpreter runs a .prg by name; set by whoever can load
    // programs (the language's front end). Without one such a name is not
    // a command.
    using ProgramRunner = std::function<void(const std::string& dos_name, const std::vector<std::string>& args)>;
    void set_program_runner(ProgramRunner runner);
    const ProgramRunner& program_runner() const;

    // What the end of a program's run does, however it ends (its last
    // routine, QUIT, an error): the files it left open are closed.
    void end_program();

    // The language's machine has run `instructions` more: they are charged
    // to the PC's clock (what comes due there runs), and a pending cancel
    // request stops the program (CancelRun, host/run_clock.h).
    void program_ran(uint64_t instructions);
    // The cost of the program's work and the cancel requests (SETCANCEL).
    RunClock& run_clock();

    // Accounting, for tests: what is allocated and open right now. The
    // frames' own storage for lent parameters is not counted.
    struct Usage {
        size_t fixed_blocks = 0;
        size_t movable_blocks = 0;
        size_t bytes = 0;
        size_t open_files = 0;
        size_t real_pointers = 0;
        bool operator==(const Usage&) const = default;
    };
    // Under the extender low memory blocks count as fixed blocks, as they do
    // in real mode, so a call's accounting is the same on both paths.
    Usage usage() const;
    // Descriptors in use under the extender (0 in real mode): every block,
    // real pointer and low memory block holds some while it lives.
    size_t live_descriptors() const;

    // For tests: each file read and seek the host's file services carry out,
    // in order, as it returns. An empty function ends the tracing.
    struct FileCall {
        enum class Kind : uint8_t { read, seek } kind = Kind::read;
        int handle = -1;
        int32_t amount = 0;  // bytes asked for, or the seek's offset
        int origin = 0;      // of a seek
        int32_t result = 0;  // bytes read, or the new position (-1: failed)
    };
    void trace_files(std::function<void(const FileCall&)> trace);

    class Impl;
    Impl& impl();

private:
    std::unique_ptr<Impl> impl_;
};

// Makes a host the current one for the scope's lifetime (for code that runs
// several hosts).
class HostScope {
public:
    explicit HostScope(Host& host);
    ~HostScope();
    HostScope(const HostScope&) = delete;
    HostScope& operator=(const HostScope&) = delete;

private:
    Host* host_;
};

}  // namespace dosgfx
