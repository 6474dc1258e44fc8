// The I/O port bus. Devices install a handler per port; every access costs
// port_access_cycles of virtual time and may be recorded in an ordered trace,
// so tests can assert exact port sequences.
//
// Unmapped ports read FFh (and are traced like any other). A word access is
// carried out as two byte accesses, port then port + 1, low byte first, as an
// 8-bit ISA device sees it; the trace records the word access once.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace pc {

class Clock;

enum class IoDir : uint8_t { in, out };
enum class IoWidth : uint8_t { byte, word };

struct IoAccess {
    uint16_t port;
    uint16_t value;
    IoDir dir;
    IoWidth width;
    uint64_t time;  // virtual time of the access, PIT cycles
    bool operator==(const IoAccess&) const = default;
};

class IoBus {
public:
    using ReadHandler = std::function<uint8_t(uint16_t port)>;
    using WriteHandler = std::function<void(uint16_t port, uint8_t value)>;
    // Takes `count` writes to one port at once, exactly as `count` calls of
    // the port's write handler would (a device's fast path for a data port).
    using BlockWriteHandler = std::function<void(uint16_t port, const uint8_t* values, size_t count)>;

    explicit IoBus(Clock& clock) : clock_(clock) {}

    // Installs handlers for one port (either may be empty: reads then give FFh,
    // writes vanish). A later install replaces an earlier one. A handler may
    // install other ports while it runs, but must not replace or uninstall
    // its own.
    void install(uint16_t port, ReadHandler read, WriteHandler write);
    void install_range(uint16_t first, uint16_t last, ReadHandler read, WriteHandler write);
    void uninstall(uint16_t port);

    uint8_t in8(uint16_t port);
    void out8(uint16_t port, uint8_t value);
    uint16_t in16(uint16_t port);
    void out16(uint16_t port, uint16_t value);
    // `count` byte writes to one port in turn, the same as that many out8
    // calls: each access costs its time and is traced in order. When the
    // device takes blocks and no clock event falls among the accesses, the
    // device is called once for all of them.
    void out8_block(uint16_t port, const uint8_t* values, size_t count);

    // Side-effect-free read for debuggers and tests: no time passes, nothing is
    // traced, and the device is asked through its peek handler when it has one.
    void install_peek(uint16_t port, ReadHandler peek);
    uint8_t peek8(uint16_t port) const;

    // Counts every change of a port's handlers: a device's direct path (one
    // that reaches its own registers without the bus) checks it to know that
    // the handlers it stands for are still the ones on the bus.
    uint64_t generation() const { return generation_; }
    // The PortSet that installed the handlers of `port` (its owner()), 0 for
    // a plain install or an empty port.
    uint32_t owner_of(uint16_t port) const
    {
        const Port* p = find(port);
        return p != nullptr ? p->owner : 0;
    }
    // Records an access that a device's direct path carried out in place of
    // the bus, after the clock was advanced for it, exactly as the bus would.
    void note_access(uint16_t port, uint16_t value, IoDir dir, IoWidth width) { record(port, value, dir, width); }

    void set_tracing(bool on) { tracing_ = on; }
    bool tracing() const { return tracing_; }
    const std::vector<IoAccess>& trace() const { return trace_; }
    void clear_trace() { trace_.clear(); }

    Clock& clock() { return clock_; }

private:
    friend class PortSet;
    struct Port {
        ReadHandler read;
        WriteHandler write;
        ReadHandler peek;
        BlockWriteHandler write_block;  // only beside `write`, and doing the same
        uint32_t owner = 0;  // the PortSet that installed it; 0 for a plain install
        bool empty() const { return !read && !write && !peek; }
    };
    void install_owned(uint16_t port, ReadHandler read, WriteHandler write, uint32_t owner);
    void install_peek_owned(uint16_t port, ReadHandler peek, uint32_t owner);
    void install_block_write_owned(uint16_t port, BlockWriteHandler write_block, uint32_t owner);
    void uninstall_owned(uint16_t port, uint32_t owner);
    uint8_t raw_in(uint16_t port);
    void raw_out(uint16_t port, uint8_t value);
    void record(uint16_t port, uint16_t value, IoDir dir, IoWidth width);
    Port& port_slot(uint16_t port);
    const Port* find(uint16_t port) const
    {
        uint16_t slot = slot_of_[port];
        return slot == 0 ? nullptr : ports_[slot].get();
    }
    void release_if_empty(uint16_t port);
    static std::vector<std::unique_ptr<Port>> first_slot()
    {
        std::vector<std::unique_ptr<Port>> slots;
        slots.push_back(std::make_unique<Port>());
        return slots;
    }

    Clock& clock_;
    // A few dozen ports have devices: a 64 K table of small indices into a
    // compact handler list keeps the bus small. Each port's handlers live on
    // their own, so a handler that installs ports while it runs does not
    // move itself when the list grows.
    std::vector<uint16_t> slot_of_ = std::vector<uint16_t>(0x10000, 0);
    std::vector<std::unique_ptr<Port>> ports_ = first_slot();  // slot 0: nothing there
    std::vector<uint16_t> free_slots_;
    bool tracing_ = false;
    std::vector<IoAccess> trace_;
    uint32_t next_owner_ = 1;
    uint64_t generation_ = 0;
};

// The ports one device has put on the bus, taken off again when the device
// goes: the device keeps one and installs its ports through it. A port that
// another owner has installed since is theirs and stays.
class PortSet {
public:
    explicit PortSet(IoBus& io) : io_(io), owner_(io.next_owner_++) {}
    ~PortSet();
    PortSet(const PortSet&) = delete;
    PortSet& operator=(const PortSet&) = delete;

    uint32_t owner() const { return owner_; }

    void install(uint16_t port, IoBus::ReadHandler read, IoBus::WriteHandler write);
    void install_peek(uint16_t port, IoBus::ReadHandler peek);
    // A block form of a port's write handler, installed after it.
    void install_block_write(uint16_t port, IoBus::BlockWriteHandler write_block);

private:
    IoBus& io_;
    uint32_t owner_;
    std::vector<uint16_t> ports_;
};

}  // namespace pc
