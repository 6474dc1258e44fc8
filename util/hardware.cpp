#include "util/hardware.h"

#include "host/cpu.h"
#include "host/far_ptr.h"
#include "host/real_mode.h"

namespace dosgfx {

uint8_t port_in_byte(uint16_t port)
{
    return cpu_in8(port);
}

void port_out_byte(uint16_t port, uint8_t value)
{
    cpu_out8(port, value);
}

uint16_t port_in_word(uint16_t port)
{
    return cpu_in16(port);
}

void port_out_word(uint16_t port, uint16_t value)
{
    cpu_out16(port, value);
}

uint16_t input_status_port()
{
    constexpr uint16_t bda_segment = 0x0040;
    constexpr uint16_t bda_crtc_base = 0x0063;
    constexpr uint16_t crtc_mono = 0x3B4;
    constexpr uint16_t crtc_color = 0x3D4;
    constexpr uint16_t input_status_offset = 6;

    const FarPtr word = real_pointer(bda_crtc_base, bda_segment, 2);
    if (!word)
        return vga_input_status_color;
    const uint16_t base = far_read16(word, 0);
    real_pointer_release(word);
    if (base != crtc_mono && base != crtc_color)
        return vga_input_status_color;
    return static_cast<uint16_t>(base + input_status_offset);
}

void wait_vertical_retrace()
{
    const uint16_t status = input_status_port();
    // Wait for a retrace to be under way (the current one, if the beam is in
    // one now), then for it to end.
    while ((port_in_byte(status) & status_vertical_retrace) == 0) {
    }
    while ((port_in_byte(status) & status_vertical_retrace) != 0) {
    }
}

uint16_t byte_to_decimal(char* buffer, uint8_t value)
{
    const auto tens = static_cast<char>('0' + (value / 10) % 10);
    const auto units = static_cast<char>('0' + value % 10);
    const auto hundreds = static_cast<uint8_t>('0' + value / 100);
    buffer[0] = tens;
    buffer[1] = units;
    return static_cast<uint16_t>((hundreds << 8) | static_cast<uint8_t>(tens));
}

uint16_t bcd_to_digits(char* buffer, uint8_t value)
{
    const auto high = static_cast<char>('0' + (value >> 4));
    const auto low = static_cast<char>('0' + (value & 0x0F));
    buffer[0] = high;
    buffer[1] = low;
    return static_cast<uint8_t>(low);
}

namespace {

// Interrupt 16h: 00h waits for a keystroke and takes it, 01h looks at the
// next one (zero flag set when there is none).
constexpr int keyboard_bios = 0x16;
constexpr uint16_t fn_key_read = 0x0000;
constexpr uint16_t fn_key_peek = 0x0100;
constexpr uint16_t flag_zero = 0x0040;

// Timer ports and the read-back command for counter 0: latch its status
// and its count (bits 5 and 4 clear), counter 0 selected (bit 1).
constexpr uint16_t timer_counter0 = 0x40;
constexpr uint16_t timer_command = 0x43;
constexpr uint8_t read_back_counter0 = 0xC2;
constexpr uint8_t status_access_mask = 0x30;
constexpr uint8_t access_low_only = 0x10;
constexpr uint8_t access_high_only = 0x20;

}  // namespace

TimerReading read_back_timer0()
{
    port_out_byte(timer_command, read_back_counter0);
    TimerReading r;
    r.status = port_in_byte(timer_counter0);
    switch (r.status & status_access_mask) {
    case access_low_only: r.count = port_in_byte(timer_counter0); break;
    case access_high_only: r.count = static_cast<uint16_t>(port_in_byte(timer_counter0) << 8); break;
    default: {
        const uint8_t low = port_in_byte(timer_counter0);
        r.count = static_cast<uint16_t>(low | port_in_byte(timer_counter0) << 8);
        break;
    }
    }
    return r;
}

int key_ready()
{
    RealRegs regs;
    regs.ax = fn_key_peek;
    const uint16_t flags = real_interrupt(keyboard_bios, &regs, &regs);
    return (flags & flag_zero) == 0 ? 1 : 0;
}

uint16_t key_read()
{
    RealRegs regs;
    regs.ax = fn_key_read;
    real_interrupt(keyboard_bios, &regs, &regs);
    return regs.ax;
}

uint16_t unsigned_max(uint16_t a, uint16_t b)
{
    return b > a ? b : a;
}

uint16_t unsigned_min(uint16_t a, uint16_t b)
{
    return b < a ? b : a;
}

}  // namespace dosgfx
