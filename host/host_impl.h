// Inside the host: what Host::Impl holds. Only host/ includes this.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "host/address_space.h"
#include "host/drive.h"
#include "host/events.h"
#include "host/host.h"
#include "host/host_api.h"
#include "host/keywait.h"
#include "host/memory_manager.h"
#include "host/run_clock.h"
#include "host/terminal.h"

namespace dosgfx {

struct HostSymbol {
    std::string name;  // upper case, at most 10 characters
    HostFunction function;
    ValueFunction value_function;
};

// The name under which a symbol is kept: upper case, first 10 characters.
std::string symbol_key(std::string_view name);

// One call: the arguments as the caller passed them, the copies of its
// character arguments lent in conventional memory (made when first asked
// for), and the result.
struct Frame {
    const std::vector<Value>* args = nullptr;
    std::vector<FarPtr> lent;
    Value result;

    int count() const { return args == nullptr ? 0 : static_cast<int>(args->size()); }
    // Parameter n (from 1), or null when there is none.
    const Value* param(int n) const
    {
        return (n >= 1 && n <= count()) ? &(*args)[static_cast<size_t>(n - 1)] : nullptr;
    }
};

class Host::Impl {
public:
    Impl(Host& host, pc::Machine& machine, HostConfig config);
    ~Impl();

    Host& host;
    pc::Machine& machine;
    HostConfig config;
    std::unique_ptr<AddressSpace> address_space;
    // The host's fixed and movable blocks: conventional memory in real mode,
    // extended memory under the extender.
    MemoryManager memory;
    // DOS memory below 1 MB that low_memory_alloc takes under the extender
    // (in real mode low memory is the host's fixed memory).
    MemoryManager dos_memory;
    Drive drive;
    Terminal terminal;
    Events events;
    KeyWait keywait;
    RunClock run_clock;
    // Reports of the program's instructions so far (Host::program_ran); every
    // cancel_key_check_reports-th looks at the keyboard for a cancel key.
    uint64_t ran_reports = 0;
    static constexpr uint64_t cancel_key_check_reports = 64;
    std::function<void(const Host::FileCall&)> file_trace;  // tests only
    int exit_status = 0;
    Host::ProgramRunner program_runner;
    std::vector<std::function<void()>> at_close;            // run first when the host goes

    // Frames: frames.front() is the host's own, outside any call.
    std::vector<std::unique_ptr<Frame>> frames;
    Frame& frame() { return *frames.back(); }
    static constexpr size_t max_call_depth = 200;

    std::unordered_map<std::string, std::unique_ptr<HostSymbol>> symbols;
    std::unordered_set<const HostSymbol*> symbol_set;
    HostSymbol* find_symbol(std::string_view name) const;
    HostSymbol& add_symbol(std::string_view name);

    // Stops the program (CancelRun) when a cancel request is pending and
    // SETCANCEL is on; a request while it is off is dropped.
    void check_cancel();

    // Runs a symbol in a new frame; returns the result.
    Value run(const HostSymbol& symbol, const std::vector<Value>& args);

    // The storage lent for character parameter n of the innermost frame.
    FarPtr lend(int n);

    // Seconds since midnight on the PC's clock, to the tick (about 55 ms),
    // asked of the time-of-day BIOS as a DOS program asks: the call takes
    // time, so a loop that waits for the time to move on gets there.
    double seconds_since_midnight();
    // What the display shows now, as the bytes of a PNG file (empty when it
    // cannot be encoded).
    std::vector<uint8_t> screenshot_png();

    FarPtr allocate_fixed(uint32_t size, BlockKind kind);
    void free_fixed(FarPtr p, BlockKind kind);

    // Movable blocks locked now: the pointer their first lock made (a
    // descriptor under the extender), given back by their last unlock.
    struct LockedBlock {
        FarPtr pointer;
        uint32_t locks = 0;
    };
    std::unordered_map<uint32_t, LockedBlock> locked_blocks;
    // Selectors of the DOS blocks low_memory_alloc made under the extender.
    std::unordered_set<uint16_t> dos_blocks;
};

// The current host's inside; raises HostError when there is no host.
Host::Impl& current_impl();

}  // namespace dosgfx
