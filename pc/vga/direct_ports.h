// The card's registers reached without the bus (Vga::direct_out8 and its
// kin), inline so that a caller's constant port picks its unit at compile
// time: the video BIOS's mode set goes this way while the card's own
// handlers are on its ports.
//
// These must do what the handlers the units and the card install do, port
// by port (tests/pc/vga_mode_set_direct_tests.cpp compares a mode set each
// way: trace, registers, DAC, time).
#pragma once

#include <cstdint>

#include "pc/vga/attribute.h"
#include "pc/vga/crtc.h"
#include "pc/vga/dac.h"
#include "pc/vga/graphics_controller.h"
#include "pc/vga/sequencer.h"
#include "pc/vga/vga.h"

namespace pc {

// The ports the direct path serves.
[[gnu::always_inline]] inline bool Vga::is_direct_port(uint16_t port)
{
    switch (port) {
    case 0x3B4: case 0x3B5: case 0x3BA:
    case 0x3C0: case 0x3C2: case 0x3C4: case 0x3C5:
    case 0x3C6: case 0x3C7: case 0x3C8: case 0x3C9:
    case 0x3CE: case 0x3CF:
    case 0x3D4: case 0x3D5: case 0x3DA: return true;
    default: return false;
    }
}

[[gnu::always_inline]] inline void Vga::direct_out8(uint16_t port, uint8_t value)
{
    switch (port) {
    case 0x3B4:
    case 0x3D4:
        if (crtc_->answers(port))
            crtc_->index_w(value);
        break;
    case 0x3B5:
    case 0x3D5:
        if (crtc_->answers(port))
            crtc_->data_w(value);
        break;
    case 0x3BA:
    case 0x3DA:
        if (crtc_->answers(port))
            feature_control_ = value;
        break;
    case 0x3C0: attribute_->address_data_w(value); break;
    case 0x3C2: write_misc_output(value); break;
    case 0x3C4: sequencer_->index_w(value); break;
    case 0x3C5: sequencer_->data_w(value); break;
    case 0x3C6: dac_->pel_mask_w(value); break;
    case 0x3C7: dac_->read_index_w(value); break;
    case 0x3C8: dac_->write_index_w(value); break;
    case 0x3C9: dac_->data_w(value); break;
    case 0x3CE: graphics_->index_w(value); break;
    case 0x3CF: graphics_->data_w(value); break;
    default: break;
    }
}

[[gnu::always_inline]] inline uint8_t Vga::direct_in8(uint16_t port)
{
    switch (port) {
    case 0x3B4:
    case 0x3D4: return crtc_->answers(port) ? crtc_->index_r() : uint8_t{0xFF};
    case 0x3B5:
    case 0x3D5: return crtc_->answers(port) ? crtc_->data_r() : uint8_t{0xFF};
    case 0x3BA:
    case 0x3DA: return crtc_->answers(port) ? read_input_status1() : uint8_t{0xFF};
    case 0x3C0: return attribute_->address_r();
    case 0x3C2: return 0x10;
    case 0x3C4: return sequencer_->index_r();
    case 0x3C5: return sequencer_->data_r();
    case 0x3C6: return dac_->pel_mask_r();
    case 0x3C7: return dac_->state_r();
    case 0x3C8: return dac_->write_index_r();
    case 0x3C9: return dac_->data_r();
    case 0x3CE: return graphics_->index_r();
    case 0x3CF: return graphics_->data_r();
    default: return 0xFF;
    }
}

inline void Vga::direct_dac_data_block(const uint8_t* values, size_t count)
{
    dac_->data_w_block(values, count);
}

}  // namespace pc
