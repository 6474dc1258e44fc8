// How the host turns the far pointers library code holds into linear
// addresses of the virtual PC, and makes them.
//
// This build has one path, real mode: a selector is a segment and the limit
// travels in the pointer itself. A protected-mode path would be a second
// AddressSpace that keeps a descriptor table (selector -> base, limit) and
// hands out one selector per real_pointer and per low-memory block; the far
// pointer functions and the real-mode access services only ever talk to this
// interface, so library code would not change.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>

#include "host/far_ptr.h"

namespace dosgfx {

class AddressSpace {
public:
    virtual ~AddressSpace() = default;

    virtual bool protected_mode() const = 0;

    // Linear address of p + index for an access of `count` bytes. Raises
    // FarPointerFault when the access passes the pointer's limit or leaves
    // the 1 MB address space.
    virtual uint32_t resolve(FarPtr p, uint32_t index, size_t count) const = 0;
    // Linear address p points at (no access is made, no limit is checked).
    virtual uint32_t linear(FarPtr p) const = 0;
    virtual FarPtr advance(FarPtr p, uint32_t count) const = 0;

    // A pointer to `size` bytes of memory at `linear` (a block of the
    // host's, or real-mode memory from real_pointer).
    virtual FarPtr pointer_to(uint32_t linear, uint32_t size) = 0;
    virtual FarPtr make_real_pointer(uint16_t offset, uint16_t segment, uint32_t size) = 0;
    virtual int release_real_pointer(FarPtr p) = 0;
    virtual size_t live_real_pointers() const = 0;
};

class RealModeAddressSpace final : public AddressSpace {
public:
    bool protected_mode() const override { return false; }
    uint32_t resolve(FarPtr p, uint32_t index, size_t count) const override;
    uint32_t linear(FarPtr p) const override;
    FarPtr advance(FarPtr p, uint32_t count) const override;
    FarPtr pointer_to(uint32_t linear, uint32_t size) override;
    FarPtr make_real_pointer(uint16_t offset, uint16_t segment, uint32_t size) override;
    int release_real_pointer(FarPtr p) override;
    size_t live_real_pointers() const override;

private:
    // Real pointers handed out and not yet released, by (selector, offset):
    // real mode needs no descriptors, but the count is kept for accounting.
    std::map<uint32_t, size_t> live_;
};

}  // namespace dosgfx
