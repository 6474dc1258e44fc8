// The VGA CRT controller (3D4h/3D5h on a colour set-up, 3B4h/3B5h on a
// monochrome one: bit 0 of the misc output register decides which pair
// answers; the other pair reads FFh). A word write to the index port sets
// index and data at once, which the bus carries out as two byte writes.
//
// Register reference (values in characters or scan lines)
//   00h  horizontal total - 5            01h  horizontal display end - 1
//   02h  horizontal blank start          03h  horizontal blank end (bits 0-4)
//   04h  horizontal retrace start        05h  horizontal retrace end (bits 0-4)
//   06h  vertical total - 2, bits 0-7    07h  overflow: bit 0 VT8, 1 VDE8, 2 VRS8,
//                                            3 VBS8, 4 LC8, 5 VT9, 6 VDE9, 7 VRS9
//   08h  preset row scan                 09h  max scan line: bits 0-4 lines per
//                                            row - 1, bit 5 VBS9, 6 LC9, 7 double scan
//   0Ah  cursor start (bit 5 off)        0Bh  cursor end
//   0Ch  start address high              0Dh  start address low
//   0Eh  cursor location high            0Fh  cursor location low
//   10h  vertical retrace start, 0-7     11h  vertical retrace end (bits 0-3), bit 7
//                                            write-protects 00h-07h
//   12h  vertical display end - 1, 0-7   13h  offset: words (or dwords) per line / 2
//   14h  underline location (bit 6 dword mode)   15h/16h vertical blank start/end
//   17h  mode control (bit 6 byte mode)  18h  line compare
// Extended registers of this card, on the SVGA adapter only (on the plain VGA
// they read FFh and ignore writes):
//   30h  bit 0: packed 8-bit pixels, linear in the 2 MB of video memory
//   31h  bits 0-4: the 64 KB bank the window at A0000h shows
//   33h  bits 0-2: start address bits 16-18
//   34h  bits 0-2: extended dot clock 40 / 65 / 36 / 45 / 108 MHz (misc output
//        clock 3; 5-7 read as 108 MHz too)
//   35h  vertical overflow: bit 10 of the vertical total (bit 0), display end
//        (bit 1), blank start (bit 2) and retrace start (bit 4), for modes of
//        more than 1024 lines
// Other indices read 00h and ignore writes.
//
// Reset: all 00h, CRTC at 3D4h. The BIOS programs every timing register.
#include "pc/vga/crtc.h"

#include "pc/io_bus.h"

namespace pc {

void Crtc::reset()
{
    regs_.fill(0);
    index_ = 0;
    base_ = 0x3D4;
}

void Crtc::install(IoBus& io)
{
    ports_.emplace(io);
    for (uint16_t base : {uint16_t{0x3B4}, uint16_t{0x3D4}}) {
        auto index_port = base;
        auto data_port = static_cast<uint16_t>(base + 1);
        ports_->install(
            index_port, [this](uint16_t port) { return answers(port) ? index_r() : uint8_t{0xFF}; },
            [this](uint16_t port, uint8_t v) {
                if (answers(port))
                    index_w(v);
            });
        ports_->install(
            data_port, [this](uint16_t port) { return answers(port) ? data_r() : uint8_t{0xFF}; },
            [this](uint16_t port, uint8_t v) {
                if (answers(port))
                    data_w(v);
            });
        ports_->install_peek(index_port, [this](uint16_t port) { return answers(port) ? index_r() : uint8_t{0xFF}; });
        ports_->install_peek(data_port, [this](uint16_t port) { return answers(port) ? data_r() : uint8_t{0xFF}; });
    }
}

bool Crtc::is_implemented(uint8_t index) const
{
    if (index < standard_count)
        return true;
    if (!extensions_)
        return false;
    return index == ext_mode || index == ext_bank || index == ext_start_high || index == ext_clock ||
           index == ext_vertical_overflow;
}

uint8_t Crtc::reg(uint8_t index) const
{
    if (index >= register_space)
        return 0;
    if (index >= 0x30 && !extensions_)
        return 0xFF;
    return regs_[index];
}

void Crtc::data_w(uint8_t value)
{
    uint8_t index = index_;
    if (!is_implemented(index))
        return;
    if (index <= overflow && WriteProtect::test(regs_[vertical_retrace_end])) {
        // The lock leaves the line compare bit of the overflow register writable.
        if (index != overflow)
            return;
        value = static_cast<uint8_t>((regs_[overflow] & ~0x10) | (value & 0x10));
    }
    switch (index) {
    case ext_mode: value &= 0x01; break;
    case ext_bank: value &= 0x1F; break;
    case ext_start_high: value &= 0x07; break;
    case ext_clock: value &= 0x07; break;
    case ext_vertical_overflow: value &= 0x17; break;
    default: break;
    }
    if (regs_[index] == value)
        return;
    regs_[index] = value;
    if (changed)
        changed(index);
}

uint32_t Crtc::start_address() const
{
    uint32_t address = static_cast<uint32_t>((regs_[start_address_high] << 8) | regs_[start_address_low]);
    if (extensions_)
        address |= static_cast<uint32_t>(regs_[ext_start_high] & 0x07) << 16;
    return address;
}

}  // namespace pc
