// The VGA sequencer (3C4h index, 3C5h data).
//
// Register reference (index: name, bits used here)
//   00h  reset: bits 0-1 clear stop the sequencer; the display timing starts a
//        fresh frame when it runs again
//   01h  clocking mode: bit 0 8-dot characters, bit 3 dot clock / 2, bit 5 screen off
//   02h  map mask: bits 0-3 enable writes to planes 0-3
//   03h  character map select: map A bits 5,3,2; map B bits 4,1,0
//   04h  memory mode: bit 2 sequential (odd/even off), bit 3 chain-4
// The index port keeps the 3 bits the card decodes. An index past 04h reads 00h
// and ignores writes.
//
// Reset (power-on, before the BIOS sets a mode): 00h=03h, 01h=00h, 02h=0Fh,
// 03h=00h, 04h=02h — a running sequencer with all planes enabled.
#include "pc/vga/sequencer.h"

#include "pc/io_bus.h"

namespace pc {

void Sequencer::reset()
{
    regs_ = {0x03, 0x00, 0x0F, 0x00, 0x02};
    index_ = 0;
}

void Sequencer::install(IoBus& io)
{
    ports_.emplace(io);
    ports_->install(0x3C4, [this](uint16_t) { return index_r(); }, [this](uint16_t, uint8_t v) { index_w(v); });
    ports_->install(0x3C5, [this](uint16_t) { return data_r(); }, [this](uint16_t, uint8_t v) { data_w(v); });
    ports_->install_peek(0x3C4, [this](uint16_t) { return index_r(); });
    ports_->install_peek(0x3C5, [this](uint16_t) { return data_r(); });
}

void Sequencer::data_w(uint8_t value)
{
    const auto index = static_cast<uint8_t>(index_ & 0x07);
    if (index == map_mask)
        value &= 0x0F;
    store(index, value);
}

uint8_t Sequencer::data_r() const
{
    return reg(index_ & 0x07);
}

}  // namespace pc
