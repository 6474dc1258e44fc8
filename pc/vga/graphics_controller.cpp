// The VGA graphics controller (3CEh index, 3CFh data).
//
// Register reference
//   00h  set/reset: bits 0-3, one per plane, the value written in write modes 0 and 3
//   01h  enable set/reset: bits 0-3, planes taking set/reset instead of CPU data (mode 0)
//   02h  colour compare: bits 0-3, the colour read mode 1 looks for
//   03h  data rotate: bits 0-2 rotate count, bits 3-4 function (replace/AND/OR/XOR with the latches)
//   04h  read map select: bits 0-1, the plane read mode 0 returns
//   05h  graphics mode: bits 0-1 write mode, bit 3 read mode, bit 4 odd/even, bits 5-6 shift mode
//   06h  miscellaneous: bit 0 graphics, bit 1 chain odd/even, bits 2-3 memory map
//   07h  colour don't care: bits 0-3, planes that take part in the comparison
//   08h  bit mask: bits that come from the ALU; the others from the latches
// Four bits of index are decoded; indices 09h-0Fh read 00h and ignore writes.
//
// Reset: 05h=10h (odd/even), 06h=0Eh (text window at B8000h), 07h=0Fh, 08h=FFh,
// the others 00h: the text-mode set-up the card needs before its BIOS runs.
#include "pc/vga/graphics_controller.h"

#include "pc/io_bus.h"

namespace pc {

void GraphicsController::reset()
{
    regs_ = {0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x0E, 0x0F, 0xFF};
    index_ = 0;
}

void GraphicsController::install(IoBus& io)
{
    ports_.emplace(io);
    ports_->install(0x3CE, [this](uint16_t) { return index_r(); }, [this](uint16_t, uint8_t v) { index_w(v); });
    ports_->install(0x3CF, [this](uint16_t) { return data_r(); }, [this](uint16_t, uint8_t v) { data_w(v); });
    ports_->install_peek(0x3CE, [this](uint16_t) { return index_r(); });
    ports_->install_peek(0x3CF, [this](uint16_t) { return data_r(); });
}

void GraphicsController::data_w(uint8_t value)
{
    store(static_cast<uint8_t>(index_ & 0x0F), value);
}

uint8_t GraphicsController::data_r() const
{
    return reg(index_ & 0x0F);
}

}  // namespace pc
