// The VESA BIOS extension, version 2.0 (interrupt 10h, AH = 4Fh), on the SVGA
// adapter, and version 1.2 on the same card with its older ROM (svga12).
// Every function returns AL = 4Fh (supported) and AH = status: 00h success,
// 01h failed. A function this BIOS does not have leaves every register as it
// was.
//
//   4F00h  controller information into ES:DI: 256 bytes, or 512 when the
//          buffer starts with "VBE2" (the OEM strings are then copied into the
//          buffer's OEM data area and pointed at there). Version 1.2 always
//          gives the 256-byte block of its version (0102h), whatever the
//          buffer holds, and leaves the 2.0 fields (14h on) zero
//   4F01h  mode information for CX into ES:DI (256 bytes)
//   4F02h  set mode BX: bit 15 keeps video memory; bit 14 (linear frame
//          buffer) fails, since this card shows its memory only through the
//          window; numbers below 100h are VGA modes
//   4F03h  current mode in BX: the VBE number, or the VGA mode number
//   4F05h  window control: BH 00h set / 01h get, BL window (A only), DX bank
//          in 64 KB units
//   4F06h  logical scan line length (extended modes): BL 00h set CX pixels,
//          02h set CX bytes, 01h get, 03h get the maximum; BX bytes, CX
//          pixels, DX scan lines that fit in video memory. Lengths are kept
//          in steps of 8 bytes, the unit of the CRTC offset register
//   4F07h  display start: BL 00h/80h set (80h at the next vertical retrace),
//          01h get; CX first pixel, DX first line; 256-colour modes only
//   4F08h  DAC width: not supported (AL = 00h), the DAC has 6 bits
//   4F09h  palette data: BL 00h/80h set, 01h get; CX entries from DX, ES:DI
//          a table of blue, green, red, pad (6 bits each; a get leaves the
//          pad bytes alone). Version 2.0 only: 4F08h and 4F09h are not in 1.2
#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "pc/bios/video_state.h"
#include "pc/vga/crtc.h"
#include "pc/vga/vga_memory.h"
#include "pc/vga/video_rom.h"

namespace pc {

namespace {

// VBE status codes (AX on return).
constexpr uint16_t vbe_ok = 0x004F;
constexpr uint16_t vbe_failed = 0x014F;

constexpr uint16_t vbe_version = 0x0200;
constexpr uint16_t vbe12_version = 0x0102;
constexpr uint16_t oem_software_revision = 0x0100;
constexpr uint32_t window_granularity = 0x10000;

void put16(uint8_t* p, uint16_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

void put_far(uint8_t* p, uint16_t segment, uint16_t offset)
{
    put16(p, offset);
    put16(p + 2, segment);
}

void controller_info(VideoBios::State& s, Regs& r)
{
    uint8_t signature[4];
    s.read_far(r.es, r.di, signature, 4);
    const bool version_12 = s.vga.adapter() == Adapter::svga12;
    bool vbe2 = !version_12 && std::memcmp(signature, "VBE2", 4) == 0;

    std::array<uint8_t, 512> block{};
    std::memcpy(block.data(), "VESA", 4);
    put16(&block[0x04], version_12 ? vbe12_version : vbe_version);
    put_far(&block[0x06], video_rom::segment, video_rom::vbe_oem_string);
    // 0Ah capabilities: 0, a fixed 6-bit DAC, VGA compatible.
    put_far(&block[0x0E], video_rom::segment, video_rom::vbe_mode_list);
    put16(&block[0x12], static_cast<uint16_t>(s.vga.vram().size() / window_granularity));
    size_t size = 256;
    if (vbe2) {
        size = 512;
        put16(&block[0x14], oem_software_revision);
        // The strings go into the OEM data area at 100h.
        uint16_t at = 0x100;
        auto place = [&](const char* text, size_t pointer_field) {
            size_t length = std::strlen(text) + 1;
            std::memcpy(&block[at], text, length);
            put_far(&block[pointer_field], r.es, static_cast<uint16_t>(r.di + at));
            at = static_cast<uint16_t>(at + length);
        };
        place(vbe_oem_string, 0x06);
        place(vbe_vendor_name, 0x16);
        place(vbe_product_name, 0x1A);
        place(vbe_product_revision, 0x1E);
    }
    s.write_far(r.es, r.di, block.data(), size);
    r.ax = vbe_ok;
}

void mode_info(VideoBios::State& s, Regs& r)
{
    const VideoModeParams* m = find_vbe_mode(r.cx & 0x01FF);
    if (m == nullptr) {
        r.ax = vbe_failed;
        return;
    }
    std::array<uint8_t, 256> block{};
    // Supported, extended information, colour, graphics; no BIOS output, no
    // linear frame buffer.
    put16(&block[0x00], 0x001B);
    block[0x02] = 0x07;  // window A: exists, readable, writable
    block[0x03] = 0x00;  // no window B
    put16(&block[0x04], 64);  // granularity, KB
    put16(&block[0x06], 64);  // size, KB
    put16(&block[0x08], 0xA000);
    put16(&block[0x0A], 0x0000);
    // 0Ch: no direct bank switching entry point; use 4F05h.
    put16(&block[0x10], m->pitch);
    put16(&block[0x12], m->width);
    put16(&block[0x14], m->height);
    block[0x16] = 8;
    block[0x17] = m->char_height;
    block[0x18] = 1;  // planes
    block[0x19] = 8;  // bits per pixel
    block[0x1A] = 1;  // banks
    block[0x1B] = 4;  // memory model: packed pixel
    block[0x1C] = 0;  // bank size
    uint32_t page = static_cast<uint32_t>(m->pitch) * m->height;
    block[0x1D] = static_cast<uint8_t>(s.vga.vram().size() / page - 1);  // image pages beyond the first
    block[0x1E] = 1;
    s.write_far(r.es, r.di, block.data(), block.size());
    r.ax = vbe_ok;
}

void vbe_set_mode(VideoBios::State& s, Regs& r)
{
    bool keep = (r.bx & 0x8000) != 0;
    if (r.bx & 0x4000) {
        r.ax = vbe_failed;
        return;
    }
    uint16_t number = r.bx & 0x3FFF;
    if (number < 0x100) {
        // A VGA mode, set as AH=00h sets it; the adapter's own numbers of the
        // extended modes are not VBE numbers.
        const VideoModeParams* m = find_bios_mode(static_cast<uint8_t>(number), true);
        bool ok = m != nullptr && m->vbe_number == 0 && s.set_bios_mode(static_cast<uint8_t>(number), keep);
        r.ax = ok ? vbe_ok : vbe_failed;
        return;
    }
    const VideoModeParams* m = find_vbe_mode(number);
    if (m == nullptr) {
        r.ax = vbe_failed;
        return;
    }
    s.set_mode(*m, keep);
    r.ax = vbe_ok;
}

void current_mode(VideoBios::State& s, Regs& r)
{
    uint8_t bios_number = s.bda8(bda::video_mode);
    const VideoModeParams* m = find_bios_mode(bios_number, true);
    r.bx = (m != nullptr && m->vbe_number != 0) ? m->vbe_number : bios_number;
    r.ax = vbe_ok;
}

void window_control(VideoBios::State& s, Regs& r)
{
    if (r.bl() != 0x00) {
        r.ax = vbe_failed;  // window B does not exist
        return;
    }
    switch (r.bh()) {
    case 0x00:
        if (static_cast<uint32_t>(r.dx) * window_granularity >= s.vga.vram().size()) {
            r.ax = vbe_failed;
            return;
        }
        s.crtc_w(Crtc::ext_bank, static_cast<uint8_t>(r.dx));
        r.ax = vbe_ok;
        return;
    case 0x01:
        r.dx = s.crtc_r(Crtc::ext_bank);
        r.ax = vbe_ok;
        return;
    default: r.ax = vbe_failed; return;
    }
}

void report_line_length(VideoBios::State& s, Regs& r, uint32_t bytes)
{
    r.bx = static_cast<uint16_t>(bytes);
    r.cx = static_cast<uint16_t>(bytes);  // one byte a pixel
    r.dx = static_cast<uint16_t>(std::min<uint32_t>(s.vga.vram().size() / bytes, 0xFFFF));
    r.ax = vbe_ok;
}

void line_length(VideoBios::State& s, Regs& r)
{
    // The offset register counts 8-byte steps in the packed modes.
    constexpr uint32_t step = 8;
    constexpr uint32_t longest = 255 * step;
    const VideoModeParams* m = s.mode;
    if (m == nullptr || m->kind != ModeKind::packed256) {
        r.ax = vbe_failed;
        return;
    }
    switch (r.bl()) {
    case 0x00:
    case 0x02: {
        uint32_t bytes = (static_cast<uint32_t>(r.cx) + step - 1) / step * step;
        if (r.cx < m->width || bytes > longest) {
            r.ax = vbe_failed;
            return;
        }
        s.logical_pitch = bytes;
        s.crtc_w(Crtc::offset, static_cast<uint8_t>(bytes / step));
        report_line_length(s, r, bytes);
        return;
    }
    case 0x01: report_line_length(s, r, s.pitch()); return;
    case 0x03:
        report_line_length(s, r, longest);
        return;
    default: r.ax = vbe_failed; return;
    }
}

void display_start(VideoBios::State& s, Regs& r)
{
    const VideoModeParams* m = s.mode;
    if (m == nullptr || (m->kind != ModeKind::vga256 && m->kind != ModeKind::packed256)) {
        r.ax = vbe_failed;
        return;
    }
    uint32_t pitch = s.pitch();
    // Mode 13h shows the 256 KB the VGA planes hold; the extended modes all of
    // video memory.
    uint32_t reach = m->kind == ModeKind::vga256 ? 0x40000 : s.vga.vram().size();
    switch (r.bl()) {
    case 0x00:
    case 0x80: {
        uint32_t start = static_cast<uint32_t>(r.dx) * pitch + r.cx;
        if (r.cx >= pitch || start >= reach) {
            r.ax = vbe_failed;
            return;
        }
        if (r.bl() == 0x80) {
            // Wait for the vertical retrace to begin, as the caller asked;
            // a frame lasts well under 1/20 s, so give up after that.
            uint16_t status = static_cast<uint16_t>(s.crtc_port() + vga_port::input_status1_offset);
            uint64_t give_up = s.clock.now() + pit_input_hz / 20;
            while ((s.io.in8(status) & 0x08) && s.clock.now() < give_up) {}
            while (!(s.io.in8(status) & 0x08) && s.clock.now() < give_up) {}
        }
        uint32_t address = start >> 2;
        s.crtc_w(Crtc::start_address_high, static_cast<uint8_t>(address >> 8));
        s.crtc_w(Crtc::start_address_low, static_cast<uint8_t>(address));
        s.crtc_w(Crtc::ext_start_high, static_cast<uint8_t>(address >> 16));
        s.io.in8(static_cast<uint16_t>(s.crtc_port() + vga_port::input_status1_offset));
        s.io.out8(vga_port::attribute, 0x33);  // pel panning, display enabled
        s.io.out8(vga_port::attribute, static_cast<uint8_t>((start & 3) * 2));
        r.ax = vbe_ok;
        return;
    }
    case 0x01: {
        uint32_t address = static_cast<uint32_t>(s.crtc_r(Crtc::ext_start_high) & 0x07) << 16;
        address |= static_cast<uint32_t>(s.crtc_r(Crtc::start_address_high)) << 8;
        address |= s.crtc_r(Crtc::start_address_low);
        uint32_t pan = s.attr_r(0x13) & 0x07;
        uint32_t start = address * 4 + pan / 2;
        r.set_bh(0);
        r.cx = static_cast<uint16_t>(start % pitch);
        r.dx = static_cast<uint16_t>(start / pitch);
        r.ax = vbe_ok;
        return;
    }
    default: r.ax = vbe_failed; return;
    }
}

void palette_data(VideoBios::State& s, Regs& r)
{
    if (r.bl() != 0x00 && r.bl() != 0x01 && r.bl() != 0x80) {
        r.ax = vbe_failed;
        return;
    }
    if (static_cast<uint32_t>(r.dx) + r.cx > 256) {
        r.ax = vbe_failed;
        return;
    }
    std::vector<uint8_t> table(static_cast<size_t>(r.cx) * 4);
    s.read_far(r.es, r.di, table.data(), table.size());
    if (r.bl() == 0x01) {
        s.io.out8(vga_port::dac_read_index, static_cast<uint8_t>(r.dx));
        for (size_t i = 0; i < table.size(); i += 4) {
            uint8_t red = s.io.in8(vga_port::dac_data);
            uint8_t green = s.io.in8(vga_port::dac_data);
            uint8_t blue = s.io.in8(vga_port::dac_data);
            table[i] = blue;
            table[i + 1] = green;
            table[i + 2] = red;
        }
        s.write_far(r.es, r.di, table.data(), table.size());
    } else {
        s.io.out8(vga_port::dac_write_index, static_cast<uint8_t>(r.dx));
        for (size_t i = 0; i < table.size(); i += 4) {
            s.io.out8(vga_port::dac_data, table[i + 2]);
            s.io.out8(vga_port::dac_data, table[i + 1]);
            s.io.out8(vga_port::dac_data, table[i]);
        }
    }
    r.ax = vbe_ok;
}

}  // namespace

void VideoBios::State::vbe_service(Regs& r)
{
    switch (r.al()) {
    case 0x00: controller_info(*this, r); break;
    case 0x01: mode_info(*this, r); break;
    case 0x02: vbe_set_mode(*this, r); break;
    case 0x03: current_mode(*this, r); break;
    case 0x05: window_control(*this, r); break;
    case 0x06: line_length(*this, r); break;
    case 0x07: display_start(*this, r); break;
    case 0x08:
    case 0x09:
        if (vga.adapter() == Adapter::svga12)
            break;  // functions of version 2.0
        if (r.al() == 0x08)
            r.set_al(0x00);  // DAC width cannot be changed
        else
            palette_data(*this, r);
        break;
    default: break;
    }
}

}  // namespace pc
