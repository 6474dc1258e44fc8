// Mode set and get through interrupt 10h, and what a mode set leaves in the
// BIOS data area, the vectors and video memory.
#include <gtest/gtest.h>

#include <ostream>

#include "pc/vga/video_rom.h"
#include "vga_fixture.h"

namespace {

using pc_test::VgaParts;

struct ModeCase {
    uint8_t set;           // AL of the AH=00h call
    uint16_t get_ax;       // AX from AH=0Fh
    uint8_t bda_mode;      // 0040:0049
    uint8_t video_control; // 0040:0087
    uint8_t rows_minus_one;
    uint16_t char_height;
    uint16_t page_size;
    uint16_t crtc_base;
    uint32_t font_vector;  // int 43h
};

// gtest lists a parameter by its bytes (padding among them) unless it has a
// print of its own: the mode keeps the test's name the same from run to run.
void PrintTo(const ModeCase& c, std::ostream* os) { *os << "mode " << std::hex << int(c.set) << 'h'; }

class ModeSetTable : public ::testing::TestWithParam<ModeCase> {};

TEST_P(ModeSetTable, ReportsAndRecordsTheMode)
{
    const ModeCase& c = GetParam();
    VgaParts pc;
    pc::Regs set = pc.int10(c.set);
    EXPECT_EQ(set.ax, c.set) << "AH=00h leaves AX as it was";
    pc::Regs get = pc.int10(0x0F00);
    EXPECT_EQ(get.ax, c.get_ax);
    EXPECT_EQ(get.bh(), 0);
    EXPECT_EQ(pc.bda8(0x49), c.bda_mode);
    EXPECT_EQ(pc.bda8(0x87), c.video_control);
    EXPECT_EQ(pc.bda8(0x84), c.rows_minus_one);
    EXPECT_EQ(pc.bda16(0x85), c.char_height);
    EXPECT_EQ(pc.bda16(0x4C), c.page_size);
    EXPECT_EQ(pc.bda16(0x4A), get.ah());
    EXPECT_EQ(pc.bda16(0x63), c.crtc_base);
    EXPECT_EQ(pc.vector(0x43), c.font_vector);
    EXPECT_EQ(pc.vector(0x1F), 0xC0000500u);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, ModeSetTable,
    ::testing::Values(ModeCase{0x03, 0x5003, 0x03, 0x60, 0x18, 16, 0x1000, 0x3D4, 0xC0001700},
                      ModeCase{0x13, 0x2813, 0x13, 0x60, 0x18, 8, 0x2000, 0x3D4, 0xC0000100},
                      ModeCase{0x12, 0x5012, 0x12, 0x60, 0x1D, 16, 0xA000, 0x3D4, 0xC0001700},
                      ModeCase{0x10, 0x5010, 0x10, 0x60, 0x18, 14, 0x8000, 0x3D4, 0xC0000900},
                      ModeCase{0x07, 0x5007, 0x07, 0x60, 0x18, 16, 0x1000, 0x3B4, 0xC0001700},
                      ModeCase{0x01, 0x2801, 0x01, 0x60, 0x18, 16, 0x0800, 0x3D4, 0xC0001700},
                      ModeCase{0x00, 0x2800, 0x00, 0x60, 0x18, 16, 0x0800, 0x3D4, 0xC0001700},
                      ModeCase{0x02, 0x5002, 0x02, 0x60, 0x18, 16, 0x1000, 0x3D4, 0xC0001700},
                      ModeCase{0x0D, 0x280D, 0x0D, 0x60, 0x18, 8, 0x2000, 0x3D4, 0xC0000100},
                      ModeCase{0x04, 0x2804, 0x04, 0x60, 0x18, 8, 0x4000, 0x3D4, 0xC0000100},
                      ModeCase{0x05, 0x2805, 0x05, 0x60, 0x18, 8, 0x4000, 0x3D4, 0xC0000100},
                      ModeCase{0x06, 0x5006, 0x06, 0x60, 0x18, 8, 0x4000, 0x3D4, 0xC0000100},
                      ModeCase{0x0F, 0x500F, 0x0F, 0x60, 0x18, 14, 0x8000, 0x3B4, 0xC0000900},
                      ModeCase{0x11, 0x5011, 0x11, 0x60, 0x1D, 16, 0xA000, 0x3D4, 0xC0001700},
                      ModeCase{0x86, 0x5086, 0x06, 0xE0, 0x18, 8, 0x4000, 0x3D4, 0xC0000100},
                      ModeCase{0x93, 0x2893, 0x13, 0xE0, 0x18, 8, 0x2000, 0x3D4, 0xC0000100},
                      ModeCase{0x92, 0x5092, 0x12, 0xE0, 0x1D, 16, 0xA000, 0x3D4, 0xC0001700},
                      ModeCase{0x83, 0x5083, 0x03, 0xE0, 0x18, 16, 0x1000, 0x3D4, 0xC0001700}),
    [](const auto& test_case) {
        char name[16];
        std::snprintf(name, sizeof name, "Mode%02Xh", test_case.param.set);
        return std::string(name);
    });

TEST(VgaModes, BootLeavesMode03hWithTheCursorAtTheTopLeft)
{
    VgaParts pc;
    EXPECT_EQ(pc.int10(0x0F00).ax, 0x5003);
    EXPECT_EQ(pc.int10(0x0300).dx, 0x0000);
    EXPECT_EQ(pc.int10(0x0300).cx, 0x0607);
    // Blank cells of light grey on black.
    EXPECT_EQ(pc.memory.read16(0xB8000), 0x0720);
    EXPECT_EQ(pc.memory.read16(0xB8000 + 3998), 0x0720);
}

TEST(VgaModes, Bit7KeepsVideoMemoryAndTheNextPlainSetClearsIt)
{
    VgaParts pc;
    pc.set_mode(0x13);
    pc.memory.write8(0xA0100, 0x5A);
    pc.set_mode(0x93);
    EXPECT_EQ(pc.memory.read8(0xA0100), 0x5A);
    EXPECT_EQ(pc.bda8(0x87) & 0x80, 0x80);
    pc.set_mode(0x13);
    EXPECT_EQ(pc.memory.read8(0xA0100), 0x00);
    EXPECT_EQ(pc.bda8(0x87), 0x60);
    EXPECT_EQ(pc.bios_mode(), 0x13);
}

TEST(VgaModes, PlanarMemoryIsKeptWithBit7AndClearedWithout)
{
    VgaParts pc;
    pc.set_mode(0x12);
    pc.vga.vram().set_plane_byte(3, 0x1234, 0xC3);
    pc.set_mode(0x92);
    EXPECT_EQ(pc.vga.vram().plane_byte(3, 0x1234), 0xC3);
    pc.set_mode(0x12);
    EXPECT_EQ(pc.vga.vram().plane_byte(3, 0x1234), 0x00);
}

TEST(VgaModes, UnsupportedModeChangesNothing)
{
    for (uint8_t mode : {uint8_t{0x14}, uint8_t{0x7F}, uint8_t{0x5B}}) {
        VgaParts pc(pc::Adapter::vga);  // 5Bh is an extended mode: not on a plain VGA
        pc.memory.write16(0xB8000, 0x1F41);
        pc::Regs out = pc.int10(mode);
        EXPECT_EQ(out.ax, mode);
        EXPECT_EQ(pc.int10(0x0F00).ax, 0x5003) << int(mode);
        EXPECT_EQ(pc.memory.read16(0xB8000), 0x1F41);
    }
}

TEST(VgaModes, ExtendedModeNumberSetsTheVbeMode)
{
    VgaParts pc;
    pc.set_mode(0x5B);
    EXPECT_EQ(pc.int10(0x0F00).ax, 0x505B);
    EXPECT_EQ(pc.int10(0x4F03).bx, 0x0101);
    EXPECT_EQ(pc.geometry().width, 640u);
    EXPECT_EQ(pc.geometry().height, 480u);
}

TEST(VgaModes, MonochromeModeMovesTheCrtcAndStatusPorts)
{
    VgaParts pc;
    pc.set_mode(0x07);
    EXPECT_EQ(pc.io.in8(0x3DA), 0xFF);
    EXPECT_EQ(pc.io.in8(0x3D5), 0xFF);
    EXPECT_NE(pc.io.in8(0x3BA), 0xFF);
    pc.io.out8(0x3B4, 0x0E);
    pc.io.out8(0x3B5, 0x12);
    EXPECT_EQ(pc.vga.crtc().reg(0x0E), 0x12);
    pc.memory.write16(0xB0000, 0x0741);
    EXPECT_EQ(pc.vga.vram().plane_byte(0, 0), 0x41);
    EXPECT_EQ(pc.vga.vram().plane_byte(1, 0), 0x07);
    pc.set_mode(0x03);
    EXPECT_EQ(pc.io.in8(0x3BA), 0xFF);
}

TEST(VgaModes, FontInformationFollowsTheVectorsAndTheCurrentHeight)
{
    struct Case {
        uint8_t bh;
        uint16_t offset;
    };
    const Case cases[] = {{0x00, 0x0500}, {0x01, 0x1700}, {0x02, 0x0900}, {0x03, 0x0100},
                          {0x04, 0x0500}, {0x05, 0x2710}, {0x06, 0x1700}, {0x07, 0x2710}};
    VgaParts pc;
    for (const Case& c : cases) {
        pc::Regs r;
        r.ax = 0x1130;
        r.bx = static_cast<uint16_t>(c.bh << 8);
        r.dx = 0xAB00;
        pc::Regs out = pc.int10(r);
        EXPECT_EQ(out.es, 0xC000) << int(c.bh);
        EXPECT_EQ(out.bp, c.offset) << int(c.bh);
        EXPECT_EQ(out.cx, 16);
        EXPECT_EQ(out.dx, 0xAB18) << "DL rows - 1, DH kept";
    }
    pc.set_mode(0x13);
    pc::Regs r;
    r.ax = 0x1130;
    r.bx = 0x0100;
    pc::Regs out = pc.int10(r);
    EXPECT_EQ(out.bp, 0x0100);
    EXPECT_EQ(out.cx, 8);
    r.bx = 0x0600;
    out = pc.int10(r);
    EXPECT_EQ(out.bp, 0x1700);
    EXPECT_EQ(out.cx, 8) << "CX is the current height, not the font's";
    pc.set_mode(0x12);
    r.bx = 0x0200;
    out = pc.int10(r);
    EXPECT_EQ(out.dl(), 0x1D);
    EXPECT_EQ(out.cx, 16);
}

TEST(VgaModes, TheRomFontsAreWhereTheVectorsPoint)
{
    VgaParts pc;
    // The glyphs in ROM are the loaded fonts, by height.
    for (unsigned c : {0x41u, 0xC5u, 0xDBu}) {
        auto glyph16 = pc.vga.fonts().glyph(16, static_cast<uint8_t>(c));
        auto glyph14 = pc.vga.fonts().glyph(14, static_cast<uint8_t>(c));
        auto glyph8 = pc.vga.fonts().glyph(8, static_cast<uint8_t>(c));
        for (unsigned row = 0; row < 16; ++row)
            EXPECT_EQ(pc.memory.read8(pc::video_rom::linear(0x1700) + c * 16 + row), glyph16[row]);
        for (unsigned row = 0; row < 14; ++row)
            EXPECT_EQ(pc.memory.read8(pc::video_rom::linear(0x0900) + c * 14 + row), glyph14[row]);
        for (unsigned row = 0; row < 8; ++row)
            EXPECT_EQ(pc.memory.read8(pc::video_rom::linear(0x0100) + c * 8 + row), glyph8[row]);
    }
    // The full block is solid in every height.
    for (unsigned row = 0; row < 16; ++row)
        EXPECT_EQ(pc.memory.read8(pc::video_rom::linear(0x1700) + 0xDB * 16 + row), 0xFF);
    EXPECT_EQ(pc.memory.read8(pc::video_rom::linear(0x2710)), 0x00) << "empty alternate table";
    // The ROM cannot be written.
    pc.memory.write8(pc::video_rom::linear(0x1700), 0x55);
    EXPECT_EQ(pc.memory.read8(pc::video_rom::linear(0x1700)), pc.vga.fonts().glyph(16, 0)[0]);
}

TEST(VgaModes, CursorShapeAndPosition)
{
    VgaParts pc;
    pc.int10(0x0100, 0, 0x0007);  // block cursor, CGA lines 0-7
    EXPECT_EQ(pc.int10(0x0300).cx, 0x0007);
    EXPECT_EQ(pc.vga.crtc().reg(0x0A), 0x00);
    EXPECT_EQ(pc.vga.crtc().reg(0x0B), 0x0E) << "line 7 of 8 scaled to 16-line cells";
    pc.int10(0x0200, 0x0000, 0, 0x0510);  // row 5, column 16
    EXPECT_EQ(pc.int10(0x0300).dx, 0x0510);
    EXPECT_EQ(pc.vga.crtc().cursor_location(), 5 * 80 + 16);
    // Another page's cursor is remembered but not shown.
    pc.int10(0x0200, 0x0100, 0, 0x0102);
    EXPECT_EQ(pc.int10(0x0300, 0x0100).dx, 0x0102);
    EXPECT_EQ(pc.vga.crtc().cursor_location(), 5 * 80 + 16);
    // Selecting that page moves the display start and the cursor.
    pc.int10(0x0501);
    EXPECT_EQ(pc.int10(0x0F00).bh(), 1);
    EXPECT_EQ(pc.vga.crtc().start_address(), 0x0800u);
    EXPECT_EQ(pc.vga.crtc().cursor_location(), 0x0800 + 1 * 80 + 2);
}

TEST(VgaModes, UnknownFunctionsLeaveEveryRegister)
{
    VgaParts pc;
    pc::Regs in;
    in.bx = 0x1234;
    in.cx = 0x5678;
    in.dx = 0x9ABC;
    in.si = 0x1111;
    in.di = 0x2222;
    in.bp = 0x3333;
    in.es = 0x4444;
    in.ds = 0x5555;
    in.flags = 0x0203;
    for (uint16_t ax : {uint16_t{0x2000}, uint16_t{0x7700}, uint16_t{0x1131}, uint16_t{0x10FF}, uint16_t{0xFF00}}) {
        in.ax = ax;
        pc::Regs out = pc.int10(in);
        EXPECT_EQ(out.ax, in.ax);
        EXPECT_EQ(out.bx, in.bx);
        EXPECT_EQ(out.cx, in.cx);
        EXPECT_EQ(out.dx, in.dx);
        EXPECT_EQ(out.si, in.si);
        EXPECT_EQ(out.di, in.di);
        EXPECT_EQ(out.bp, in.bp);
        EXPECT_EQ(out.es, in.es);
        EXPECT_EQ(out.ds, in.ds);
        EXPECT_EQ(out.flags, in.flags);
    }
}

TEST(VgaModes, AttributePaletteServices)
{
    VgaParts pc;
    pc.int10(0x1000, 0x2A03);  // palette register 3 := 2Ah
    EXPECT_EQ(pc.vga.attribute().reg(3), 0x2A);
    EXPECT_EQ(pc.int10(0x1007, 0x0003).bh(), 0x2A);
    EXPECT_TRUE(pc.vga.attribute().palette_source()) << "display given back";
    pc.int10(0x1003, 0x0000);  // intensity instead of blink
    EXPECT_EQ(pc.vga.attribute().reg(0x10) & 0x08, 0x00);
    pc.int10(0x1003, 0x0001);
    EXPECT_EQ(pc.vga.attribute().reg(0x10) & 0x08, 0x08);
}

TEST(VgaModes, DisplayCombinationReportsAVga)
{
    VgaParts pc;
    pc::Regs out = pc.int10(0x1A00);
    EXPECT_EQ(out.al(), 0x1A);
    EXPECT_EQ(out.bl(), 0x08);
}

TEST(VgaModes, MachineBootsTheCardAndItsBios)
{
    pc::Machine machine;
    pc::Regs r;
    r.ax = 0x0F00;
    machine.interrupt(0x10, r);
    EXPECT_EQ(r.ax, 0x5003);
    EXPECT_EQ(machine.memory().read16(0x463), 0x3D4);
    r.ax = 0x0013;
    machine.interrupt(0x10, r);
    r.ax = 0x0F00;
    machine.interrupt(0x10, r);
    EXPECT_EQ(r.ax, 0x2813);
}

}  // namespace
