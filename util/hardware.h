// Low-level hardware helpers shared by the library: single I/O port accesses,
// the wait for the end of a vertical retrace, keyboard polling through the
// BIOS, the timer's counter 0 read back, unsigned 16-bit minimum and maximum, and digit characters of a byte.
#pragma once

#include <cstdint>

namespace dosgfx {

// VGA input status register 1 on a colour adapter; bit 3 is set during the
// vertical sync pulse, bit 0 during any blanking interval.
inline constexpr uint16_t vga_input_status_color = 0x3DA;
inline constexpr uint8_t status_display_disabled = 0x01;
inline constexpr uint8_t status_vertical_retrace = 0x08;

// One 8-bit input or output operation on the port: no delay, no masking.
uint8_t port_in_byte(uint16_t port);
void port_out_byte(uint16_t port, uint8_t value);
// One 16-bit input or output operation on the port.
uint16_t port_in_word(uint16_t port);
void port_out_word(uint16_t port, uint16_t value);

// The adapter's input status 1 port: the CRTC base that the BIOS records at
// 0040:0063h, plus 6. 3DAh on a colour adapter, 3BAh in monochrome mode 07h
// (where 3DAh answers nothing and reads FFh); 3DAh when the recorded base is
// neither of the two a VGA has.
uint16_t input_status_port();

// Polls input status 1 while bit 3 is clear, then while it is set: returns
// just after a vertical retrace has ended. No time limit. The port is 3DAh on
// a colour screen and follows the BIOS's CRTC base otherwise, since a wait on
// the unanswered 3DAh of a monochrome screen would never end.
void wait_vertical_retrace();

// Writes the tens and units digits of `value` as characters to buffer[0] and
// buffer[1] (no terminator). The result holds the tens digit in its low byte
// and the hundreds digit in its high byte.
uint16_t byte_to_decimal(char* buffer, uint8_t value);

// Writes (value >> 4) + 30h and (value & 0Fh) + 30h to buffer[0] and
// buffer[1] (no terminator): the digits of a packed-BCD byte. Nibbles 10 to
// 15 give 3Ah to 3Fh. The result is the second character, 0 in the high byte.
uint16_t bcd_to_digits(char* buffer, uint8_t value);

// The BIOS keyboard service: 1 when a keystroke is waiting (it stays
// queued), else 0; never waits.
int key_ready();
// Waits for a keystroke and takes it: scan code in the high byte, character
// code in the low byte. No time-out.
uint16_t key_read();

// Timer counter 0 (the 8254's, one period a BIOS tick) latched with the
// read-back command, status and count together, and read: the status byte
// (bit 7 the OUT pin, bits 5-4 the access mode, bits 3-1 the counting mode)
// and the count as the access mode gives it (low byte only, high byte only,
// or low then high).
struct TimerReading {
    uint8_t status = 0;
    uint16_t count = 0;
};
TimerReading read_back_timer0();
inline constexpr uint8_t timer_status_out = 0x80;
inline constexpr uint8_t timer_status_mode = 0x0E;

// Compared as unsigned 16-bit values; on equal values both give a.
uint16_t unsigned_max(uint16_t a, uint16_t b);
uint16_t unsigned_min(uint16_t a, uint16_t b);

}  // namespace dosgfx
