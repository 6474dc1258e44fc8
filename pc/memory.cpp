#include "pc/memory.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <stdexcept>

namespace pc {

void MemoryRegion::read_block(uint32_t offset, uint8_t* dst, size_t count)
{
    // One virtual call per byte, in ascending order, so a device that implements only the byte
    // operations still sees every access.
    for (size_t i = 0; i < count; ++i)
        dst[i] = read8(offset + static_cast<uint32_t>(i));
}

void MemoryRegion::write_block(uint32_t offset, const uint8_t* src, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        write8(offset + static_cast<uint32_t>(i), src[i]);
}

void MemoryRegion::fill(uint32_t offset, uint8_t value, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        write8(offset + static_cast<uint32_t>(i), value);
}

// What a page is with no device over it. Testing only the page's first address is enough, because
// all the boundaries used here are multiples of 2 KB.
Memory::Kind Memory::plain_kind(uint32_t address)
{
    if (address < conventional_end)
        return Kind::ram;
    if (address >= video_rom_base && address < video_rom_base + video_rom_size)
        return Kind::rom;
    if (address >= system_rom_base)
        return Kind::rom;
    // A0000h-BFFFFh ends up here too, so the video window reads FFh until a region is mapped over
    // it.
    return Kind::open_bus;
}

Memory::Memory() : bytes_(address_space_size)
{
    for (uint32_t page = 0; page < page_count; ++page) {
        page_kind_[page] = plain_kind(page << page_shift);
        page_route_[page] = 0;
    }
    // Open-bus bytes read as FFh; keep the backing store consistent with that.
    for (uint32_t page = 0; page < page_count; ++page)
        if (page_kind_[page] == Kind::open_bus)
            std::memset(bytes_.data() + (page << page_shift), 0xFF, 1u << page_shift);
}

void Memory::map(uint32_t base, uint32_t length, MemoryRegion* region)
{
    // The order matters: base is known to be below 1 MB before it is subtracted, and comparing
    // against the difference keeps base + length from overflowing. Both must be multiples of 2 KB
    // since a page has a single kind: B8000h with length 8000h passes, with 8400h it throws.
    if (region == nullptr || length == 0 || base < conventional_end || base >= address_space_size ||
        length > address_space_size - base ||
        (base & ((1u << page_shift) - 1)) != 0 || (length & ((1u << page_shift) - 1)) != 0)
        throw std::invalid_argument("Memory::map: bad region");
    // All pages are checked before any is changed, so a throw leaves the table as it was. Covering
    // ROM or open bus is allowed.
    for (uint32_t a = base; a < base + length; a += 1u << page_shift)
        if (page_kind_[a >> page_shift] == Kind::routed)
            throw std::invalid_argument("Memory::map: regions overlap");
    // Reuse the slot of an unmapped region; the page table holds 8-bit indices.
    size_t slot = 0;
    while (slot < routes_.size() && routes_[slot].region != nullptr)
        ++slot;
    if (slot == routes_.size()) {
        // With 256 slots in use the next index would be 256, which does not fit in a byte; slot
        // 255 is the last.
        if (routes_.size() > UINT8_MAX)
            throw std::invalid_argument("Memory::map: too many regions");
        routes_.emplace_back();
    }
    // The pointer is stored, not owned: the device must outlive its mapping.
    routes_[slot] = Route{base, length, region};
    auto index = static_cast<uint8_t>(slot);
    for (uint32_t a = base; a < base + length; a += 1u << page_shift) {
        page_kind_[a >> page_shift] = Kind::routed;
        page_route_[a >> page_shift] = index;
    }
}

void Memory::unmap(uint32_t base)
{
    // Only the exact base given to map matches; any other address changes nothing.
    for (auto& route : routes_) {
        if (route.region != nullptr && route.base == base) {
            // What was there before comes back: ROM stays ROM under a region.
            for (uint32_t a = base; a < base + route.length; a += 1u << page_shift)
                page_kind_[a >> page_shift] = plain_kind(a);
            // The slot is emptied, not erased: erasing would shift later routes and leave their
            // pages with wrong indices.
            route.region = nullptr;
            return;
        }
    }
}

void Memory::set_a20(bool on)
{
    if (on && extended_.empty())
        extended_.reset(extended_end - extended_base);
    a20_ = on;
}

// Both callbacks get the offset into the request and a run length; extended also gets a host
// pointer, below a guest address. For FFFF0h and 20h bytes with the gate on, extended gets 10h
// bytes at offset 10h, and 10h is returned for the caller to handle.
template <typename Extended, typename Below>
size_t Memory::split_extended(uint32_t address, size_t count, Extended&& extended, Below&& below)
{
    // The part at or above 1 MB goes to extended RAM run by run (wrapping at
    // 16 MB); what is left below 1 MB is the caller's, as a shorter count.
    size_t high = extended_part(address, count);
    if (high == 0)
        return count;
    size_t low = count - high;
    uint32_t from = address + static_cast<uint32_t>(low);
    for (size_t done = 0; done < high;) {
        auto at = static_cast<uint32_t>((from + done) & (extended_end - 1));
        // Each run stops at 16 MB or, after the wrap, at 1 MB. From FFFFF0h, 20h bytes give 10h in
        // extended RAM, then 10h at address 0. A run passed to below never crosses 1 MB, so the
        // caller's recursion goes one level deep.
        size_t run = std::min<size_t>(high - done, at >= extended_base ? extended_end - at : extended_base - at);
        if (at >= extended_base)
            extended(extended_.data() + (at - extended_base), low + done, run);
        else
            below(at, low + done, run);
        done += run;
    }
    return low;
}

size_t Memory::extended_part(uint32_t address, size_t count) const
{
    if (!a20_ || count == 0)
        return 0;
    // Summed in 64 bits, since a 32-bit sum could wrap and look as if it ended below 1 MB.
    uint64_t end = uint64_t{address} + count;
    if (end <= extended_base)
        return 0;
    if (address >= extended_base)
        return count;
    return static_cast<size_t>(end - extended_base);
}

const Memory::Route& Memory::route_at(uint32_t address) const
{
    return routes_[page_route_[address >> page_shift]];
}

uint8_t Memory::read8(uint32_t address)
{
    if (a20_) {
        address &= extended_end - 1;
        if (address >= extended_base)
            return extended_[address - extended_base];
    }
    // Changes the address only with the gate off, when 100010h becomes 10h; with it on, the
    // address is already below 1 MB.
    address &= address_space_size - 1;
    switch (kind_at(address)) {
    case Kind::ram:
    case Kind::rom:
        return bytes_[address];
    case Kind::open_bus:
        return 0xFF;
    case Kind::routed: {
        const Route& route = route_at(address);
        return route.region->read8(address - route.base);
    }
    }
    return 0xFF;
}

void Memory::write8(uint32_t address, uint8_t value)
{
    if (a20_) {
        address &= extended_end - 1;
        if (address >= extended_base) {
            extended_[address - extended_base] = value;
            return;
        }
    }
    address &= address_space_size - 1;
    switch (kind_at(address)) {
    case Kind::ram:
        bytes_[address] = value;
        return;
    case Kind::rom:
    case Kind::open_bus:
        return;
    case Kind::routed: {
        const Route& route = route_at(address);
        route.region->write8(address - route.base, value);
        return;
    }
    }
}

uint16_t Memory::read16(uint32_t address)
{
    // Each byte is routed and wrapped separately, so with the gate off a word at FFFFFh takes its
    // high byte from address 0.
    return static_cast<uint16_t>(read8(address) | (read8(address + 1) << 8));
}

void Memory::write16(uint32_t address, uint16_t value)
{
    // The low byte goes first, and a device sees two byte writes in that order.
    write8(address, static_cast<uint8_t>(value));
    write8(address + 1, static_cast<uint8_t>(value >> 8));
}

uint32_t Memory::read32(uint32_t address)
{
    return read16(address) | (static_cast<uint32_t>(read16(address + 2)) << 16);
}

void Memory::write32(uint32_t address, uint32_t value)
{
    write16(address, static_cast<uint16_t>(value));
    write16(address + 2, static_cast<uint16_t>(value >> 16));
}

template <typename Fn>
void Memory::for_each_run(uint32_t address, size_t count, Fn&& fn)
{
    size_t done = 0;
    while (done < count) {
        // Wraps at 1 MB, so a request running past the top continues at address 0.
        uint32_t at = static_cast<uint32_t>((address + done) & (address_space_size - 1));
        Kind kind = kind_at(at);
        // Extend the run over following pages of the same kind (and route),
        // as far as the request goes.
        const uint64_t wanted_end = uint64_t{at} + (count - done);
        // End of the page holding the address: 9FC00h gives A0000h.
        uint32_t end = (at & ~((1u << page_shift) - 1)) + (1u << page_shift);
        // Adjacent regions are kept apart because each device needs offsets from its own base.
        // Stopping at 1 MB keeps a run contiguous in the flat array.
        while (end < wanted_end && end < address_space_size && kind_at(end) == kind &&
               (kind != Kind::routed || page_route_[end >> page_shift] == page_route_[at >> page_shift]))
            end += 1u << page_shift;
        // The end is a page boundary and may lie beyond the request, so the run is trimmed to what
        // is left.
        size_t run = std::min<size_t>(end - at, count - done);
        fn(kind, at, run, done);
        done += run;
    }
}

void Memory::read_block(uint32_t address, void* dst, size_t count)
{
    auto* out = static_cast<uint8_t*>(dst);
    // From here count covers only the bytes below 1 MB, which sit at the start of the request, so
    // out needs no adjustment.
    count = split_extended(address, count, [&](uint8_t* ram, size_t done, size_t run) {
        std::memcpy(out + done, ram, run);
    }, [&](uint32_t at, size_t done, size_t run) { read_block(at, out + done, run); });
    for_each_run(address, count, [&](Kind kind, uint32_t at, size_t run, size_t done) {
        switch (kind) {
        case Kind::ram:
        case Kind::rom:
            std::memcpy(out + done, bytes_.data() + at, run);
            break;
        case Kind::open_bus:
            std::memset(out + done, 0xFF, run);
            break;
        case Kind::routed: {
            const Route& route = route_at(at);
            route.region->read_block(at - route.base, out + done, run);
            break;
        }
        }
    });
}

void Memory::write_block(uint32_t address, const void* src, size_t count)
{
    const auto* in = static_cast<const uint8_t*>(src);
    count = split_extended(address, count, [&](uint8_t* ram, size_t done, size_t run) {
        // The source may itself be guest memory, obtained through plain_span, and overlap the
        // target, which memcpy does not allow.
        std::memmove(ram, in + done, run);
    }, [&](uint32_t at, size_t done, size_t run) { write_block(at, in + done, run); });
    for_each_run(address, count, [&](Kind kind, uint32_t at, size_t run, size_t done) {
        switch (kind) {
        case Kind::ram:
            std::memmove(bytes_.data() + at, in + done, run);
            break;
        // Dropped, but the run still counts as done, so later runs take their bytes from the right
        // place in the source.
        case Kind::rom:
        case Kind::open_bus:
            break;
        case Kind::routed: {
            const Route& route = route_at(at);
            route.region->write_block(at - route.base, in + done, run);
            break;
        }
        }
    });
}

void Memory::fill(uint32_t address, uint8_t value, size_t count)
{
    count = split_extended(address, count, [&](uint8_t* ram, size_t, size_t run) {
        std::memset(ram, value, run);
    }, [&](uint32_t at, size_t, size_t run) { fill(at, value, run); });
    for_each_run(address, count, [&](Kind kind, uint32_t at, size_t run, size_t) {
        switch (kind) {
        case Kind::ram:
            std::memset(bytes_.data() + at, value, run);
            break;
        case Kind::rom:
        case Kind::open_bus:
            break;
        case Kind::routed: {
            const Route& route = route_at(at);
            route.region->fill(at - route.base, value, run);
            break;
        }
        }
    });
}

std::span<uint8_t> Memory::plain_span(uint32_t address, size_t count)
{
    // Unlike the block operations, nothing wraps here: a span is one contiguous piece, so a range
    // past either end throws.
    if (a20_ && address >= extended_base) {
        if (address >= extended_end || count > extended_end - address)
            throw std::out_of_range("Memory::plain_span: outside extended memory");
        return {extended_.data() + (address - extended_base), count};
    }
    if (address >= address_space_size || count > address_space_size - address)
        throw std::out_of_range("Memory::plain_span: outside the address space");
    // Starts at the page's base so that every page touched is checked: 9FFFFh with count 2 also
    // reaches page A0000h and throws. ROM under a mapped region is refused until the region is
    // unmapped.
    for (uint32_t a = address & ~((1u << page_shift) - 1); a < address + count; a += 1u << page_shift) {
        Kind kind = kind_at(a);
        if (kind != Kind::ram && kind != Kind::rom)
            throw std::out_of_range("Memory::plain_span: not plain memory");
    }
    return {bytes_.data() + address, count};
}

}  // namespace pc
