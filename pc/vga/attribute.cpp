// The VGA attribute controller (3C0h index/data write, 3C1h data read).
//
// Port 3C0h has one flip-flop: the first write after the flip-flop was reset
// (by reading input status 1 at 3BAh/3DAh) selects the index, the next one is
// data, and so on alternately. The index byte carries bit 5, palette address
// source: while it is 0 the CPU owns the palette and the screen shows only the
// overscan colour; the BIOS sets it again after loading the palette.
//
// Register reference
//   00h-0Fh  palette: 6-bit DAC index of each of the 16 colours. Writes are
//            taken only while the palette address source bit is 0, as on the card.
//   10h  mode control: bit 0 graphics, 1 monochrome (underline), 2 line graphics
//        (9th dot of C0h-DFh), 3 blink, 5 pel panning compatibility, 6 8-bit
//        pixels (256 colours), 7 palette bits 5-4 from colour select
//   11h  overscan colour       12h  colour plane enable (bits 0-3)
//   13h  horizontal pel panning (bits 0-3): pixels in 16-colour modes, half pixels
//        in 256-colour modes; in 9-dot text 8 means 0 and 0..7 mean 1..8
//   14h  colour select: bits 0-1 replace palette bits 5-4 (with 10h bit 7), bits
//        2-3 give DAC index bits 7-6
// Five bits of index are decoded; indices 15h-1Fh read 00h and ignore writes.
//
// Reset: all 00h except colour plane enable 0Fh; flip-flop at index, palette
// address source 0 (display blank until the BIOS has programmed the palette).
#include "pc/vga/attribute.h"

#include "pc/io_bus.h"

namespace pc {

void AttributeController::reset()
{
    regs_.fill(0);
    regs_[colour_plane_enable] = 0x0F;
    index_ = 0;
    palette_source_ = false;
    expect_data_ = false;
}

void AttributeController::install(IoBus& io)
{
    ports_.emplace(io);
    ports_->install(0x3C0, [this](uint16_t) { return address_r(); }, [this](uint16_t, uint8_t v) { address_data_w(v); });
    ports_->install(0x3C1, [this](uint16_t) { return data_r(); }, nullptr);
    ports_->install_peek(0x3C0, [this](uint16_t) { return address_r(); });
    ports_->install_peek(0x3C1, [this](uint16_t) { return data_r(); });
}

void AttributeController::address_data_w(uint8_t value)
{
    if (!expect_data_) {
        expect_data_ = true;
        index_ = value & 0x1F;
        bool source = PaletteSource::test(value);
        if (source != palette_source_) {
            palette_source_ = source;
            if (changed)
                changed(index_);
        }
        return;
    }
    expect_data_ = false;
    const uint8_t index = index_;
    if (index <= palette_last) {
        if (palette_source_)
            return;
        value &= 0x3F;
    } else if (index == colour_plane_enable || index == pel_panning || index == colour_select) {
        value &= 0x0F;
    }
    store(index, value);
}

uint8_t AttributeController::dac_index(uint8_t colour) const
{
    colour = static_cast<uint8_t>(colour & regs_[colour_plane_enable] & 0x0F);
    uint8_t value = regs_[colour];
    uint8_t select = regs_[colour_select];
    if (P54Select::test(regs_[mode_control]))
        value = static_cast<uint8_t>((value & 0x0F) | ((select & 0x03) << 4));
    return static_cast<uint8_t>((value & 0x3F) | ((select & 0x0C) << 4));
}

}  // namespace pc
