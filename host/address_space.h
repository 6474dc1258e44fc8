// How the host turns the far pointers library code holds into linear
// addresses of the virtual PC, and makes them.
//
// Two paths. Real mode: a selector is a segment and the limit travels in the
// pointer itself. Protected mode under the extender: a selector names a
// descriptor of a fixed-size table (base, limit); every host block, every
// real_pointer and every low-memory block gets descriptors of its own, and an
// access past a descriptor's limit, or through a released or null selector,
// is a general protection fault. The far pointer functions and the real-mode
// access services only ever talk to this interface, so library code is the
// same on both paths.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <vector>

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
    // Gives back what pointer_to made for a block that is freed or unlocked
    // (nothing in real mode).
    virtual void release_pointer(FarPtr p) = 0;
    // The pointer a selector:offset pair of registers names, with the limit
    // its descriptor allows (a buffer a program hands a BIOS call in ES:DX).
    virtual FarPtr pointer_at(uint16_t selector, uint16_t offset) const = 0;
    // Descriptors in use (0 in real mode).
    virtual size_t live_descriptors() const = 0;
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
    void release_pointer(FarPtr) override {}
    FarPtr pointer_at(uint16_t selector, uint16_t offset) const override;
    size_t live_descriptors() const override { return 0; }

private:
    // Real pointers handed out and not yet released, by (selector, offset):
    // real mode needs no descriptors, but the count is kept for accounting.
    std::map<uint32_t, size_t> live_;
};

// The extender's side: a local descriptor table of fixed size. Selectors
// are table index << 3 with the table bit and privilege 3 set, as a DPMI
// host hands them out (000Fh, 0017h, ...). A block larger than 64 KB gets
// consecutive descriptors 64 KB apart (tiles), so a pointer moved past an
// offset of FFFFh carries into the next selector.
class ProtectedModeAddressSpace final : public AddressSpace {
public:
    static constexpr size_t table_size = 8192;
    static constexpr uint16_t selector_increment = 8;

    bool protected_mode() const override { return true; }
    uint32_t resolve(FarPtr p, uint32_t index, size_t count) const override;
    uint32_t linear(FarPtr p) const override;
    FarPtr advance(FarPtr p, uint32_t count) const override;
    // Raises HostError("memory exhausted") when the table is full.
    FarPtr pointer_to(uint32_t linear, uint32_t size) override;
    // Null when the table is full.
    FarPtr make_real_pointer(uint16_t offset, uint16_t segment, uint32_t size) override;
    int release_real_pointer(FarPtr p) override;
    size_t live_real_pointers() const override { return real_pointers_.size(); }
    void release_pointer(FarPtr p) override;
    FarPtr pointer_at(uint16_t selector, uint16_t offset) const override;
    size_t live_descriptors() const override { return used_; }

private:
    struct Descriptor {
        uint32_t base = 0;
        uint32_t extent = 0;  // bytes reachable: the limit + 1
        uint16_t tiles = 0;   // in the first descriptor of a group: how many
        bool in_use = false;
    };
    // The first selector of `tiles` consecutive free descriptors, made with
    // `base` and `extent` (tile i: base + 64 KB * i, what is left of extent).
    std::optional<uint16_t> allocate(uint32_t base, uint32_t extent);
    void release(uint16_t selector);
    // The descriptor a selector names; raises the fault when it names none.
    const Descriptor& descriptor(uint16_t selector, const char* what) const;

    std::vector<Descriptor> table_ = std::vector<Descriptor>(table_size);
    size_t used_ = 0;
    std::set<uint16_t> real_pointers_;
};

}  // namespace dosgfx
