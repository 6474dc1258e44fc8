// The far pointer functions: every access resolved by the current host's
// address space (which checks the limit) and carried out by the PC's memory,
// so video memory goes through the adapter.
#include "host/far_ptr.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "host/host_impl.h"
#include "pc/machine.h"

namespace dosgfx {

namespace {

// The PC's memory and the linear address a far pointer came out at. The reference belongs to the
// current host's machine, so a Target serves one call and is not kept.
struct Target {
    pc::Memory& memory;
    uint32_t linear;
};

// Checks the whole range, index to index + count, before a byte is touched. Callers pass the full
// size of their access once and then work from the linear address alone. Throws HostError when no
// host is current.
Target resolve(FarPtr p, uint32_t index, size_t count)
{
    Host::Impl& impl = current_impl();
    return Target{impl.machine.memory(), impl.address_space->resolve(p, index, count)};
}

}  // namespace

FarPtr far_advance(FarPtr p, uint32_t count)
{
    return current_impl().address_space->advance(p, count);
}

uint32_t far_linear(FarPtr p)
{
    return current_impl().address_space->linear(p);
}

uint8_t far_read8(FarPtr p, uint32_t index)
{
    Target t = resolve(p, index, 1);
    return t.memory.read8(t.linear);
}

void far_write8(FarPtr p, uint32_t index, uint8_t value)
{
    Target t = resolve(p, index, 1);
    t.memory.write8(t.linear, value);
}

uint16_t far_read16(FarPtr p, uint32_t index)
{
    // Asks for both bytes of the word: with a limit of 5, index 4 is good for far_read8 but a
    // fault here.
    Target t = resolve(p, index, 2);
    return t.memory.read16(t.linear);
}

void far_write16(FarPtr p, uint32_t index, uint16_t value)
{
    Target t = resolve(p, index, 2);
    t.memory.write16(t.linear, value);
}

void far_copy_in(FarPtr dst, uint32_t index, const void* src, size_t count)
{
    // An empty copy returns before the pointer is resolved, so it is no fault even with a null
    // pointer or an index past the limit.
    if (count == 0)
        return;
    Target t = resolve(dst, index, count);
    t.memory.write_block(t.linear, src, count);
}

void far_copy_out(void* dst, FarPtr src, uint32_t index, size_t count)
{
    if (count == 0)
        return;
    Target t = resolve(src, index, count);
    t.memory.read_block(t.linear, dst, count);
}

void far_copy(FarPtr dst, uint32_t dst_index, FarPtr src, uint32_t src_index, size_t count)
{
    if (count == 0)
        return;
    // Both ranges are resolved before anything moves, so a fault on either side leaves the
    // destination untouched.
    Target from = resolve(src, src_index, count);
    Target to = resolve(dst, dst_index, count);
    if (from.memory.is_plain_ram(from.linear, count) && to.memory.is_plain_ram(to.linear, count)) {
        // Both in plain RAM: one move, correct for overlapping ranges too.
        auto span_from = from.memory.plain_span(from.linear, count);
        auto span_to = to.memory.plain_span(to.linear, count);
        std::memmove(span_to.data(), span_from.data(), count);
        return;
    }
    // Through a buffer, so each side is one routed block operation.
    std::string buffer(count, '\0');
    // The source is read completely before the first write, so overlapping ranges come out right
    // on this path too.
    from.memory.read_block(from.linear, buffer.data(), count);
    to.memory.write_block(to.linear, buffer.data(), count);
}

void far_fill(FarPtr dst, uint32_t index, uint8_t value, size_t count)
{
    if (count == 0)
        return;
    Target t = resolve(dst, index, count);
    t.memory.fill(t.linear, value, count);
}

std::span<uint8_t> far_span(FarPtr p, uint32_t index, size_t count)
{
    // Unlike the copies, an empty request still goes through the pointer and RAM checks before it
    // gets its empty span.
    Target t = resolve(p, index, count);
    if (!t.memory.is_plain_ram(t.linear, count))
        throw FarPointerFault("far_span outside conventional memory (video memory goes through the adapter)");
    if (count == 0)
        return {};
    // A view of the PC's own bytes, not a copy: writes through it change the memory at once.
    return t.memory.plain_span(t.linear, count);
}

size_t far_strlen(FarPtr p)
{
    // Covers the null pointer too; resolving one byte behind a limit of 0 would be a fault.
    if (p.limit == 0)
        return 0;
    Target t = resolve(p, 0, 1);
    // The text ends at its zero byte or at the pointer's limit.
    size_t n = 0;
    if (t.memory.is_plain_ram(t.linear, p.limit)) {
        auto bytes = t.memory.plain_span(t.linear, p.limit);
        const void* zero = std::memchr(bytes.data(), 0, bytes.size());
        // Text without a zero byte counts as long as the limit, so a result equal to the limit
        // means that no terminator was found.
        return zero == nullptr ? bytes.size() : static_cast<size_t>(static_cast<const uint8_t*>(zero) - bytes.data());
    }
    // The byte loop also stops at the end of the address space: a limit of 100 with 16 bytes left
    // scans 16 at most. The comparison keeps the unsigned subtraction from wrapping.
    size_t room = t.linear < pc::address_space_size ? pc::address_space_size - t.linear : 0;
    size_t bound = std::min<size_t>(p.limit, room);
    while (n < bound && t.memory.read8(t.linear + static_cast<uint32_t>(n)) != 0)
        ++n;
    return n;
}

}  // namespace dosgfx
