// Reading and writing pixels through interrupt 10h in every graphics mode.
#include <gtest/gtest.h>

#include "vga_fixture.h"

namespace {

using pc_test::VgaParts;

uint8_t read_pixel(VgaParts& pc, uint16_t x, uint16_t y)
{
    pc::Regs out = pc.int10(0x0D00, 0, x, y);
    EXPECT_EQ(out.ah(), 0x0D);
    return out.al();
}

TEST(VgaPixels, Mode13hReadsTheByteAtYTimes320PlusX)
{
    VgaParts pc;
    pc.set_mode(0x13);
    pc.memory.write8(0xA0000 + 10 * 320 + 20, 0x5A);
    pc.memory.write8(0xA0000 + 199 * 320 + 319, 0xE7);
    EXPECT_EQ(read_pixel(pc, 20, 10), 0x5A);
    EXPECT_EQ(read_pixel(pc, 319, 199), 0xE7);
    EXPECT_EQ(read_pixel(pc, 21, 10), 0x00);
    // Writing with bit 7 is a plain store in a 256-colour mode.
    pc.int10(0x0C81, 0, 5, 6);
    EXPECT_EQ(pc.memory.read8(0xA0000 + 6 * 320 + 5), 0x81);
    pc.int10(0x0C81, 0, 5, 6);
    EXPECT_EQ(pc.memory.read8(0xA0000 + 6 * 320 + 5), 0x81);
}

TEST(VgaPixels, PlanarModesReadThroughThePlanes)
{
    for (uint8_t mode : {uint8_t{0x12}, uint8_t{0x10}, uint8_t{0x0D}}) {
        VgaParts pc;
        pc.set_mode(mode);
        uint16_t pitch = mode == 0x0D ? 40 : 80;
        auto& vram = pc.vga.vram();
        // Pixel (13, 7): byte 1 of the row, bit 2 (0x04). Colour 1011b.
        uint32_t offset = 7u * pitch + 1;
        vram.set_plane_byte(0, offset, 0x04);
        vram.set_plane_byte(1, offset, 0x04);
        vram.set_plane_byte(3, offset, 0x04);
        vram.set_plane_byte(2, offset, 0x08);  // the neighbour at x = 12
        EXPECT_EQ(read_pixel(pc, 13, 7), 0x0B) << int(mode);
        EXPECT_EQ(read_pixel(pc, 12, 7), 0x04) << int(mode);
        EXPECT_EQ(read_pixel(pc, 14, 7), 0x00) << int(mode);
        // The read map register is given back as it was.
        EXPECT_EQ(pc.vga.graphics().reg(0x04), 0x00);
    }
}

TEST(VgaPixels, PlanarWritesStoreOrXor)
{
    VgaParts pc;
    pc.set_mode(0x12);
    pc.int10(0x0C05, 0, 100, 200);
    EXPECT_EQ(read_pixel(pc, 100, 200), 0x05);
    pc.int10(0x0C83, 0, 100, 200);
    EXPECT_EQ(read_pixel(pc, 100, 200), 0x06) << "05h XOR 03h";
    EXPECT_EQ(read_pixel(pc, 101, 200), 0x00) << "neighbours untouched";
    EXPECT_EQ(read_pixel(pc, 99, 200), 0x00);
    // The BIOS leaves the write path as it found it.
    EXPECT_EQ(pc.vga.graphics().reg(0x05), 0x00);
    EXPECT_EQ(pc.vga.graphics().reg(0x08), 0xFF);
    EXPECT_EQ(pc.vga.graphics().reg(0x03), 0x00);
    EXPECT_EQ(pc.vga.sequencer().reg(0x02), 0x0F);
}

TEST(VgaPixels, VbeModesGoStraightToLinearMemoryAndLeaveTheBank)
{
    VgaParts pc;
    ASSERT_EQ(pc.int10(0x4F02, 0x0101).ax, 0x004F);
    ASSERT_EQ(pc.int10(0x4F05, 0x0000, 0, 1).ax, 0x004F);
    pc.memory.write8(0xA0000, 0x66);  // linear 10000h = (256, 102)
    pc.memory.write8(0xA0001, 0x67);
    EXPECT_EQ(read_pixel(pc, 256, 102), 0x66);
    EXPECT_EQ(read_pixel(pc, 257, 102), 0x67);
    EXPECT_EQ(pc.int10(0x4F05, 0x0100).dx, 1) << "bank untouched";
    pc.vga.vram().set_linear(0x4AFFF, 0x3C);
    EXPECT_EQ(read_pixel(pc, 639, 479), 0x3C);
    // Writing (0, 0) lands in bank 0 whatever bank is selected; no XOR.
    pc.int10(0x0C80, 0, 0, 0);
    pc.int10(0x0C80, 0, 0, 0);
    EXPECT_EQ(pc.vga.vram().linear(0), 0x80);
    EXPECT_EQ(pc.int10(0x4F05, 0x0100).dx, 1);
}

TEST(VgaPixels, OutsideTheScreenNothingHappens)
{
    VgaParts pc;
    pc.set_mode(0x13);
    pc::Regs out = pc.int10(0x0D00, 0, 320, 0);
    EXPECT_EQ(out.ax, 0x0D00);
    pc.int10(0x0CFF, 0, 0, 200);
    EXPECT_EQ(pc.vga.vram().linear(200 * 320), 0x00);
    pc.set_mode(0x03);
    EXPECT_EQ(pc.int10(0x0D00, 0, 1, 1).ax, 0x0D00) << "no pixels in text";
}

TEST(VgaPixels, ExtendedModesCoverAllOfTheirScreen)
{
    struct Case {
        uint16_t mode;
        uint16_t width, height;
    };
    for (Case c : {Case{0x100, 640, 400}, Case{0x103, 800, 600}, Case{0x105, 1024, 768}}) {
        VgaParts pc;
        ASSERT_EQ(pc.int10(0x4F02, c.mode).ax, 0x004F);
        uint32_t last = static_cast<uint32_t>(c.height - 1) * c.width + (c.width - 1);
        pc.vga.vram().set_linear(last, 0xAB);
        EXPECT_EQ(read_pixel(pc, static_cast<uint16_t>(c.width - 1), static_cast<uint16_t>(c.height - 1)), 0xAB)
            << std::hex << c.mode;
    }
}

}  // namespace
