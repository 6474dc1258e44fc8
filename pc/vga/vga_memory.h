// The card's 2 MB of video memory and the CPU window onto it at A0000h-BFFFFh.
//
// Storage is one array in which byte `offset` of plane p lives at
// offset * 4 + p. The four planes of the planar modes are then interleaved,
// and the linear views of chain-4 (mode 13h) and of the packed extended modes
// are the array itself, so block copies into those windows are one memcpy.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "pc/memory.h"
#include "pc/zeroed_buffer.h"

namespace pc {

class Sequencer;
class GraphicsController;
class Crtc;

class VgaMemory final : public MemoryRegion {
public:
    static constexpr uint32_t plane_size = 0x10000;          // bytes per plane in planar modes
    static constexpr uint32_t planar_span = plane_size * 4;  // the part planar modes reach

    VgaMemory(uint32_t size, const Sequencer& sequencer, const GraphicsController& graphics, const Crtc& crtc,
              bool extensions);

    // The window, relative to A0000h.
    uint8_t read8(uint32_t offset) override;
    void write8(uint32_t offset, uint8_t value) override;
    void read_block(uint32_t offset, uint8_t* dst, size_t count) override;
    void write_block(uint32_t offset, const uint8_t* src, size_t count) override;
    void fill(uint32_t offset, uint8_t value, size_t count) override;

    // Picks the window route from the sequencer memory mode, the graphics
    // controller's memory map and the extended mode register. Called whenever
    // one of them changes.
    void reroute();

    // Direct access for the display, the BIOS's own tables and tests.
    uint32_t size() const { return static_cast<uint32_t>(vram_.size()); }
    uint8_t linear(uint32_t address) const { return vram_[address & mask_]; }
    void set_linear(uint32_t address, uint8_t value)
    {
        ++writes_;
        vram_[address & mask_] = value;
    }
    uint8_t plane_byte(unsigned plane, uint32_t offset) const
    {
        return vram_[((offset & (plane_size - 1)) << 2) | (plane & 3)];
    }
    void set_plane_byte(unsigned plane, uint32_t offset, uint8_t value)
    {
        ++writes_;
        vram_[((offset & (plane_size - 1)) << 2) | (plane & 3)] = value;
    }
    const uint8_t* data() const { return vram_.data(); }
    // Nothing to do when nothing was written since it was last clear (a PC
    // sets a mode or two as it boots, each clearing all 2 MB).
    void clear()
    {
        if (writes_ == clear_at_writes_)
            return;
        ++writes_;
        std::fill(vram_.begin(), vram_.end(), uint8_t{0});
        clear_at_writes_ = writes_;
    }
    // How many writes reached video memory so far, by any way: a display
    // that saw the same count last time has nothing new to show from here.
    uint64_t writes() const { return writes_; }
    uint8_t latch(unsigned plane) const { return latches_[plane & 3]; }

    enum class Route : uint8_t { odd_even, chain4, planar, banked };
    Route route() const { return route_; }
    // Window start and size inside A0000h-BFFFFh.
    uint32_t window_start() const { return window_start_; }
    uint32_t window_size() const { return window_size_; }

private:
    // One handler per way of reaching the planes; reroute() swaps them.
    struct Handler {
        virtual ~Handler() = default;
        virtual uint8_t read(VgaMemory& m, uint32_t address) = 0;
        virtual void write(VgaMemory& m, uint32_t address, uint8_t value) = 0;
        // Block forms over window addresses [address, address + count), all inside the window.
        virtual void read_block(VgaMemory& m, uint32_t address, uint8_t* dst, size_t count);
        virtual void write_block(VgaMemory& m, uint32_t address, const uint8_t* src, size_t count);
        virtual void fill(VgaMemory& m, uint32_t address, uint8_t value, size_t count);
    };
    struct OddEvenHandler;
    struct Chain4Handler;
    struct PlanarHandler;
    struct BankedHandler;

    uint8_t planar_read(uint32_t offset);
    void planar_write(uint32_t offset, uint8_t value);

    // Splits a window request into the part inside the window (passed to fn)
    // and the parts outside it.
    template <typename Inside, typename Outside>
    void clip(uint32_t offset, size_t count, Inside&& inside, Outside&& outside);

    ZeroedBuffer vram_;
    uint32_t mask_;
    const Sequencer& sequencer_;
    const GraphicsController& graphics_;
    const Crtc& crtc_;
    bool extensions_;
    std::array<uint8_t, 4> latches_{};
    Route route_ = Route::odd_even;
    Handler* handler_ = nullptr;
    uint32_t window_start_ = 0x18000;
    uint32_t window_size_ = 0x8000;
    uint32_t bank_base_ = 0;
    uint8_t map_mask_ = 0x0F;
    uint64_t writes_ = 0;
    uint64_t clear_at_writes_ = 0;  // the count when it was all zeros
};

}  // namespace pc
