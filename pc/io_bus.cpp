#include "pc/io_bus.h"

#include "pc/clock.h"

namespace pc {

// Claims a slot when the port has none, so a caller must then set a handler or call
// release_if_empty; otherwise the slot stays taken with nothing on it.
IoBus::Port& IoBus::port_slot(uint16_t port)
{
    uint16_t slot = slot_of_[port];
    if (slot != 0)
        return *ports_[slot];
    if (!free_slots_.empty()) {
        slot = free_slots_.back();
        free_slots_.pop_back();
    } else {
        // ports_ starts with an entry for slot 0, so the first slot handed out is 1 and cannot be
        // mistaken for the unmapped mark.
        slot = static_cast<uint16_t>(ports_.size());
        ports_.push_back(std::make_unique<Port>());
    }
    slot_of_[port] = slot;
    return *ports_[slot];
}

void IoBus::release_if_empty(uint16_t port)
{
    uint16_t slot = slot_of_[port];
    if (slot != 0 && ports_[slot]->empty()) {
        slot_of_[port] = 0;
        free_slots_.push_back(slot);
    }
}

void IoBus::install(uint16_t port, ReadHandler read, WriteHandler write)
{
    install_owned(port, std::move(read), std::move(write), 0);
}

void IoBus::install_owned(uint16_t port, ReadHandler read, WriteHandler write, uint32_t owner)
{
    ++generation_;
    Port& p = port_slot(port);
    if (p.owner != owner)
        p.peek = nullptr;  // a new owner's port: the old owner's peek goes too
    p.read = std::move(read);
    p.write = std::move(write);
    p.write_block = nullptr;  // it went with the write handler it matched
    p.owner = owner;
    release_if_empty(port);
}

void IoBus::install_range(uint16_t first, uint16_t last, ReadHandler read, WriteHandler write)
{
    // The counter is wider than a port number: with last = FFFFh a 16-bit one would wrap to 0 and
    // loop forever.
    for (uint32_t port = first; port <= last; ++port)
        install(static_cast<uint16_t>(port), read, write);
}

void IoBus::uninstall(uint16_t port)
{
    uint16_t slot = slot_of_[port];
    if (slot == 0)
        return;
    ++generation_;
    *ports_[slot] = Port{};
    release_if_empty(port);
}

void IoBus::install_peek(uint16_t port, ReadHandler peek)
{
    ++generation_;
    port_slot(port).peek = std::move(peek);
    release_if_empty(port);
}

void IoBus::install_peek_owned(uint16_t port, ReadHandler peek, uint32_t owner)
{
    ++generation_;
    Port& p = port_slot(port);
    p.peek = std::move(peek);
    p.owner = owner;
    release_if_empty(port);
}

void IoBus::install_block_write_owned(uint16_t port, BlockWriteHandler write_block, uint32_t owner)
{
    const Port* found = find(port);
    if (found == nullptr || found->owner != owner || !found->write)
        return;  // a block form only ever stands beside its owner's write handler
    ++generation_;
    port_slot(port).write_block = std::move(write_block);
}

void IoBus::uninstall_owned(uint16_t port, uint32_t owner)
{
    const Port* p = find(port);
    if (p != nullptr && p->owner == owner)
        uninstall(port);
}

PortSet::~PortSet()
{
    // A port may be listed twice, once for its handlers and once for its peek; the second pass
    // finds it unmapped and does nothing.
    for (uint16_t port : ports_)
        io_.uninstall_owned(port, owner_);
}

void PortSet::install(uint16_t port, IoBus::ReadHandler read, IoBus::WriteHandler write)
{
    io_.install_owned(port, std::move(read), std::move(write), owner_);
    ports_.push_back(port);
}

void PortSet::install_peek(uint16_t port, IoBus::ReadHandler peek)
{
    io_.install_peek_owned(port, std::move(peek), owner_);
    ports_.push_back(port);
}

void PortSet::install_block_write(uint16_t port, IoBus::BlockWriteHandler write_block)
{
    // The port is not added to ports_: a block handler is accepted only where this owner already
    // has the port, which is then listed.
    io_.install_block_write_owned(port, std::move(write_block), owner_);
}

uint8_t IoBus::peek8(uint16_t port) const
{
    const Port* p = find(port);
    // Without a peek handler the answer is FFh; the read handler is not tried, since a real read
    // may change the device.
    return p != nullptr && p->peek ? p->peek(port) : uint8_t{0xFF};
}

uint8_t IoBus::raw_in(uint16_t port)
{
    const Port* p = find(port);
    return p != nullptr && p->read ? p->read(port) : uint8_t{0xFF};
}

void IoBus::raw_out(uint16_t port, uint8_t value)
{
    const Port* p = find(port);
    if (p != nullptr && p->write)
        p->write(port, value);
}

void IoBus::record(uint16_t port, uint16_t value, IoDir dir, IoWidth width)
{
    if (tracing_)
        trace_.push_back(IoAccess{port, value, dir, width, clock_.now()});
}

uint8_t IoBus::in8(uint16_t port)
{
    clock_.advance(port_access_cycles);
    uint8_t value = raw_in(port);
    record(port, value, IoDir::in, IoWidth::byte);
    return value;
}

void IoBus::out8(uint16_t port, uint8_t value)
{
    clock_.advance(port_access_cycles);
    // Recorded before the handler runs, so accesses the handler itself makes come later in the
    // trace.
    record(port, value, IoDir::out, IoWidth::byte);
    raw_out(port, value);
}

uint16_t IoBus::in16(uint16_t port)
{
    clock_.advance(port_access_cycles);
    uint8_t low = raw_in(port);
    // The cast wraps port FFFFh round to 0. Low byte 34h and high byte 12h combine to 1234h.
    uint8_t high = raw_in(static_cast<uint16_t>(port + 1));
    auto value = static_cast<uint16_t>(low | (high << 8));
    record(port, value, IoDir::in, IoWidth::word);
    return value;
}

void IoBus::out16(uint16_t port, uint16_t value)
{
    clock_.advance(port_access_cycles);
    record(port, value, IoDir::out, IoWidth::word);
    raw_out(port, static_cast<uint8_t>(value));
    raw_out(static_cast<uint16_t>(port + 1), static_cast<uint8_t>(value >> 8));
}

void IoBus::out8_block(uint16_t port, const uint8_t* values, size_t count)
{
    const Port* p = find(port);
    const uint64_t cycles = port_access_cycles * count;
    // The block path needs a block handler, at least one value, an end time that does not overflow
    // and a clock that is quiet until then. Otherwise the loop below makes single accesses, so
    // clock events fall between them.
    if (p != nullptr && p->write_block && count > 0 && clock_.now() <= UINT64_MAX - cycles &&
        clock_.quiet_until(clock_.now() + cycles)) {
        // Nothing happens between the accesses: the times they would have,
        // then the device once.
        if (tracing_) {
            const uint64_t start = clock_.now();
            // Matches out8, which advances before recording: three writes are stamped one, two and
            // three access times after start.
            for (size_t i = 0; i < count; ++i)
                trace_.push_back(IoAccess{port, values[i], IoDir::out, IoWidth::byte, start + port_access_cycles * (i + 1)});
        }
        clock_.advance(cycles);
        p->write_block(port, values, count);
        return;
    }
    for (size_t i = 0; i < count; ++i)
        out8(port, values[i]);
}

}  // namespace pc
