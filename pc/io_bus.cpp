#include "pc/io_bus.h"

#include "pc/clock.h"

namespace pc {

void IoBus::install(uint16_t port, ReadHandler read, WriteHandler write)
{
    ports_[port].read = std::move(read);
    ports_[port].write = std::move(write);
}

void IoBus::install_range(uint16_t first, uint16_t last, ReadHandler read, WriteHandler write)
{
    for (uint32_t port = first; port <= last; ++port)
        install(static_cast<uint16_t>(port), read, write);
}

void IoBus::uninstall(uint16_t port)
{
    ports_[port] = Port{};
}

void IoBus::install_peek(uint16_t port, ReadHandler peek)
{
    ports_[port].peek = std::move(peek);
}

uint8_t IoBus::peek8(uint16_t port) const
{
    const Port& p = ports_[port];
    if (p.peek)
        return p.peek(port);
    return 0xFF;
}

uint8_t IoBus::raw_in(uint16_t port)
{
    const Port& p = ports_[port];
    return p.read ? p.read(port) : uint8_t{0xFF};
}

void IoBus::raw_out(uint16_t port, uint8_t value)
{
    const Port& p = ports_[port];
    if (p.write)
        p.write(port, value);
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
    record(port, value, IoDir::out, IoWidth::byte);
    raw_out(port, value);
}

uint16_t IoBus::in16(uint16_t port)
{
    clock_.advance(port_access_cycles);
    uint8_t low = raw_in(port);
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

}  // namespace pc
