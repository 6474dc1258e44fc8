// The VGA sequencer: clocking, plane write enables and memory addressing.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <functional>

#include "pc/io_bus.h"
#include "pc/vga/bits.h"

namespace pc {

class Sequencer {
public:
    enum Index : uint8_t { reset_reg = 0x00, clocking_mode = 0x01, map_mask = 0x02, char_map_select = 0x03, memory_mode = 0x04 };
    static constexpr unsigned register_count = 5;

    // Clocking mode bits.
    using EightDotChars = BitField<0, 1>;  // 1: 8-dot character clock, 0: 9-dot
    using DotClockHalf = BitField<3, 1>;   // halves the dot clock (40-column and 320-pixel modes)
    using ScreenOff = BitField<5, 1>;
    // Memory mode bits.
    using Sequential = BitField<2, 1>;  // 1: odd/even addressing off
    using ChainFour = BitField<3, 1>;

    Sequencer() { reset(); }
    void reset();
    void install(IoBus& io);

    void index_w(uint8_t value) { index_ = value; }
    uint8_t index_r() const { return index_; }
    void data_w(uint8_t value);
    uint8_t data_r() const;

    uint8_t reg(uint8_t index) const { return index < register_count ? regs_[index] : uint8_t{0}; }

    // Called after a register changes: memory routing and display timing follow.
    std::function<void(uint8_t index)> changed;

private:
    std::optional<PortSet> ports_;  // taken off the bus with the unit
    std::array<uint8_t, register_count> regs_{};
    uint8_t index_ = 0;
};

}  // namespace pc
