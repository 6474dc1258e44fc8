// The host runtime: owns the call frames, the symbol table, the memory
// manager on the PC's conventional memory, the C: drive, the terminal and the
// key wait. One Host is current at a time; the host_* services and the
// real-mode access services work on it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "host/value.h"

namespace pc {
class Machine;
}

namespace dosgfx {

// The host's own error: raised for exhausted memory, a bad handle, a far
// pointer fault; the runner reports it as FILE:LINE:COL: message.
class HostError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class FarPointerFault : public HostError {
public:
    using HostError::HostError;
};

struct HostConfig {
    std::filesystem::path drive_c = ".";  // folder of the C: drive
    bool echo_console = false;            // QOUT/QQOUT lines also to stdout
};

using HostFunction = std::function<void()>;

class Host {
public:
    Host(pc::Machine& machine, HostConfig config = {});
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    static Host& current();
    static Host* current_or_null();

    pc::Machine& machine();
    const HostConfig& config() const;

    // Symbols: case-insensitive, first 10 characters significant.
    void register_function(std::string_view name, HostFunction function);
    bool has_function(std::string_view name) const;

    // Calls by name: a new frame with the arguments lent in its storage and a
    // NIL result; returns the result. Throws HostError for an unknown name.
    Value call(std::string_view name, const std::vector<Value>& args);

    // Accounting, for tests: what is allocated and open right now.
    struct Usage {
        size_t fixed_blocks = 0;
        size_t movable_blocks = 0;
        size_t bytes = 0;
        size_t open_files = 0;
        size_t real_pointers = 0;
    };
    Usage usage() const;

    class Impl;
    Impl& impl();

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace dosgfx
