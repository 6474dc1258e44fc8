// Video memory and the CPU window, routed by the memory-addressing registers.
//
// Register reference (what routes the window)
//   GC 06h bits 2-3   memory map: 0 A0000h-BFFFFh, 1 A0000h-AFFFFh,
//                     2 B0000h-B7FFFh, 3 B8000h-BFFFFh; outside it reads give
//                     FFh and writes vanish
//   SEQ 04h bit 3     chain-4: address bits 0-1 pick the plane (mode 13h)
//   SEQ 04h bit 2     clear: odd/even, address bit 0 picks plane 0 or 1 (text)
//   CRTC 30h bit 0    packed pixels (SVGA adapter): window = 64 KB bank CRTC 31h
//                     of linear video memory
//   SEQ 02h           map mask: planes a write may change (planar, chain-4,
//                     odd/even)
//   GC 00h-08h        the planar write modes 0-3, the ALU, bit mask and the
//                     two read modes
//
// Chain-4 keeps the pixel at window address a in plane a & 3 at plane offset
// a >> 2, so the planes read as one linear picture, as the CRTC shows it. The
// odd/even route keeps character and attribute of a cell at the same plane
// offset (a & ~1) in planes 0 and 1, with the font in plane 2. Every VRAM
// offset is masked to the memory the route reaches.
#include "pc/vga/vga_memory.h"

#include <algorithm>
#include <cstring>

#include "pc/vga/crtc.h"
#include "pc/vga/graphics_controller.h"
#include "pc/vga/sequencer.h"

namespace pc {

void VgaMemory::Handler::read_block(VgaMemory& m, uint32_t address, uint8_t* dst, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        dst[i] = read(m, address + static_cast<uint32_t>(i));
}

void VgaMemory::Handler::write_block(VgaMemory& m, uint32_t address, const uint8_t* src, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        write(m, address + static_cast<uint32_t>(i), src[i]);
}

void VgaMemory::Handler::fill(VgaMemory& m, uint32_t address, uint8_t value, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        write(m, address + static_cast<uint32_t>(i), value);
}

struct VgaMemory::OddEvenHandler final : Handler {
    static uint32_t index(uint32_t address)
    {
        return (((address & ~1u) & (plane_size - 1)) << 2) | (address & 1u);
    }
    uint8_t read(VgaMemory& m, uint32_t address) override { return m.vram_[index(address)]; }
    void write(VgaMemory& m, uint32_t address, uint8_t value) override
    {
        if (m.map_mask_ & (1u << (address & 1u)))
            m.vram_[index(address)] = value;
    }
    // As write, byte by byte, without a call for each: the text screen's
    // blocks (a mode set clears 32 KB) come this way.
    void write_block(VgaMemory& m, uint32_t address, const uint8_t* src, size_t count) override
    {
        const uint8_t mask = m.map_mask_;
        uint8_t* vram = m.vram_.data();
        if ((mask & 3u) == 3u && (address & 1u) == 0) {
            // Both planes written: each pair of bytes lands side by side.
            size_t i = 0;
            for (; i + 1 < count; i += 2) {
                const uint32_t at = index(address + static_cast<uint32_t>(i));
                vram[at] = src[i];
                vram[at + 1] = src[i + 1];
            }
            if (i < count)
                vram[index(address + static_cast<uint32_t>(i))] = src[i];
            return;
        }
        for (size_t i = 0; i < count; ++i) {
            const uint32_t a = address + static_cast<uint32_t>(i);
            if (mask & (1u << (a & 1u)))
                vram[index(a)] = src[i];
        }
    }
};

struct VgaMemory::Chain4Handler final : Handler {
    static uint32_t index(uint32_t address) { return address & (planar_span - 1); }
    uint8_t read(VgaMemory& m, uint32_t address) override { return m.vram_[index(address)]; }
    void write(VgaMemory& m, uint32_t address, uint8_t value) override
    {
        if (m.map_mask_ & (1u << (address & 3u)))
            m.vram_[index(address)] = value;
    }
    // The window is at most 128 KB, inside the 256 KB chain-4 reaches, so a
    // block never wraps.
    void read_block(VgaMemory& m, uint32_t address, uint8_t* dst, size_t count) override
    {
        std::memcpy(dst, m.vram_.data() + index(address), count);
    }
    void write_block(VgaMemory& m, uint32_t address, const uint8_t* src, size_t count) override
    {
        if (m.map_mask_ == 0x0F)
            std::memcpy(m.vram_.data() + index(address), src, count);
        else
            Handler::write_block(m, address, src, count);
    }
    void fill(VgaMemory& m, uint32_t address, uint8_t value, size_t count) override
    {
        if (m.map_mask_ == 0x0F)
            std::memset(m.vram_.data() + index(address), value, count);
        else
            Handler::fill(m, address, value, count);
    }
};

struct VgaMemory::PlanarHandler final : Handler {
    uint8_t read(VgaMemory& m, uint32_t address) override { return m.planar_read(address); }
    void write(VgaMemory& m, uint32_t address, uint8_t value) override { m.planar_write(address, value); }
};

struct VgaMemory::BankedHandler final : Handler {
    uint8_t read(VgaMemory& m, uint32_t address) override { return m.vram_[(m.bank_base_ + address) & m.mask_]; }
    void write(VgaMemory& m, uint32_t address, uint8_t value) override
    {
        m.vram_[(m.bank_base_ + address) & m.mask_] = value;
    }
    // A block may run past the end of video memory; it wraps, as the address
    // lines do.
    template <typename Fn>
    static void runs(VgaMemory& m, uint32_t address, size_t count, Fn&& fn)
    {
        size_t done = 0;
        while (done < count) {
            uint32_t at = (m.bank_base_ + address + static_cast<uint32_t>(done)) & m.mask_;
            size_t run = std::min<size_t>(count - done, m.vram_.size() - at);
            fn(at, run, done);
            done += run;
        }
    }
    void read_block(VgaMemory& m, uint32_t address, uint8_t* dst, size_t count) override
    {
        runs(m, address, count, [&](uint32_t at, size_t run, size_t done) { std::memcpy(dst + done, m.vram_.data() + at, run); });
    }
    void write_block(VgaMemory& m, uint32_t address, const uint8_t* src, size_t count) override
    {
        runs(m, address, count, [&](uint32_t at, size_t run, size_t done) { std::memcpy(m.vram_.data() + at, src + done, run); });
    }
    void fill(VgaMemory& m, uint32_t address, uint8_t value, size_t count) override
    {
        runs(m, address, count, [&](uint32_t at, size_t run, size_t) { std::memset(m.vram_.data() + at, value, run); });
    }
};

namespace {
VgaMemory::Route route_of(bool packed, uint8_t memory_mode)
{
    if (packed)
        return VgaMemory::Route::banked;
    if (memory_mode & 0x08)
        return VgaMemory::Route::chain4;
    if (!(memory_mode & 0x04))
        return VgaMemory::Route::odd_even;
    return VgaMemory::Route::planar;
}
}  // namespace

VgaMemory::VgaMemory(uint32_t size, const Sequencer& sequencer, const GraphicsController& graphics, const Crtc& crtc,
                     bool extensions)
    : vram_(size), mask_(size - 1), sequencer_(sequencer), graphics_(graphics), crtc_(crtc), extensions_(extensions)
{
    reroute();
}

void VgaMemory::reroute()
{
    static OddEvenHandler odd_even;
    static Chain4Handler chain4;
    static PlanarHandler planar;
    static BankedHandler banked;

    bool packed = extensions_ && Crtc::PackedPixels::test(crtc_.reg(Crtc::ext_mode));
    route_ = route_of(packed, sequencer_.reg(Sequencer::memory_mode));
    switch (route_) {
    case Route::odd_even: handler_ = &odd_even; break;
    case Route::chain4: handler_ = &chain4; break;
    case Route::planar: handler_ = &planar; break;
    case Route::banked: handler_ = &banked; break;
    }
    static constexpr uint32_t starts[4] = {0x00000, 0x00000, 0x10000, 0x18000};
    static constexpr uint32_t sizes[4] = {0x20000, 0x10000, 0x8000, 0x8000};
    unsigned map = GraphicsController::MemoryMap::get(graphics_.reg(GraphicsController::misc));
    window_start_ = starts[map];
    window_size_ = sizes[map];
    bank_base_ = packed ? (static_cast<uint32_t>(crtc_.reg(Crtc::ext_bank)) << 16) & mask_ : 0;
    map_mask_ = sequencer_.reg(Sequencer::map_mask) & 0x0F;
}

template <typename Inside, typename Outside>
void VgaMemory::clip(uint32_t offset, size_t count, Inside&& inside, Outside&& outside)
{
    uint64_t begin = offset;
    uint64_t end = begin + count;
    uint64_t lo = std::max<uint64_t>(begin, window_start_);
    uint64_t hi = std::min<uint64_t>(end, uint64_t{window_start_} + window_size_);
    if (lo >= hi) {
        outside(0, count);
        return;
    }
    if (lo > begin)
        outside(0, static_cast<size_t>(lo - begin));
    inside(static_cast<uint32_t>(lo - window_start_), static_cast<size_t>(lo - begin), static_cast<size_t>(hi - lo));
    if (end > hi)
        outside(static_cast<size_t>(hi - begin), static_cast<size_t>(end - hi));
}

uint8_t VgaMemory::read8(uint32_t offset)
{
    if (offset - window_start_ >= window_size_)
        return 0xFF;
    return handler_->read(*this, offset - window_start_);
}

void VgaMemory::write8(uint32_t offset, uint8_t value)
{
    ++writes_;
    if (offset - window_start_ >= window_size_)
        return;
    handler_->write(*this, offset - window_start_, value);
}

void VgaMemory::read_block(uint32_t offset, uint8_t* dst, size_t count)
{
    clip(
        offset, count, [&](uint32_t address, size_t at, size_t run) { handler_->read_block(*this, address, dst + at, run); },
        [&](size_t at, size_t run) { std::memset(dst + at, 0xFF, run); });
}

void VgaMemory::write_block(uint32_t offset, const uint8_t* src, size_t count)
{
    ++writes_;
    clip(
        offset, count, [&](uint32_t address, size_t at, size_t run) { handler_->write_block(*this, address, src + at, run); },
        [](size_t, size_t) {});
}

void VgaMemory::fill(uint32_t offset, uint8_t value, size_t count)
{
    ++writes_;
    clip(
        offset, count, [&](uint32_t address, size_t, size_t run) { handler_->fill(*this, address, value, run); },
        [](size_t, size_t) {});
}

uint8_t VgaMemory::planar_read(uint32_t offset)
{
    uint32_t base = (offset & (plane_size - 1)) << 2;
    for (unsigned p = 0; p < 4; ++p)
        latches_[p] = vram_[base | p];
    uint8_t mode = graphics_.reg(GraphicsController::mode);
    if (!GraphicsController::ReadMode::test(mode))
        return latches_[graphics_.reg(GraphicsController::read_map_select) & 3];
    // Read mode 1: a bit is set where every plane that counts matches the
    // colour compare register.
    uint8_t compare = graphics_.reg(GraphicsController::colour_compare);
    uint8_t care = graphics_.reg(GraphicsController::colour_dont_care);
    uint8_t result = 0xFF;
    for (unsigned p = 0; p < 4; ++p) {
        if (!(care & (1u << p)))
            continue;
        uint8_t want = (compare & (1u << p)) ? 0xFF : 0x00;
        result &= static_cast<uint8_t>(~(latches_[p] ^ want));
    }
    return result;
}

void VgaMemory::planar_write(uint32_t offset, uint8_t value)
{
    const auto reg = [this](uint8_t index) { return graphics_.reg(index); };
    uint8_t mode = GraphicsController::WriteMode::get(reg(GraphicsController::mode));
    uint8_t rotate_reg = reg(GraphicsController::data_rotate);
    unsigned rotate = GraphicsController::RotateCount::get(rotate_reg);
    uint8_t function = GraphicsController::Function::get(rotate_reg);
    uint8_t set_reset = reg(GraphicsController::set_reset);
    uint8_t enable = reg(GraphicsController::enable_set_reset);
    uint8_t mask = reg(GraphicsController::bit_mask);
    auto rotated = static_cast<uint8_t>(((value >> rotate) | (value << (8 - rotate))) & 0xFF);

    uint8_t data[4];
    for (unsigned p = 0; p < 4; ++p) {
        switch (mode) {
        case 0: data[p] = (enable & (1u << p)) ? ((set_reset & (1u << p)) ? 0xFF : 0x00) : rotated; break;
        case 1: data[p] = latches_[p]; break;
        case 2: data[p] = (value & (1u << p)) ? 0xFF : 0x00; break;
        default: data[p] = (set_reset & (1u << p)) ? 0xFF : 0x00; break;
        }
    }
    uint8_t bit_mask = mode == 3 ? static_cast<uint8_t>(rotated & mask) : mask;
    uint32_t base = (offset & (plane_size - 1)) << 2;
    for (unsigned p = 0; p < 4; ++p) {
        if (!(map_mask_ & (1u << p)))
            continue;
        uint8_t out = data[p];
        if (mode != 1) {
            switch (function) {
            case 1: out &= latches_[p]; break;
            case 2: out |= latches_[p]; break;
            case 3: out ^= latches_[p]; break;
            default: break;
            }
            out = static_cast<uint8_t>((out & bit_mask) | (latches_[p] & ~bit_mask));
        }
        vram_[base | p] = out;
    }
}

}  // namespace pc
