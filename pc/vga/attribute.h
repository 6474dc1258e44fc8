// The VGA attribute controller: palette, pel panning and the index/data
// flip-flop of port 3C0h.
#pragma once

#include <cstdint>

#include "pc/io_bus.h"
#include "pc/vga/bits.h"
#include "pc/vga/register_file.h"

namespace pc {

class AttributeController : public RegisterFile<0x15> {
public:
    enum Index : uint8_t {
        palette_first = 0x00,
        palette_last = 0x0F,
        mode_control = 0x10,
        overscan = 0x11,
        colour_plane_enable = 0x12,
        pel_panning = 0x13,
        colour_select = 0x14,
    };

    using GraphicsMode = BitField<0, 1>;
    using Monochrome = BitField<1, 1>;
    using LineGraphics = BitField<2, 1>;
    using Blink = BitField<3, 1>;
    using EightBit = BitField<6, 1>;
    using P54Select = BitField<7, 1>;
    using PaletteSource = BitField<5, 1>;  // in the index: 1 = the display reads the palette

    AttributeController() { reset(); }
    void reset();
    void install(IoBus& io);

    // 3C0h write: index or data, by the flip-flop, which then toggles.
    void address_data_w(uint8_t value);
    // 3C0h read: the index with the palette address source bit.
    uint8_t address_r() const { return static_cast<uint8_t>(index_ | (palette_source_ ? 0x20 : 0x00)); }
    // 3C1h read: the register the index selects.
    uint8_t data_r() const { return reg(index_); }
    // Reading input status 1 puts the flip-flop in the index state.
    void reset_flip_flop() { expect_data_ = false; }
    bool expecting_data() const { return expect_data_; }

    bool palette_source() const { return palette_source_; }

    // The 8-bit DAC index for a 4-bit colour of a text or 16-colour mode:
    // colour plane enable, palette register, then colour select.
    uint8_t dac_index(uint8_t colour) const;

private:
    bool palette_source_ = false;
    bool expect_data_ = false;
};

}  // namespace pc
