// The VGA graphics controller: the CPU's path into the planes.
#pragma once

#include <cstdint>

#include "pc/io_bus.h"
#include "pc/vga/bits.h"
#include "pc/vga/register_file.h"

namespace pc {

class GraphicsController : public RegisterFile<9> {
public:
    enum Index : uint8_t {
        set_reset = 0x00,
        enable_set_reset = 0x01,
        colour_compare = 0x02,
        data_rotate = 0x03,
        read_map_select = 0x04,
        mode = 0x05,
        misc = 0x06,
        colour_dont_care = 0x07,
        bit_mask = 0x08,
    };

    using RotateCount = BitField<0, 3>;
    using Function = BitField<3, 2>;  // 0 replace, 1 AND, 2 OR, 3 XOR
    using WriteMode = BitField<0, 2>;
    using ReadMode = BitField<3, 1>;
    using Graphics = BitField<0, 1>;
    using MemoryMap = BitField<2, 2>;  // 0 A0000h 128K, 1 A0000h 64K, 2 B0000h 32K, 3 B8000h 32K

    GraphicsController() { reset(); }
    void reset();
    void install(IoBus& io);

    void index_w(uint8_t value) { index_ = value; }
    uint8_t index_r() const { return index_; }
    void data_w(uint8_t value);
    uint8_t data_r() const;
};

}  // namespace pc
