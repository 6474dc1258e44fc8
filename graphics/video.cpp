#include "graphics/video.h"

#include "host/cpu.h"
#include "host/host_api.h"
#include "host/real_mode.h"
#include "util/hardware.h"
#include "util/video_bios.h"

namespace dosgfx {

namespace {

// Fonts of the font information call.
constexpr uint16_t font_vector_43h = 0x0100;  // BH = 01h
constexpr uint16_t font_rom_8x16 = 0x0600;    // BH = 06h

constexpr uint8_t mode_mono_text = 0x07;
constexpr uint8_t mode_ega_16 = 0x10;
constexpr uint8_t mode_vga_16 = 0x12;
constexpr uint8_t mode_mcga_256 = 0x13;
constexpr uint8_t mode_color_text = 0x03;

// CRTC and attribute controller ports and registers used by SETORIGIN.
constexpr uint16_t crtc_index_port = 0x3D4;
constexpr uint8_t crtc_start_high = 0x0C;
constexpr uint8_t crtc_start_low = 0x0D;
constexpr uint16_t attribute_port = 0x3C0;
// Index 13h (horizontal pel panning) with bit 5 set: the attribute
// controller keeps taking palette addresses from the display, so the screen
// stays on while the register is written.
constexpr uint8_t attribute_pel_panning_enabled = 0x33;
constexpr uint16_t sequencer_data_port = 0x3C5;
constexpr uint8_t all_planes = 0x0F;

SegmentTable table;

struct FontCache {
    FarPtr installed;
    FarPtr rom;
};
FontCache fonts;

void wait_status(uint16_t port, uint8_t bit)
{
    while ((port_in_byte(port) & bit) == 0) {
    }
}

void release_if_made(FarPtr& p)
{
    if (p)
        real_pointer_release(p);
    p = null_far;
}

FarPtr bios_font(uint16_t which)
{
    RealRegs regs;
    regs.ax = bios::font_information;
    regs.bx = which;
    real_interrupt(bios::video, &regs, &regs);
    return real_pointer(regs.bp, regs.es, 0);
}

void return_previous_mode(uint16_t mode)
{
    host_return_int(set_video_mode(mode));
}

}  // namespace

SegmentTable& segment_table()
{
    return table;
}

void reset_video_state()
{
    table = {};
    fonts = {};
}

uint8_t set_video_mode(uint16_t mode)
{
    CpuRegs regs;
    regs.ax = bios::get_mode << 8;
    cpu_interrupt(bios::video, regs);
    const uint8_t previous = regs.al();
    if (mode != 0) {
        CpuRegs set;
        set.ax = static_cast<uint16_t>((bios::set_mode << 8) | (mode & 0xFF));
        cpu_interrupt(bios::video, set);
    }
    return previous;
}

FarPtr font_pointer(uint16_t installed)
{
    if (installed != 0) {
        release_if_made(fonts.installed);
        fonts.installed = bios_font(font_vector_43h);
        return fonts.installed;
    }
    if (!fonts.rom)
        fonts.rom = bios_font(font_rom_8x16);
    return fonts.rom;
}

void VINITVIDEO()
{
    const int mode = host_param_int(1);
    // A second call replaces the table; the pointers it replaces go back first
    // so that no descriptor is lost.
    release_if_made(table.text_buffer);
    release_if_made(table.graphics_window);
    release_if_made(table.data_area_0040);
    release_if_made(table.vector_table);
    release_if_made(table.data_area_0050);

    table.text_buffer = real_pointer(0, mode == mode_mono_text ? 0xB000 : 0xB800, 0x8000);
    table.graphics_window = real_pointer(0, 0xA000, 0);
    table.data_area_0040 = real_pointer(0, 0x0040, 0x100);
    table.vector_table = real_pointer(0, 0x0000, 0x100);
    table.data_area_0050 = real_pointer(0, 0x0050, 0x100);
}

void VIDEOMODE()
{
    return_previous_mode(static_cast<uint16_t>(host_param_int(1)));
}

void EGAMODE()
{
    return_previous_mode(mode_ega_16);
}

void VGAMODE()
{
    return_previous_mode(mode_vga_16);
}

void MCGAMODE()
{
    return_previous_mode(mode_mcga_256);
}

void TEXTMODE()
{
    return_previous_mode(mode_color_text);
}

void SETORIGIN()
{
    if (host_param_count() != 2)
        return;
    // The CRTC start address counts units of four pixels, 80 to a scan line
    // of a 320-pixel 256-colour screen; pel panning counts half pixels.
    const auto x = static_cast<uint16_t>(host_param_int(1));
    const auto y = static_cast<uint16_t>(host_param_int(2));
    const auto start = static_cast<uint16_t>(y * 80u + x / 4u);
    const auto pan = static_cast<uint8_t>((x & 3u) * 2u);
    // The status port follows the CRTC base the BIOS records; the CRTC index
    // port is always the colour one.
    const uint16_t status_port = input_status_port();

    // A call made while the retrace that the previous call waited for is still
    // on would write again before anything was shown and return at once, so a
    // tight loop of calls would move the origin many steps in one frame. Let
    // that retrace end first: then calls move the origin once per frame.
    while ((port_in_byte(status_port) & status_vertical_retrace) != 0) {
    }
    // The new start address is latched at the next vertical retrace; writing
    // it during blanking keeps the two halves from tearing a displayed line.
    wait_status(status_port, status_display_disabled);
    cpu_out16(crtc_index_port, static_cast<uint16_t>(((start & 0xFF) << 8) | crtc_start_low));
    cpu_out16(crtc_index_port, static_cast<uint16_t>((start & 0xFF00) | crtc_start_high));

    // Reading the status port puts the attribute flip-flop into the index
    // state; nothing may come between that read and the two writes.
    cpu_disable_interrupts();
    port_in_byte(status_port);
    port_out_byte(attribute_port, attribute_pel_panning_enabled);
    port_out_byte(attribute_port, pan);
    cpu_enable_interrupts();

    wait_status(status_port, status_vertical_retrace);
}

void GETPIXEL()
{
    CpuRegs regs;
    regs.ax = bios::read_pixel << 8;
    regs.bx = 0;  // display page 0
    regs.cx = static_cast<uint16_t>(host_param_int(2));  // column
    regs.dx = static_cast<uint16_t>(host_param_int(1));  // row
    cpu_interrupt(bios::video, regs);
    host_return_int(regs.al());
}

void ALLPLANES()
{
    // Reaches the map mask only when the sequencer index already selects
    // register 02h; the caller sees to that.
    port_out_byte(sequencer_data_port, all_planes);
}

}  // namespace dosgfx
