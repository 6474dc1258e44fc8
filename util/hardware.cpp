#include "util/hardware.h"

#include "host/cpu.h"

namespace dosgfx {

uint8_t port_in_byte(uint16_t port)
{
    return cpu_in8(port);
}

void port_out_byte(uint16_t port, uint8_t value)
{
    cpu_out8(port, value);
}

void wait_vertical_retrace()
{
    // Wait for a retrace to be under way (the current one, if the beam is in
    // one now), then for it to end.
    while ((port_in_byte(vga_input_status_color) & status_vertical_retrace) == 0) {
    }
    while ((port_in_byte(vga_input_status_color) & status_vertical_retrace) != 0) {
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

}  // namespace dosgfx
