// The VGA sequencer: clocking, plane write enables and memory addressing.
#pragma once

#include <cstdint>

#include "pc/io_bus.h"
#include "pc/vga/bits.h"
#include "pc/vga/register_file.h"

namespace pc {

class Sequencer : public RegisterFile<5> {
public:
    enum Index : uint8_t {
        reset_reg = 0x00,
        clocking_mode = 0x01,
        map_mask = 0x02,
        char_map_select = 0x03,
        memory_mode = 0x04
    };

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
};

}  // namespace pc
