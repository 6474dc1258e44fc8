#include "host/address_space.h"

#include <cstdio>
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
    return (static_cast<uint32_t>(p.selector) << 4) + p.offset;
}

uint32_t RealModeAddressSpace::resolve(FarPtr p, uint32_t index, size_t count) const
{
    if (p.is_null())
        throw FarPointerFault("access through a null far pointer");
    if (index > p.limit || count > p.limit - index)
        throw FarPointerFault("far pointer " + describe(p) + ": access of " + std::to_string(count) +
                              " bytes at index " + std::to_string(index) + " passes its limit");
    uint32_t address = linear(p) + index;
    if (address > pc::address_space_size || count > pc::address_space_size - address)
        throw FarPointerFault("far pointer " + describe(p) + ": access at index " + std::to_string(index) +
                              " leaves the 1 MB address space");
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
    if ((address >> 4) > 0xFFFF)
        throw FarPointerFault("far pointer " + describe(p) + " moved past the end of the address space");
    return FarPtr{static_cast<uint16_t>(address >> 4), static_cast<uint16_t>(address & 15), p.limit - count};
}

FarPtr RealModeAddressSpace::pointer_to(uint32_t address, uint32_t size)
{
    return FarPtr{static_cast<uint16_t>(address >> 4), static_cast<uint16_t>(address & 15), size};
}

FarPtr RealModeAddressSpace::make_real_pointer(uint16_t offset, uint16_t segment, uint32_t size)
{
    uint32_t normal_segment = uint32_t{segment} + offset / 16;
    if (normal_segment > 0xFFFF)
        return null_far;  // segment:offset lies past FFFF:000F, beyond what a segment can name
    // 0000:0000 with its size is a real pointer (to the vector table), not
    // the null pointer, which has no limit.
    FarPtr p{static_cast<uint16_t>(normal_segment), static_cast<uint16_t>(offset % 16), size};
    ++live_[(uint32_t{p.selector} << 16) | p.offset];
    return p;
}

int RealModeAddressSpace::release_real_pointer(FarPtr p)
{
    // Nothing to give back in real mode; only the count changes.
    auto it = live_.find((uint32_t{p.selector} << 16) | p.offset);
    if (it != live_.end() && --it->second == 0)
        live_.erase(it);
    return 0;
}

size_t RealModeAddressSpace::live_real_pointers() const
{
    size_t count = 0;
    for (const auto& entry : live_)
        count += entry.second;
    return count;
}

}  // namespace dosgfx
