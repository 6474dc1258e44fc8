// The video BIOS (interrupt 10h), its VESA extension (AH = 4Fh) and the DAC
// ports as the library calls them, and the DAC's 6-bit colour components.
#pragma once

#include <cstdint>

namespace dosgfx::bios {

inline constexpr uint8_t video = 0x10;  // the interrupt

// Functions in AH.
inline constexpr uint8_t set_mode = 0x00;    // AL mode; bit 7 keeps display memory
inline constexpr uint8_t read_pixel = 0x0D;  // BH page, CX column, DX row; AL <- colour
inline constexpr uint8_t get_mode = 0x0F;    // AL <- mode, AH <- columns, BH <- page

// Functions in AX.
inline constexpr uint16_t set_dac_block = 0x1012;     // BX first register, CX count, ES:DX RGB table
inline constexpr uint16_t read_dac_block = 0x1017;    // the same, into the table
inline constexpr uint16_t font_information = 0x1130;  // BH which font; ES:BP <- its address
inline constexpr uint16_t vbe_controller_info = 0x4F00;  // ES:DI 256-byte block
inline constexpr uint16_t vbe_mode_info = 0x4F01;        // CX mode, ES:DI 256-byte block
inline constexpr uint16_t vbe_set_mode = 0x4F02;         // BX mode
inline constexpr uint16_t vbe_current_mode = 0x4F03;     // BX <- mode
inline constexpr uint16_t vbe_window_control = 0x4F05;   // BH 00h set, BL window, DX position
inline constexpr uint16_t vbe_line_length = 0x4F06;      // BL 01h: BX <- bytes a scan line
inline constexpr uint16_t vbe_display_start = 0x4F07;    // BX 0000h set, CX column, DX line
inline constexpr uint16_t vbe_keep_memory = 0x8000;      // bit 15 of a VBE mode number
// VBE status in AX: AL = 4Fh (function supported), AH = 00h (success).
inline constexpr uint16_t vbe_ok = 0x004F;

// The DAC: index ports, the data port with its three-byte cycle.
inline constexpr uint16_t dac_pel_mask = 0x3C6;
inline constexpr uint16_t dac_read_index = 0x3C7;
inline constexpr uint16_t dac_write_index = 0x3C8;
inline constexpr uint16_t dac_data = 0x3C9;

// An 8-bit colour component as the DAC's 6 bits hold it.
constexpr uint8_t dac_component(uint8_t eight_bit)
{
    return static_cast<uint8_t>(eight_bit >> 2);
}

}  // namespace dosgfx::bios
