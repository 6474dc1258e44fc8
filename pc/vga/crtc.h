// The VGA CRT controller: display timing, start address, cursor, line pitch,
// and this card's extended registers.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <functional>

#include "pc/io_bus.h"
#include "pc/vga/bits.h"

namespace pc {

class Crtc {
public:
    enum Index : uint8_t {
        horizontal_total = 0x00,
        horizontal_display_end = 0x01,
        horizontal_blank_start = 0x02,
        horizontal_blank_end = 0x03,
        horizontal_retrace_start = 0x04,
        horizontal_retrace_end = 0x05,
        vertical_total = 0x06,
        overflow = 0x07,
        preset_row_scan = 0x08,
        max_scan_line = 0x09,
        cursor_start = 0x0A,
        cursor_end = 0x0B,
        start_address_high = 0x0C,
        start_address_low = 0x0D,
        cursor_location_high = 0x0E,
        cursor_location_low = 0x0F,
        vertical_retrace_start = 0x10,
        vertical_retrace_end = 0x11,
        vertical_display_end = 0x12,
        offset = 0x13,
        underline_location = 0x14,
        vertical_blank_start = 0x15,
        vertical_blank_end = 0x16,
        mode_control = 0x17,
        line_compare = 0x18,
        // Extended registers of this card (present on the SVGA adapter only).
        ext_mode = 0x30,        // bit 0: packed 8-bit pixels in linear video memory
        ext_bank = 0x31,        // bits 0-4: 64 KB bank seen in the window at A0000h
        ext_start_high = 0x33,  // bits 0-2: start address bits 16-18
        ext_clock = 0x34,       // bits 0-2: dot clock when misc output selects the extended clock
        ext_vertical_overflow = 0x35,  // bit 10 of vertical total (0), display end (1), blank start (2), retrace start (4)
    };
    static constexpr unsigned standard_count = 0x19;
    static constexpr unsigned register_space = 0x40;

    using PackedPixels = BitField<0, 1>;
    using CursorOff = BitField<5, 1>;
    using DoubleScan = BitField<7, 1>;
    using ScanLines = BitField<0, 5>;
    using WriteProtect = BitField<7, 1>;  // in 11h: locks 00h-07h (but 07h bit 4)

    explicit Crtc(bool extensions) : extensions_(extensions) { reset(); }
    void reset();
    // Installs on both 3B4h/3B5h and 3D4h/3D5h; only the pair at base() answers.
    void install(IoBus& io);

    // 3B4h (monochrome) or 3D4h (colour), from bit 0 of the misc output register.
    void set_base(uint16_t base) { base_ = base; }
    uint16_t base() const { return base_; }
    bool answers(uint16_t port) const { return (port & 0xFFF0) == (base_ & 0xFFF0); }

    void index_w(uint8_t value) { index_ = value & (register_space - 1); }
    uint8_t index_r() const { return index_; }
    void data_w(uint8_t value);
    uint8_t data_r() const { return reg(index_); }

    uint8_t reg(uint8_t index) const;
    bool is_implemented(uint8_t index) const;

    // The 19-bit start address (0Ch, 0Dh and the extended high bits).
    uint32_t start_address() const;
    uint16_t cursor_location() const
    {
        return static_cast<uint16_t>((regs_[cursor_location_high] << 8) | regs_[cursor_location_low]);
    }

    std::function<void(uint8_t index)> changed;

    // The owner of the unit's ports on the bus (0 before install).
    uint32_t port_owner() const { return ports_ ? ports_->owner() : 0; }

private:
    std::optional<PortSet> ports_;  // taken off the bus with the unit
    std::array<uint8_t, register_space> regs_{};
    uint8_t index_ = 0;
    uint16_t base_ = 0x3D4;
    bool extensions_;
};

}  // namespace pc
