// The 1 MB real-mode address space.
//
//   00000h-9FFFFh  conventional RAM (vector table, BIOS data area, programs)
//   A0000h-BFFFFh  video memory, routed by the adapter (see MemoryRegion)
//   C0000h-C7FFFh  video BIOS ROM (fonts, VBE strings and mode list)
//   F0000h-FFFFFh  system BIOS ROM
//   elsewhere      open bus: reads give FFh, writes vanish
//
// Above it, extended RAM up to 16 MB in all, reached only with the A20 gate
// on (a protected-mode extender turns it on); with the gate off, as at power
// on, addresses wrap at 1 MB as on an 8086.
//
// Plain areas (RAM and ROM) live in one flat array. A routed region is given
// whole blocks, so a 16 KB copy into the graphics window is one call into the
// adapter, not 16,384.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "pc/zeroed_buffer.h"

namespace pc {

inline constexpr uint32_t address_space_size = 0x100000;
inline constexpr uint32_t conventional_end = 0xA0000;
inline constexpr uint32_t video_rom_base = 0xC0000;
inline constexpr uint32_t video_rom_size = 0x8000;
inline constexpr uint32_t system_rom_base = 0xF0000;
inline constexpr uint32_t system_rom_size = 0x10000;
inline constexpr uint32_t extended_base = 0x100000;
inline constexpr uint32_t extended_end = 0x1000000;  // 16 MB in all

// A device that answers for a range of addresses. Offsets are relative to the
// base the region was mapped at. The block operations have defaults in terms
// of the byte ones; a device overrides them with a fast path.
class MemoryRegion {
public:
    virtual ~MemoryRegion() = default;
    virtual uint8_t read8(uint32_t offset) = 0;
    virtual void write8(uint32_t offset, uint8_t value) = 0;
    virtual void read_block(uint32_t offset, uint8_t* dst, size_t count);
    virtual void write_block(uint32_t offset, const uint8_t* src, size_t count);
    virtual void fill(uint32_t offset, uint8_t value, size_t count);
};

class Memory {
public:
    Memory();

    // Routes [base, base + length) to a device. Regions must not overlap and
    // must lie outside conventional RAM.
    void map(uint32_t base, uint32_t length, MemoryRegion* region);
    void unmap(uint32_t base);

    // The A20 gate. Turned on, [1 MB, 16 MB) is extended RAM (made, zeroed,
    // the first time) and addresses wrap at 16 MB; off, they wrap at 1 MB.
    void set_a20(bool on);
    bool a20() const { return a20_; }

    // Addresses wrap at 1 MB, as on an 8086 with the A20 line off.
    uint8_t read8(uint32_t address);
    void write8(uint32_t address, uint8_t value);
    uint16_t read16(uint32_t address);
    void write16(uint32_t address, uint16_t value);
    uint32_t read32(uint32_t address);
    void write32(uint32_t address, uint32_t value);

    void read_block(uint32_t address, void* dst, size_t count);
    void write_block(uint32_t address, const void* src, size_t count);
    void fill(uint32_t address, uint8_t value, size_t count);

    // Direct access to the plain RAM and ROM bytes, bypassing routing and write
    // protection: for loading ROM contents and for hot loops over conventional
    // memory. The span must lie inside one plain area.
    std::span<uint8_t> plain_span(uint32_t address, size_t count);

    // Whether [address, address + count) lies wholly in conventional RAM.
    static bool is_conventional(uint32_t address, size_t count)
    {
        return address < conventional_end && count <= conventional_end - address;
    }
    // Whether it lies wholly in conventional RAM or wholly in extended RAM
    // that the A20 gate lets through: plain bytes a hot loop may use.
    bool is_plain_ram(uint32_t address, size_t count) const
    {
        return is_conventional(address, count) ||
               (a20_ && address >= extended_base && address < extended_end && count <= extended_end - address);
    }
    // The bytes of [address, address + count) when is_plain_ram says so (the
    // same span plain_span gives), else null: one test for a hot path.
    uint8_t* plain_ram(uint32_t address, size_t count)
    {
        if (is_conventional(address, count))
            return bytes_.data() + address;
        if (a20_ && address >= extended_base && address < extended_end && count <= extended_end - address)
            return extended_.data() + (address - extended_base);
        return nullptr;
    }

private:
    enum class Kind : uint8_t { ram, rom, open_bus, routed };
    struct Route {
        uint32_t base = 0;
        uint32_t length = 0;
        MemoryRegion* region = nullptr;
    };
    // One entry per 2 KB page: what answers there.
    static constexpr uint32_t page_shift = 11;
    static constexpr uint32_t page_count = address_space_size >> page_shift;

    static Kind plain_kind(uint32_t address);
    Kind kind_at(uint32_t address) const { return page_kind_[address >> page_shift]; }
    const Route& route_at(uint32_t address) const;
    // Splits [address, address + count) into runs of one kind and calls fn(run address, run length, offset into the request).
    template <typename Fn>
    void for_each_run(uint32_t address, size_t count, Fn&& fn);

    // The part of [address, address + count) at or above 1 MB when the gate
    // is on (its length; 0 otherwise), so block operations split there.
    size_t extended_part(uint32_t address, size_t count) const;
    template <typename Extended, typename Below>
    size_t split_extended(uint32_t address, size_t count, Extended&& extended, Below&& below);

    ZeroedBuffer bytes_;
    ZeroedBuffer extended_;
    bool a20_ = false;
    Kind page_kind_[page_count];
    uint8_t page_route_[page_count];
    std::vector<Route> routes_;
};

}  // namespace pc
