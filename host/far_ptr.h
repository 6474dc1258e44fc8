// Far pointers as library code holds them.
//
// A far pointer is a selector and an offset. On the real-mode path the
// selector is a real-mode segment; under a protected-mode extender it would
// name a descriptor with its own base and limit. Either way the host resolves
// it to a linear address below 1 MB. Every pointer also knows how many bytes
// lie behind it (its limit): reaching past the limit is a fault that the host
// raises as FarPointerFault, never a silent write.
//
// Library code reaches memory only through the functions below. Conventional
// memory may be taken as a plain byte span for a hot loop; video memory always
// goes through the adapter (far_copy_in and friends route it).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace dosgfx {

struct FarPtr {
    uint16_t selector = 0;
    uint16_t offset = 0;
    uint32_t limit = 0;  // bytes reachable from selector:offset; 0 for null

    constexpr bool is_null() const { return selector == 0 && offset == 0 && limit == 0; }
    constexpr explicit operator bool() const { return !is_null(); }
    constexpr bool operator==(const FarPtr&) const = default;
};

inline constexpr FarPtr null_far = {};

// The pointer `count` bytes further on, with the limit shrunk to match.
// Moving past the limit is a fault.
FarPtr far_advance(FarPtr p, uint32_t count);

// The linear (20-bit) address p points at.
uint32_t far_linear(FarPtr p);

uint8_t far_read8(FarPtr p, uint32_t index);
void far_write8(FarPtr p, uint32_t index, uint8_t value);
uint16_t far_read16(FarPtr p, uint32_t index);
void far_write16(FarPtr p, uint32_t index, uint16_t value);

// Block copies and fill: one routed operation each.
void far_copy_in(FarPtr dst, uint32_t index, const void* src, size_t count);
void far_copy_out(void* dst, FarPtr src, uint32_t index, size_t count);
void far_copy(FarPtr dst, uint32_t dst_index, FarPtr src, uint32_t src_index, size_t count);
void far_fill(FarPtr dst, uint32_t index, uint8_t value, size_t count);

// Direct bytes of conventional memory: faults when the range passes the
// limit or leaves conventional RAM.
std::span<uint8_t> far_span(FarPtr p, uint32_t index, size_t count);

// Length of the NUL-terminated text at p (bounded by its limit).
size_t far_strlen(FarPtr p);

}  // namespace dosgfx
