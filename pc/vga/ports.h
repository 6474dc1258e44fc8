// The VGA's I/O ports, by name.
#pragma once

#include <cstdint>

namespace pc::vga_port {

inline constexpr uint16_t attribute = 0x3C0;  // address and data, by the flip-flop
inline constexpr uint16_t attribute_read = 0x3C1;
inline constexpr uint16_t misc_output_write = 0x3C2;
inline constexpr uint16_t sequencer_index = 0x3C4;
inline constexpr uint16_t sequencer_data = 0x3C5;
inline constexpr uint16_t dac_pel_mask = 0x3C6;
inline constexpr uint16_t dac_read_index = 0x3C7;
inline constexpr uint16_t dac_write_index = 0x3C8;
inline constexpr uint16_t dac_data = 0x3C9;
inline constexpr uint16_t graphics_index = 0x3CE;
inline constexpr uint16_t graphics_data = 0x3CF;
inline constexpr uint16_t crtc_mono = 0x3B4;   // CRTC index with misc output bit 0 clear
inline constexpr uint16_t crtc_colour = 0x3D4;  // ... and set; data at index + 1
inline constexpr uint16_t input_status1_offset = 6;  // from the CRTC index port

}  // namespace pc::vga_port
