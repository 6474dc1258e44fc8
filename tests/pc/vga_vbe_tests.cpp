// The VESA BIOS extension.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "pc/vga/video_rom.h"
#include "vga_fixture.h"

namespace {

using pc_test::VgaParts;

constexpr uint16_t buffer_segment = 0x3000;
constexpr uint32_t buffer = buffer_segment << 4;
constexpr uint8_t poison = 0xCC;

pc::Regs vbe(VgaParts& pc, uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0)
{
    pc::Regs r;
    r.ax = ax;
    r.bx = bx;
    r.cx = cx;
    r.dx = dx;
    r.es = buffer_segment;
    r.di = 0;
    return pc.int10(r);
}

void poison_buffer(VgaParts& pc, size_t size = 1024)
{
    pc.memory.fill(buffer, poison, size);
}

std::string string_at(VgaParts& pc, uint32_t address)
{
    std::string s;
    for (uint8_t c; (c = pc.memory.read8(address)) != 0 && s.size() < 256; ++address)
        s.push_back(static_cast<char>(c));
    return s;
}

uint32_t far_at(VgaParts& pc, uint32_t address)
{
    return pc::linear(pc.memory.read16(address + 2), pc.memory.read16(address));
}

size_t bytes_written(VgaParts& pc, size_t size = 1024)
{
    size_t last = 0;
    for (size_t i = 0; i < size; ++i)
        if (pc.memory.read8(buffer + static_cast<uint32_t>(i)) != poison)
            last = i + 1;
    return last;
}

TEST(Vbe, ControllerInformationWithoutSignatureIs256Bytes)
{
    VgaParts pc;
    poison_buffer(pc);
    pc::Regs out = vbe(pc, 0x4F00);
    EXPECT_EQ(out.ax, 0x004F);
    EXPECT_EQ(bytes_written(pc), 256u);
    EXPECT_EQ(string_at(pc, buffer).substr(0, 4), "VESA");
    EXPECT_EQ(pc.memory.read16(buffer + 4), 0x0200);
    uint32_t oem = far_at(pc, buffer + 6);
    EXPECT_EQ(oem >> 16, 0xCu) << "the OEM string is in the video ROM";
    EXPECT_EQ(string_at(pc, oem), "dosgfx virtual SVGA");
    EXPECT_EQ(pc.memory.read32(buffer + 0x0A), 0u) << "capabilities: fixed 6-bit DAC";
    EXPECT_EQ(pc.memory.read16(buffer + 0x12), 32) << "2 MB in 64 KB units";
    uint32_t list = far_at(pc, buffer + 0x0E);
    EXPECT_EQ(list, pc::video_rom::linear(pc::video_rom::vbe_mode_list));
    std::vector<uint16_t> modes;
    for (uint32_t a = list; modes.size() < 64; a += 2) {
        uint16_t m = pc.memory.read16(a);
        if (m == 0xFFFF)
            break;
        modes.push_back(m);
    }
    EXPECT_EQ(modes, (std::vector<uint16_t>{0x100, 0x101, 0x103, 0x105, 0x107}));
    for (uint32_t i = 0x14; i < 0x100; ++i)
        ASSERT_EQ(pc.memory.read8(buffer + i), 0) << i;
}

TEST(Vbe, Vbe2SignatureGets512BytesWithTheStringsInTheBuffer)
{
    VgaParts pc;
    poison_buffer(pc);
    pc.memory.write_block(buffer, "VBE2", 4);
    EXPECT_EQ(vbe(pc, 0x4F00).ax, 0x004F);
    EXPECT_EQ(bytes_written(pc), 512u);
    EXPECT_EQ(string_at(pc, buffer).substr(0, 4), "VESA");
    EXPECT_EQ(far_at(pc, buffer + 6), buffer + 0x100);
    EXPECT_EQ(string_at(pc, far_at(pc, buffer + 6)), "dosgfx virtual SVGA");
    for (uint32_t field : {0x16u, 0x1Au, 0x1Eu}) {
        uint32_t at = far_at(pc, buffer + field);
        EXPECT_GE(at, buffer + 0x100);
        EXPECT_LT(at, buffer + 0x200);
        EXPECT_FALSE(string_at(pc, at).empty());
    }
    EXPECT_EQ(far_at(pc, buffer + 0x0E), pc::video_rom::linear(pc::video_rom::vbe_mode_list));
}

TEST(Vbe, Version12RomGives256BytesOfItsVersionAndHasNoVersion2Functions)
{
    VgaParts pc(pc::Adapter::svga12);
    for (bool vbe2_request : {false, true}) {
        SCOPED_TRACE(vbe2_request);
        poison_buffer(pc);
        if (vbe2_request)
            pc.memory.write_block(buffer, "VBE2", 4);
        EXPECT_EQ(vbe(pc, 0x4F00).ax, 0x004F);
        EXPECT_EQ(bytes_written(pc), 256u) << "never more than 256 bytes";
        EXPECT_EQ(string_at(pc, buffer).substr(0, 4), "VESA");
        EXPECT_EQ(pc.memory.read16(buffer + 4), 0x0102);
        EXPECT_EQ(far_at(pc, buffer + 6) >> 16, 0xCu) << "the OEM string stays in the ROM";
        for (uint32_t field : {0x14u, 0x16u, 0x1Au, 0x1Eu})
            EXPECT_EQ(pc.memory.read32(buffer + field) & (field == 0x14 ? 0xFFFFu : 0xFFFFFFFFu), 0u) << field;
    }
    // The modes work as on the 2.0 ROM.
    EXPECT_EQ(vbe(pc, 0x4F02, 0x101).ax, 0x004F);
    EXPECT_EQ(vbe(pc, 0x4F03).bx, 0x101);
    EXPECT_EQ(vbe(pc, 0x4F05, 0x0000, 0, 2).ax, 0x004F);
    EXPECT_EQ(vbe(pc, 0x4F07, 0x0000, 0, 10).ax, 0x004F);
    // 4F08h and 4F09h came with 2.0: every register comes back as it was.
    for (uint16_t function : {uint16_t{0x4F08}, uint16_t{0x4F09}}) {
        pc::Regs out = vbe(pc, function, 0x0001, 0x0010, 0x0020);
        EXPECT_EQ(out.ax, function);
        EXPECT_EQ(out.bx, 0x0001);
        EXPECT_EQ(out.cx, 0x0010);
        EXPECT_EQ(out.dx, 0x0020);
    }
}

TEST(Vbe, PlainVgaHasNoExtension)
{
    VgaParts pc(pc::Adapter::vga);
    poison_buffer(pc);
    for (uint16_t ax : {uint16_t{0x4F00}, uint16_t{0x4F01}, uint16_t{0x4F02}, uint16_t{0x4F03}, uint16_t{0x4F05},
                        uint16_t{0x4F07}, uint16_t{0x4F08}}) {
        pc::Regs out = vbe(pc, ax, 0x0101, 0x0101, 0x0001);
        EXPECT_EQ(out.ax, ax);
        EXPECT_EQ(out.bx, 0x0101);
        EXPECT_EQ(out.cx, 0x0101);
        EXPECT_EQ(out.dx, 0x0001);
    }
    EXPECT_EQ(bytes_written(pc), 0u);
    EXPECT_EQ(pc.int10(0x0F00).ax, 0x5003);
}

TEST(Vbe, ModeInformation)
{
    struct Case {
        uint16_t mode, width, height;
        uint8_t pages;
    };
    VgaParts pc;
    for (Case c : {Case{0x100, 640, 400, 7}, Case{0x101, 640, 480, 5}, Case{0x103, 800, 600, 3},
                   Case{0x105, 1024, 768, 1}}) {
        poison_buffer(pc);
        ASSERT_EQ(vbe(pc, 0x4F01, 0, c.mode).ax, 0x004F);
        EXPECT_EQ(bytes_written(pc), 256u);
        EXPECT_EQ(pc.memory.read16(buffer + 0x00) & 0x1B, 0x1B);
        EXPECT_EQ(pc.memory.read8(buffer + 0x02), 0x07);
        EXPECT_EQ(pc.memory.read8(buffer + 0x03), 0x00);
        EXPECT_EQ(pc.memory.read16(buffer + 0x04), 64);
        EXPECT_EQ(pc.memory.read16(buffer + 0x06), 64);
        EXPECT_EQ(pc.memory.read16(buffer + 0x08), 0xA000);
        EXPECT_EQ(pc.memory.read16(buffer + 0x10), c.width);
        EXPECT_EQ(pc.memory.read16(buffer + 0x12), c.width);
        EXPECT_EQ(pc.memory.read16(buffer + 0x14), c.height);
        EXPECT_EQ(pc.memory.read8(buffer + 0x19), 8);
        EXPECT_EQ(pc.memory.read8(buffer + 0x1B), 4);
        EXPECT_EQ(pc.memory.read8(buffer + 0x1D), c.pages);
    }
    for (uint16_t bad : {uint16_t{0x01FF}, uint16_t{0x0013}, uint16_t{0x0102}}) {
        poison_buffer(pc);
        EXPECT_EQ(vbe(pc, 0x4F01, 0, bad).ax, 0x014F);
        EXPECT_EQ(bytes_written(pc), 0u);
    }
}

TEST(Vbe, SetModeAndCurrentMode)
{
    VgaParts pc;
    pc::Regs now = vbe(pc, 0x4F03);
    EXPECT_EQ(now.ax, 0x004F);
    EXPECT_EQ(now.bx, 0x0003);
    EXPECT_EQ(vbe(pc, 0x4F02, 0x0101).ax, 0x004F);
    EXPECT_EQ(vbe(pc, 0x4F03).bx, 0x0101);
    pc::Regs get = pc.int10(0x0F00);
    EXPECT_EQ(get.ax, 0x505B) << "the adapter's own number for 101h, 80 columns";
    EXPECT_EQ(pc.bda8(0x49), 0x5B);
    EXPECT_EQ(pc.bda8(0x84), 0x1D);
    EXPECT_EQ(pc.bda16(0x63), 0x3D4);

    // Bit 15 keeps memory and is not reported back.
    pc.vga.vram().set_linear(0x12345, 0x77);
    EXPECT_EQ(vbe(pc, 0x4F02, 0x8101).ax, 0x004F);
    EXPECT_EQ(vbe(pc, 0x4F03).bx, 0x0101);
    EXPECT_EQ(pc.int10(0x0F00).al(), 0xDB);
    EXPECT_EQ(pc.bda8(0x87), 0xE0);
    EXPECT_EQ(pc.vga.vram().linear(0x12345), 0x77);
    EXPECT_EQ(vbe(pc, 0x4F02, 0x0101).ax, 0x004F);
    EXPECT_EQ(pc.vga.vram().linear(0x12345), 0x00);
    EXPECT_EQ(pc.bda8(0x87), 0x60);

    // Unknown modes fail and leave the mode.
    for (uint16_t bad : {uint16_t{0x01FF}, uint16_t{0x0155}, uint16_t{0x017F}, uint16_t{0x0120}, uint16_t{0x0102},
                         uint16_t{0x4101}, uint16_t{0x0014}}) {
        EXPECT_EQ(vbe(pc, 0x4F02, bad).ax, 0x014F) << std::hex << bad;
        EXPECT_EQ(vbe(pc, 0x4F03).bx, 0x0101);
    }
    // A VGA mode through the extension.
    EXPECT_EQ(vbe(pc, 0x4F02, 0x0013).ax, 0x004F);
    EXPECT_EQ(vbe(pc, 0x4F03).bx, 0x0013);
    EXPECT_EQ(pc.int10(0x0F00).ax, 0x2813);
    EXPECT_EQ(vbe(pc, 0x4F02, 0x0003).ax, 0x004F);
    EXPECT_EQ(pc.int10(0x0F00).ax, 0x5003);
    // 00h and 02h are recorded as asked for, as AH=00h records them.
    EXPECT_EQ(vbe(pc, 0x4F02, 0x0002).ax, 0x004F);
    EXPECT_EQ(pc.int10(0x0F00).ax, 0x5002);
    EXPECT_EQ(vbe(pc, 0x4F03).bx, 0x0002);
    EXPECT_EQ(vbe(pc, 0x4F02, 0x0000).ax, 0x004F);
    EXPECT_EQ(pc.int10(0x0F00).ax, 0x2800);
}

TEST(Vbe, WindowControl)
{
    VgaParts pc;
    ASSERT_EQ(vbe(pc, 0x4F02, 0x0103).ax, 0x004F);
    EXPECT_EQ(vbe(pc, 0x4F05, 0x0000, 0, 1).ax, 0x004F);
    pc::Regs get = vbe(pc, 0x4F05, 0x0100);
    EXPECT_EQ(get.ax, 0x004F);
    EXPECT_EQ(get.dx, 1);
    EXPECT_EQ(vbe(pc, 0x4F05, 0x0001, 0, 2).ax, 0x014F) << "no window B";
    EXPECT_EQ(vbe(pc, 0x4F05, 0x0000, 0, 0x40).ax, 0x014F) << "past 2 MB";
    EXPECT_EQ(vbe(pc, 0x4F05, 0x0000, 0, 0x20).ax, 0x014F);
    EXPECT_EQ(vbe(pc, 0x4F05, 0x0100).dx, 1) << "bank unchanged";
    EXPECT_EQ(vbe(pc, 0x4F05, 0x0000, 0, 0x1F).ax, 0x004F);
}

TEST(Vbe, DisplayStartSetAndGet)
{
    VgaParts pc;
    ASSERT_EQ(vbe(pc, 0x4F02, 0x0101).ax, 0x004F);
    EXPECT_EQ(vbe(pc, 0x4F07, 0x0000, 8, 100).ax, 0x004F);
    pc::Regs get = vbe(pc, 0x4F07, 0x0001);
    EXPECT_EQ(get.ax, 0x004F);
    EXPECT_EQ(get.bh(), 0);
    EXPECT_EQ(get.cx, 8);
    EXPECT_EQ(get.dx, 100);
    // 100 lines of 640 plus 8 pixels, in 4-pixel units.
    EXPECT_EQ(pc.vga.crtc().start_address(), (100u * 640 + 8) / 4);
    // An odd pixel goes into the pel panning; a start past 64 K units into
    // the extended bits.
    EXPECT_EQ(vbe(pc, 0x4F07, 0x0000, 3, 2000).ax, 0x004F);
    get = vbe(pc, 0x4F07, 0x0001);
    EXPECT_EQ(get.cx, 3);
    EXPECT_EQ(get.dx, 2000);
    EXPECT_EQ(pc.vga.crtc().start_address(), (2000u * 640 + 3) / 4);
    EXPECT_EQ(pc.vga.attribute().reg(0x13), 6);
    // At the next retrace: the call returns in the retrace.
    EXPECT_EQ(vbe(pc, 0x4F07, 0x0080, 0, 10).ax, 0x004F);
    EXPECT_EQ(pc.io.peek8(0x3DA) & 0x08, 0x08);
    // Past video memory, or in a text mode: failure.
    EXPECT_EQ(vbe(pc, 0x4F07, 0x0000, 0, 4000).ax, 0x014F);
    EXPECT_EQ(vbe(pc, 0x4F07, 0x0000, 640, 0).ax, 0x014F);
    EXPECT_EQ(vbe(pc, 0x4F07, 0x0001).dx, 10);
    pc.set_mode(0x03);
    EXPECT_EQ(vbe(pc, 0x4F07, 0x0000, 0, 1).ax, 0x014F);
}

TEST(Vbe, LogicalLineLength)
{
    VgaParts pc;
    ASSERT_EQ(vbe(pc, 0x4F02, 0x0101).ax, 0x004F);
    pc::Regs get = vbe(pc, 0x4F06, 0x0001);
    EXPECT_EQ(get.ax, 0x004F);
    EXPECT_EQ(get.bx, 640);
    EXPECT_EQ(get.cx, 640);
    EXPECT_EQ(get.dx, 0x0CCC) << "2 MB / 640";
    // 1000 pixels become 1000 bytes (a multiple of 8); the display, pixel
    // reads and the display start follow.
    pc::Regs set = vbe(pc, 0x4F06, 0x0000, 1000);
    EXPECT_EQ(set.ax, 0x004F);
    EXPECT_EQ(set.bx, 1000);
    EXPECT_EQ(pc.vga.crtc().reg(0x13), 125);
    pc.vga.vram().set_linear(3 * 1000 + 7, 0x42);
    EXPECT_EQ(pc.int10(0x0D00, 0, 7, 3).al(), 0x42);
    EXPECT_EQ(vbe(pc, 0x4F07, 0x0000, 0, 3).ax, 0x004F);
    EXPECT_EQ(pc.vga.crtc().start_address(), 3u * 1000 / 4);
    EXPECT_EQ(vbe(pc, 0x4F06, 0x0002, 1001).bx, 1008);
    EXPECT_EQ(vbe(pc, 0x4F06, 0x0003).bx, 2040);
    // Shorter than the screen, longer than the register holds, or not an
    // extended mode: failure, nothing changed.
    EXPECT_EQ(vbe(pc, 0x4F06, 0x0000, 639).ax, 0x014F);
    EXPECT_EQ(vbe(pc, 0x4F06, 0x0000, 2041).ax, 0x014F);
    EXPECT_EQ(vbe(pc, 0x4F06, 0x0001).bx, 1008);
    // A new mode set starts from the mode's own length.
    ASSERT_EQ(vbe(pc, 0x4F02, 0x0101).ax, 0x004F);
    EXPECT_EQ(vbe(pc, 0x4F06, 0x0001).bx, 640);
    pc.set_mode(0x13);
    EXPECT_EQ(vbe(pc, 0x4F06, 0x0001).ax, 0x014F);
}

TEST(Vbe, PaletteDataInBlueGreenRedOrder)
{
    VgaParts pc;
    const uint8_t entry[8] = {0x01, 0x02, 0x43, 0x77, 0x3F, 0x20, 0x10, 0x99};  // B G R pad, twice
    pc.memory.write_block(buffer, entry, sizeof entry);
    EXPECT_EQ(vbe(pc, 0x4F09, 0x0000, 2, 0x10).ax, 0x004F);
    EXPECT_EQ(pc.vga.dac().entry(0x10), (pc::Rgb666{0x03, 0x02, 0x01})) << "stored in 6 bits";
    EXPECT_EQ(pc.vga.dac().entry(0x11), (pc::Rgb666{0x10, 0x20, 0x3F}));
    poison_buffer(pc);
    EXPECT_EQ(vbe(pc, 0x4F09, 0x0001, 1, 0x10).ax, 0x004F);
    EXPECT_EQ(bytes_written(pc), 3u) << "the pad byte is left alone";
    EXPECT_EQ(pc.memory.read8(buffer + 2), 0x03);
    EXPECT_EQ(vbe(pc, 0x4F09, 0x0000, 2, 0xFF).ax, 0x014F) << "past entry FFh";
}

TEST(Vbe, DacWidthIsNotSupported)
{
    VgaParts pc;
    EXPECT_EQ(vbe(pc, 0x4F08, 0x0800).ax, 0x4F00);
}

}  // namespace
