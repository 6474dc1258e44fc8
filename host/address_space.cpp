/*
 * Turns selector:offset pointers into linear addresses of the virtual PC and makes such pointers,
 * once for real mode and once for protected mode. In real mode the address is computed from the
 * pointer alone. In protected mode it comes from a descriptor table, which pointer_to and
 * make_real_pointer fill through allocate and the release functions clear again. resolve checks an
 * access before giving its address, while advance moves a pointer and lowers its limit by the same
 * count, so the end of the reachable bytes stays where it was.
 */
#include "host/address_space.h"

#include <cstdio>
#include <limits>
#include <string>

#include "host/host.h"
#include "pc/memory.h"

namespace dosgfx {

namespace {

std::string describe(FarPtr p)
{
    char text[48];
    std::snprintf(text, sizeof text, "%04X:%04X (limit %u)", p.selector, p.offset, p.limit);
    return text;
}

}  // namespace

uint32_t RealModeAddressSpace::linear(FarPtr p) const
{
    // The sum is not wrapped at 1 MB: FFFF:FFFF gives FFFF0h + FFFFh = 10FFEFh, and resolve
    // compares the result with the size of the address space.
    return (static_cast<uint32_t>(p.selector) << 4) + p.offset;
}

namespace {

// The faults of a real-mode access, out of the way of the path every access
// takes.
[[noreturn, gnu::cold, gnu::noinline]] void real_mode_fault(FarPtr p, uint32_t index, size_t count)
{
    // The tests repeat those of resolve in the same order, so whatever passes the first two can
    // only have left the address space.
    if (p.is_null())
        throw FarPointerFault("access through a null far pointer");
    if (index > p.limit || count > p.limit - index)
        throw FarPointerFault("far pointer " + describe(p) + ": access of " + std::to_string(count) +
                              " bytes at index " + std::to_string(index) + " passes its limit");
    throw FarPointerFault("far pointer " + describe(p) + ": access at index " + std::to_string(index) +
                          " leaves the 1 MB address space");
}

}  // namespace

uint32_t RealModeAddressSpace::resolve(FarPtr p, uint32_t index, size_t count) const
{
    // index is compared first so that p.limit - index cannot wrap. The limit is a byte count: with
    // a limit of 16, index 12 takes 4 bytes but not 5.
    if (p.is_null() || index > p.limit || count > p.limit - index) [[unlikely]]
        real_mode_fault(p, index, count);
    uint32_t address = linear(p) + index;
    if (address > pc::address_space_size || count > pc::address_space_size - address) [[unlikely]]
        real_mode_fault(p, index, count);
    return address;
}

FarPtr RealModeAddressSpace::advance(FarPtr p, uint32_t count) const
{
    if (count > p.limit)
        throw FarPointerFault("far pointer " + describe(p) + " moved " + std::to_string(count) +
                              " bytes, past its limit");
    uint32_t offset = uint32_t{p.offset} + count;
    if (offset <= 0xFFFF)
        return FarPtr{p.selector, static_cast<uint16_t>(offset), p.limit - count};
    // Past the end of the segment: carry into the segment, as a huge pointer.
    uint32_t address = linear(p) + count;
    // The result is normalised to an offset of 0 to 15: 1000:FFF0 moved by 20h is address 20010h,
    // returned as 2001:0000. A larger segment has to fault here because the cast below would drop
    // its upper bits.
    if ((address >> 4) > 0xFFFF)
        throw FarPointerFault("far pointer " + describe(p) + " moved past the end of the address space");
    return FarPtr{static_cast<uint16_t>(address >> 4), static_cast<uint16_t>(address & 15), p.limit - count};
}

FarPtr RealModeAddressSpace::pointer_to(uint32_t address, uint32_t size)
{
    // 12345h becomes 1234:0005. Nothing is entered in live_, so these pointers are not counted as
    // real pointers.
    return FarPtr{static_cast<uint16_t>(address >> 4), static_cast<uint16_t>(address & 15), size};
}

FarPtr RealModeAddressSpace::make_real_pointer(uint16_t offset, uint16_t segment, uint32_t size)
{
    // Whole paragraphs of the offset move into the segment: 0040:0017 becomes 0041:0007.
    uint32_t normal_segment = uint32_t{segment} + offset / 16;
    if (normal_segment > 0xFFFF)
        return null_far;  // segment:offset lies past FFFF:000F, beyond what a segment can name
    // 0000:0000 with its size is a real pointer (to the vector table), not
    // the null pointer, which has no limit.
    FarPtr p{static_cast<uint16_t>(normal_segment), static_cast<uint16_t>(offset % 16), size};
    // The key is the normalised pair, so B800:0010 and B801:0000 share one counter.
    ++live_[(uint32_t{p.selector} << 16) | p.offset];
    return p;
}

int RealModeAddressSpace::release_real_pointer(FarPtr p)
{
    // Nothing to give back in real mode; only the count changes.
    auto it = live_.find((uint32_t{p.selector} << 16) | p.offset);
    // A pointer that is not in the map is ignored. The entry goes when its count reaches 0, so no
    // zero counts stay behind.
    if (it != live_.end() && --it->second == 0)
        live_.erase(it);
    return 0;
}

FarPtr RealModeAddressSpace::pointer_at(uint16_t selector, uint16_t offset) const
{
    uint32_t address = (uint32_t{selector} << 4) + offset;
    // The pair is kept as given, not normalised, and the limit runs to the end of the address
    // space.
    return FarPtr{selector, offset, address < pc::address_space_size ? pc::address_space_size - address : 0};
}

size_t RealModeAddressSpace::live_real_pointers() const
{
    size_t count = 0;
    for (const auto& entry : live_)
        count += entry.second;
    return count;
}

// The protected-mode path ------------------------------------------------------

namespace {

// One tile spans what a 16-bit offset can reach, so a carry out of the offset is a step of whole
// tiles.
constexpr uint32_t tile_bytes = 0x10000;

size_t index_of(uint16_t selector)
{
    return selector >> 3;
}

uint16_t selector_of(size_t index)
{
    // The last index, 8191, gives FFFFh, so each selector of the table fits in 16 bits.
    return static_cast<uint16_t>((index << 3) | 7);  // table bit, privilege 3
}

[[noreturn]] void protection_fault(const std::string& what)
{
    throw FarPointerFault("general protection fault: " + what);
}

}  // namespace

std::optional<uint16_t> ProtectedModeAddressSpace::allocate(uint32_t base, uint32_t extent)
{
    // An extent of 0 still takes one descriptor; 20001h bytes take three.
    const size_t tiles = extent <= tile_bytes ? 1 : (size_t{extent} + tile_bytes - 1) / tile_bytes;
    // Index 0 stays unused, so that no selector is ever 0 or 7.
    size_t run = 0;
    // First fit: run counts the free descriptors that end at i and starts again at one in use.
    // With three tiles wanted and the run complete at i = 7, first is 5.
    for (size_t i = 1; i < table_.size(); ++i) {
        run = table_[i].in_use ? 0 : run + 1;
        if (run == tiles) {
            size_t first = i + 1 - tiles;
            for (size_t t = 0; t < tiles; ++t) {
                Descriptor& d = table_[first + t];
                d.in_use = true;
                d.base = base + static_cast<uint32_t>(t * tile_bytes);
                // Each tile reaches to the end of the block, not just over its own 64 KB, so an
                // access that starts near offset FFFFh may run on into the next tile. For 20001h
                // bytes the extents are 20001h, 10001h and 1.
                d.extent = extent - static_cast<uint32_t>(t * tile_bytes);
                // The 0 in the later tiles makes release ignore their selectors, so a group is
                // given back only through its first one.
                d.tiles = t == 0 ? static_cast<uint16_t>(tiles) : 0;
            }
            used_ += tiles;
            return selector_of(first);
        }
    }
    return std::nullopt;
}

void ProtectedModeAddressSpace::release(uint16_t selector)
{
    size_t first = index_of(selector);
    if (first == 0 || first >= table_.size() || !table_[first].in_use || table_[first].tiles == 0)
        return;  // not the first descriptor of a group: nothing of ours to give back
    // Copied before the loop, which clears the descriptor that holds the count.
    const size_t tiles = table_[first].tiles;
    for (size_t t = 0; t < tiles; ++t)
        table_[first + t] = Descriptor{};
    used_ -= tiles;
}

const ProtectedModeAddressSpace::Descriptor& ProtectedModeAddressSpace::descriptor(uint16_t selector,
                                                                                   const char* what) const
{
    if (selector == 0)
        protection_fault(std::string(what) + " through the null selector");
    size_t index = index_of(selector);
    // All three low bits must be set, as selector_of sets them: 0008h faults even when descriptor
    // 1 is in use.
    if ((selector & 7) != 7 || index >= table_.size() || !table_[index].in_use) {
        char text[64];
        std::snprintf(text, sizeof text, " through selector %04X, which names no descriptor", selector);
        protection_fault(what + std::string(text) + " (released, or never made)");
    }
    return table_[index];
}

uint32_t ProtectedModeAddressSpace::resolve(FarPtr p, uint32_t index, size_t count) const
{
    if (p.is_null())
        protection_fault("access through a null far pointer");
    const Descriptor& d = descriptor(p.selector, "access");
    // Added in 64 bits, since offset plus index can pass 32 bits.
    uint64_t first = uint64_t{p.offset} + index;
    // Both limits must hold: the descriptor's, counted from its base, and the pointer's own,
    // counted from its offset, which may be the smaller one.
    if (first + count > d.extent || index > p.limit || count > p.limit - index) {
        char text[128];
        std::snprintf(text, sizeof text, "access of %zu bytes at %04X:%04X + %u passes the limit %X", count,
                      p.selector, p.offset, index, d.extent == 0 ? 0u : d.extent - 1);
        protection_fault(text);
    }
    return d.base + static_cast<uint32_t>(first);
}

uint32_t ProtectedModeAddressSpace::linear(FarPtr p) const
{
    // The descriptor must be live even though no access is made, so a null or released selector
    // faults here.
    return descriptor(p.selector, "address").base + p.offset;
}

FarPtr ProtectedModeAddressSpace::advance(FarPtr p, uint32_t count) const
{
    if (count > p.limit)
        throw FarPointerFault("far pointer " + describe(p) + " moved " + std::to_string(count) +
                              " bytes, past its limit");
    uint32_t offset = uint32_t{p.offset} + count;
    // Within the tile the descriptor is not looked at, so a released selector goes unnoticed until
    // the pointer is used.
    if (offset <= 0xFFFF)
        return FarPtr{p.selector, static_cast<uint16_t>(offset), p.limit - count};
    // Into a following tile of the same block.
    const Descriptor& from = descriptor(p.selector, "pointer arithmetic");
    // 000F:FFF0 moved by 20h gives offset 10010h: the carry is 1 and the result is 0017:0010.
    uint32_t carry = offset >> 16;
    uint32_t next = uint32_t{p.selector} + carry * selector_increment;
    if (next > 0xFFFF)
        protection_fault("pointer " + describe(p) + " moved past the last descriptor");
    const Descriptor& to = descriptor(static_cast<uint16_t>(next), "pointer arithmetic");
    // The next descriptor in use can belong to another block, so the bases are compared: a
    // following tile starts exactly carry * 64 KB higher.
    if (to.base != from.base + carry * tile_bytes)
        protection_fault("pointer " + describe(p) + " moved out of its block");
    return FarPtr{static_cast<uint16_t>(next), static_cast<uint16_t>(offset & 0xFFFF), p.limit - count};
}

FarPtr ProtectedModeAddressSpace::pointer_to(uint32_t address, uint32_t size)
{
    auto selector = allocate(address, size);
    if (!selector)
        throw HostError("memory exhausted: the descriptor table is full");
    // The descriptor's base is the address itself, so the offset starts at 0.
    return FarPtr{*selector, 0, size};
}

FarPtr ProtectedModeAddressSpace::make_real_pointer(uint16_t offset, uint16_t segment, uint32_t size)
{
    uint32_t base = (uint32_t{segment} << 4) + offset;
    // The size is cut to 64 KB, so a real pointer takes exactly one descriptor.
    auto selector = allocate(base, std::min<uint32_t>(size, tile_bytes));
    if (!selector)
        return null_far;
    // Remembered so that the two release functions can tell real pointers from those of
    // pointer_to.
    real_pointers_.insert(*selector);
    return FarPtr{*selector, 0, std::min<uint32_t>(size, tile_bytes)};
}

int ProtectedModeAddressSpace::release_real_pointer(FarPtr p)
{
    // erase finds nothing for a selector that is not a real pointer's or was already given back,
    // and the table then stays as it is.
    if (real_pointers_.erase(p.selector) != 0)
        release(p.selector);
    return 0;
}

void ProtectedModeAddressSpace::release_pointer(FarPtr p)
{
    // The counterpart of the test above: a real pointer's descriptor is left for
    // release_real_pointer.
    if (real_pointers_.count(p.selector) == 0)
        release(p.selector);
}

FarPtr ProtectedModeAddressSpace::pointer_at(uint16_t selector, uint16_t offset) const
{
    const Descriptor& d = descriptor(selector, "interrupt buffer");
    // An offset at or past the extent gives a limit of 0 instead of a wrapped difference.
    uint32_t limit = offset < d.extent ? d.extent - offset : 0;
    return FarPtr{selector, offset, limit};
}

}  // namespace dosgfx
