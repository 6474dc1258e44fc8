// The CPU window onto video memory in each routing.
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "vga_fixture.h"

namespace {

using pc_test::VgaParts;

void seq(VgaParts& pc, uint8_t index, uint8_t value)
{
    pc.io.out16(0x3C4, static_cast<uint16_t>(index | (value << 8)));
}
void gc(VgaParts& pc, uint8_t index, uint8_t value)
{
    pc.io.out16(0x3CE, static_cast<uint16_t>(index | (value << 8)));
}

TEST(VgaMemory, PlanarWriteMode0FollowsTheMapMask)
{
    VgaParts pc;
    pc.set_mode(0x12);
    seq(pc, 0x02, 0x05);  // planes 0 and 2
    pc.memory.write8(0xA0010, 0xA5);
    auto& vram = pc.vga.vram();
    EXPECT_EQ(vram.plane_byte(0, 0x10), 0xA5);
    EXPECT_EQ(vram.plane_byte(1, 0x10), 0x00);
    EXPECT_EQ(vram.plane_byte(2, 0x10), 0xA5);
    EXPECT_EQ(vram.plane_byte(3, 0x10), 0x00);
    // Reads come from the plane the read map selects.
    for (uint8_t plane = 0; plane < 4; ++plane) {
        gc(pc, 0x04, plane);
        EXPECT_EQ(pc.memory.read8(0xA0010), (plane % 2 == 0) ? 0xA5 : 0x00) << int(plane);
    }
}

TEST(VgaMemory, SetResetBitMaskAndXorWithTheLatches)
{
    VgaParts pc;
    pc.set_mode(0x12);
    auto& vram = pc.vga.vram();
    for (unsigned p = 0; p < 4; ++p)
        vram.set_plane_byte(p, 0x20, 0x0F);
    gc(pc, 0x00, 0x09);  // set/reset planes 0 and 3
    gc(pc, 0x01, 0x0F);  // all planes from set/reset
    gc(pc, 0x08, 0xF0);  // only the high nibble from the ALU
    pc.memory.read8(0xA0020);  // latch
    pc.memory.write8(0xA0020, 0x00);
    EXPECT_EQ(vram.plane_byte(0, 0x20), 0xFF);
    EXPECT_EQ(vram.plane_byte(1, 0x20), 0x0F);
    EXPECT_EQ(vram.plane_byte(2, 0x20), 0x0F);
    EXPECT_EQ(vram.plane_byte(3, 0x20), 0xFF);

    // Write mode 2 with XOR: each plane flips where its colour bit is set.
    gc(pc, 0x01, 0x00);
    gc(pc, 0x03, 0x18);
    gc(pc, 0x05, 0x02);
    gc(pc, 0x08, 0xFF);
    pc.memory.read8(0xA0020);
    pc.memory.write8(0xA0020, 0x03);
    EXPECT_EQ(vram.plane_byte(0, 0x20), 0x00);
    EXPECT_EQ(vram.plane_byte(1, 0x20), 0xF0);
    EXPECT_EQ(vram.plane_byte(2, 0x20), 0x0F);
    EXPECT_EQ(vram.plane_byte(3, 0x20), 0xFF);
}

TEST(VgaMemory, WriteMode1CopiesTheLatches)
{
    VgaParts pc;
    pc.set_mode(0x12);
    auto& vram = pc.vga.vram();
    for (unsigned p = 0; p < 4; ++p)
        vram.set_plane_byte(p, 0x100, static_cast<uint8_t>(0x11 * (p + 1)));
    gc(pc, 0x05, 0x01);
    pc.memory.read8(0xA0100);
    pc.memory.write8(0xA0200, 0x00);
    for (unsigned p = 0; p < 4; ++p)
        EXPECT_EQ(vram.plane_byte(p, 0x200), 0x11 * (p + 1));
}

TEST(VgaMemory, ReadMode1ComparesColours)
{
    VgaParts pc;
    pc.set_mode(0x12);
    auto& vram = pc.vga.vram();
    // Pixels 0-7 of byte 0: colours 0..7 (bit 7 is pixel 0).
    for (unsigned p = 0; p < 4; ++p) {
        uint8_t bits = 0;
        for (unsigned x = 0; x < 8; ++x)
            if ((x >> p) & 1)
                bits = static_cast<uint8_t>(bits | (0x80 >> x));
        vram.set_plane_byte(p, 0, bits);
    }
    gc(pc, 0x05, 0x08);
    gc(pc, 0x02, 0x05);  // colour 5
    gc(pc, 0x07, 0x0F);
    EXPECT_EQ(pc.memory.read8(0xA0000), 0x80 >> 5);
    gc(pc, 0x07, 0x01);  // only plane 0 counts: odd colours
    EXPECT_EQ(pc.memory.read8(0xA0000), 0x55);
}

TEST(VgaMemory, ChainFourIsLinearAndBlockWritesAreOneCopy)
{
    VgaParts pc;
    pc.set_mode(0x13);
    std::vector<uint8_t> block(16384);
    std::iota(block.begin(), block.end(), uint8_t{0});
    pc.memory.write_block(0xA0000 + 100, block.data(), block.size());
    const uint8_t* vram = pc.vga.vram().data();
    EXPECT_TRUE(std::equal(block.begin(), block.end(), vram + 100));
    // Byte a is pixel a: plane a & 3, plane offset a >> 2.
    EXPECT_EQ(pc.vga.vram().plane_byte(1, 101 >> 2), block[1]);
    std::vector<uint8_t> back(block.size());
    pc.memory.read_block(0xA0000 + 100, back.data(), back.size());
    EXPECT_EQ(back, block);
    // The map mask still gates chained writes.
    seq(pc, 0x02, 0x01);
    pc.memory.write8(0xA0001, 0xEE);
    pc.memory.write8(0xA0004, 0xEE);
    EXPECT_NE(pc.memory.read8(0xA0001), 0xEE);
    EXPECT_EQ(pc.memory.read8(0xA0004), 0xEE);
}

TEST(VgaMemory, OutsideTheWindowReadsFFAndWritesVanish)
{
    VgaParts pc;
    pc.set_mode(0x13);  // window A0000h-AFFFFh
    pc.memory.write8(0xB8000, 0x12);
    EXPECT_EQ(pc.memory.read8(0xB8000), 0xFF);
    // A block that runs off the end of the window: the part inside lands,
    // the rest reads as open bus.
    std::vector<uint8_t> block(32, 0x77);
    pc.memory.write_block(0xAFFF0, block.data(), block.size());
    std::vector<uint8_t> back(32);
    pc.memory.read_block(0xAFFF0, back.data(), back.size());
    for (unsigned i = 0; i < 32; ++i)
        EXPECT_EQ(back[i], i < 16 ? 0x77 : 0xFF) << i;
    EXPECT_EQ(pc.vga.vram().linear(0x10000), 0x00);

    pc.set_mode(0x03);  // window B8000h-BFFFFh
    EXPECT_EQ(pc.memory.read8(0xA0000), 0xFF);
    EXPECT_EQ(pc.memory.read8(0xB0000), 0xFF);
}

TEST(VgaMemory, TextCellsSplitIntoPlanesZeroAndOne)
{
    VgaParts pc;
    pc.memory.write16(0xB8000 + 2 * 81, 0x1E48);  // 'H' yellow on blue at row 1, column 1
    EXPECT_EQ(pc.vga.vram().plane_byte(0, 2 * 81), 0x48);
    EXPECT_EQ(pc.vga.vram().plane_byte(1, 2 * 81), 0x1E);
    EXPECT_EQ(pc.memory.read16(0xB8000 + 2 * 81), 0x1E48);
    // The font lives in plane 2, where text writes cannot reach.
    EXPECT_EQ(pc.vga.vram().plane_byte(2, 'H' * 32 + 5), pc.vga.fonts().glyph(16, 'H')[5]);
}

TEST(VgaMemory, BankedWindowSelectsA64KBankOfLinearMemory)
{
    VgaParts pc;
    ASSERT_EQ(pc.int10(0x4F02, 0x0101).ax, 0x004F);
    ASSERT_EQ(pc.int10(0x4F05, 0x0000, 0, 3).ax, 0x004F);
    pc.memory.write8(0xA0000 + 0x1234, 0x99);
    EXPECT_EQ(pc.vga.vram().linear(3 * 0x10000 + 0x1234), 0x99);
    std::vector<uint8_t> block(0x10000, 0x42);
    pc.memory.write_block(0xA0000, block.data(), block.size());
    EXPECT_EQ(pc.vga.vram().linear(3 * 0x10000), 0x42);
    EXPECT_EQ(pc.vga.vram().linear(4 * 0x10000 - 1), 0x42);
    EXPECT_EQ(pc.vga.vram().linear(4 * 0x10000), 0x00);
    EXPECT_EQ(pc.vga.vram().linear(3 * 0x10000 - 1), 0x00);
    // The last bank reaches the end of video memory.
    ASSERT_EQ(pc.int10(0x4F05, 0x0000, 0, 31).ax, 0x004F);
    pc.memory.write8(0xAFFFF, 0x5C);
    EXPECT_EQ(pc.vga.vram().linear(pc::vram_size - 1), 0x5C);
}

TEST(VgaMemory, FillThroughThePlanarPipeline)
{
    VgaParts pc;
    pc.set_mode(0x12);
    seq(pc, 0x02, 0x0A);
    pc.memory.fill(0xA0000, 0xFF, 80);
    EXPECT_EQ(pc.vga.vram().plane_byte(1, 79), 0xFF);
    EXPECT_EQ(pc.vga.vram().plane_byte(3, 0), 0xFF);
    EXPECT_EQ(pc.vga.vram().plane_byte(0, 0), 0x00);
    EXPECT_EQ(pc.vga.vram().plane_byte(1, 80), 0x00);
}

}  // namespace
