// The DAC through its ports and through the video BIOS.
#include <gtest/gtest.h>

#include <vector>

#include "vga_fixture.h"

namespace {

using pc_test::VgaParts;

// A value for every component of every register, most of them above 3Fh, so
// the 6-bit mask shows, and no two registers alike.
uint8_t pattern(unsigned i)
{
    return static_cast<uint8_t>(i * 37 + 11);
}

TEST(VgaDac, PortWritesAndReadsRoundTripWithAutoIncrementAndMask)
{
    VgaParts pc;
    pc.io.out8(0x3C8, 0x00);
    for (unsigned i = 0; i < 768; ++i)
        pc.io.out8(0x3C9, pattern(i));
    // 768 writes from index 0 wrap the write index back to 0.
    EXPECT_EQ(pc.io.in8(0x3C8), 0x00);
    EXPECT_EQ(pc.io.in8(0x3C7), 0x00);  // write state

    pc.io.out8(0x3C7, 0x00);
    unsigned mismatches = 0;
    for (unsigned i = 0; i < 768; ++i)
        if (pc.io.in8(0x3C9) != (pattern(i) & 0x3F))
            ++mismatches;
    EXPECT_EQ(mismatches, 0u);
    // After a read index of 0 and 768 reads: read state, write index 1.
    EXPECT_EQ(pc.io.in8(0x3C7), 0x03);
    EXPECT_EQ(pc.io.in8(0x3C8), 0x01);
    EXPECT_EQ(pc.vga.dac().read_index(), 0x00);
}

TEST(VgaDac, AWriteTakesEffectOnlyWithTheThirdComponent)
{
    VgaParts pc;
    pc.vga.dac().set_entry(5, {1, 2, 3});
    pc.io.out8(0x3C8, 5);
    pc.io.out8(0x3C9, 0x10);
    pc.io.out8(0x3C9, 0x20);
    EXPECT_EQ(pc.vga.dac().entry(5), (pc::Rgb666{1, 2, 3}));
    pc.io.out8(0x3C9, 0x30);
    EXPECT_EQ(pc.vga.dac().entry(5), (pc::Rgb666{0x10, 0x20, 0x30}));
    EXPECT_EQ(pc.vga.dac().write_index(), 6);
}

TEST(VgaDac, WritingTheWriteIndexMidReadRestartsTheComponentButNotTheReadIndex)
{
    VgaParts pc;
    for (uint8_t i = 0; i < 32; ++i)
        pc.vga.dac().set_entry(i, {i, static_cast<uint8_t>(i + 1), static_cast<uint8_t>(i + 2)});
    pc.io.out8(0x3C7, 10);
    pc.io.in8(0x3C9);  // red of 10
    pc.io.in8(0x3C9);  // green of 10
    pc.io.out8(0x3C8, 20);
    // The reads go on from the old read index (10, not 20), with the
    // component counter back at red.
    EXPECT_EQ(pc.io.in8(0x3C9), 10);  // red of entry 10 again
    EXPECT_EQ(pc.io.in8(0x3C9), 11);
    EXPECT_EQ(pc.io.in8(0x3C9), 12);
    EXPECT_EQ(pc.io.in8(0x3C9), 11);  // red of entry 11
}

TEST(VgaDac, PeekingTheDataPortChangesNothing)
{
    VgaParts pc;
    pc.vga.dac().set_entry(7, {9, 8, 7});
    pc.io.out8(0x3C7, 7);
    EXPECT_EQ(pc.io.peek8(0x3C9), 9);
    EXPECT_EQ(pc.io.peek8(0x3C9), 9);
    EXPECT_EQ(pc.io.in8(0x3C9), 9);
    EXPECT_EQ(pc.io.in8(0x3C9), 8);
}

TEST(VgaDac, BiosBlockSetAndReadRoundTripMasked)
{
    VgaParts pc;
    constexpr uint16_t seg = 0x2000;
    std::vector<uint8_t> table(768);
    for (unsigned i = 0; i < 768; ++i)
        table[i] = pattern(i);
    pc.memory.write_block(pc::linear(seg, 0), table.data(), table.size());
    pc::Regs r;
    r.ax = 0x1012;
    r.bx = 0;
    r.cx = 256;
    r.es = seg;
    r.dx = 0;
    pc::Regs out = pc.int10(r);
    EXPECT_EQ(out.ax, 0x1012);

    r.ax = 0x1017;
    r.dx = 0x0400;
    pc.int10(r);
    std::vector<uint8_t> back(768);
    pc.memory.read_block(pc::linear(seg, 0x400), back.data(), back.size());
    for (unsigned i = 0; i < 768; ++i)
        ASSERT_EQ(back[i], table[i] & 0x3F) << "byte " << i;
    // And port reads agree with what the BIOS wrote.
    pc.io.out8(0x3C7, 0x80);
    EXPECT_EQ(pc.io.in8(0x3C9), table[0x80 * 3] & 0x3F);
}

TEST(VgaDac, BiosBlockGoesThroughThePorts)
{
    VgaParts pc;
    uint8_t rgb[6] = {1, 2, 3, 4, 5, 6};
    pc.memory.write_block(0x20000, rgb, sizeof rgb);
    pc::Regs r;
    r.ax = 0x1012;
    r.bx = 0x40;
    r.cx = 2;
    r.es = 0x2000;
    pc.io.set_tracing(true);
    pc.int10(r);
    const auto& trace = pc.io.trace();
    ASSERT_EQ(trace.size(), 7u);
    EXPECT_EQ(trace[0].port, 0x3C8);
    EXPECT_EQ(trace[0].value, 0x40);
    for (unsigned i = 0; i < 6; ++i) {
        EXPECT_EQ(trace[1 + i].port, 0x3C9);
        EXPECT_EQ(trace[1 + i].value, rgb[i]);
    }
}

TEST(VgaDac, BiosBlockLeavesTheDacAndTheTraceAsPortWritesByHandDo)
{
    // A full table, with a component left pending before it, by the BIOS
    // and by hand: the same accesses at the same times, the same DAC.
    std::vector<uint8_t> table(256 * 3);
    for (unsigned i = 0; i < table.size(); ++i)
        table[i] = pattern(i);
    VgaParts bios, hand;
    for (VgaParts* pc : {&bios, &hand}) {
        pc->io.out8(0x3C9, 0x11);  // a component pending before the block
        pc->io.set_tracing(true);
    }
    bios.memory.write_block(0x20000, table.data(), table.size());
    pc::Regs r;
    r.ax = 0x1012;
    r.bx = 0x10;
    r.cx = 256;
    r.es = 0x2000;
    bios.int10(r);
    hand.clock.advance(pc::bios_call_cycles);
    hand.io.out8(0x3C8, 0x10);
    for (uint8_t v : table)
        hand.io.out8(0x3C9, v);
    EXPECT_EQ(bios.io.trace(), hand.io.trace());
    EXPECT_EQ(bios.clock.now(), hand.clock.now());
    for (unsigned i = 0; i < 256; ++i) {
        const auto a = bios.vga.dac().entry(static_cast<uint8_t>(i));
        const auto b = hand.vga.dac().entry(static_cast<uint8_t>(i));
        ASSERT_TRUE(a.r == b.r && a.g == b.g && a.b == b.b) << "register " << i;
    }
    EXPECT_EQ(bios.vga.dac().write_index(), hand.vga.dac().write_index());
    // The cycle state too: one more component ends the same way in both.
    for (VgaParts* pc : {&bios, &hand})
        pc->io.out8(0x3C9, 0x01);
    EXPECT_EQ(bios.io.in8(0x3C9), hand.io.in8(0x3C9));
}

TEST(VgaDac, ABlockOfDataWritesIsEachWriteInTurn)
{
    // Blocks that start inside a cycle, end inside one, or hold no whole
    // register; afterwards a write, a read and a write again bring back a
    // component the block left pending.
    std::vector<uint8_t> values(800);
    for (unsigned i = 0; i < values.size(); ++i)
        values[i] = pattern(i);
    for (unsigned before : {0u, 1u, 2u}) {
        for (size_t count : {size_t{0}, size_t{1}, size_t{2}, size_t{3}, size_t{4}, size_t{5}, size_t{767},
                             size_t{768}, size_t{769}, size_t{800}}) {
            SCOPED_TRACE(testing::Message() << before << " components before, " << count << " in the block");
            pc::Dac block, each;
            for (pc::Dac* dac : {&block, &each}) {
                dac->write_index_w(0xFE);
                for (unsigned k = 0; k < before; ++k)
                    dac->data_w(static_cast<uint8_t>(0x30 + k));
            }
            block.data_w_block(values.data(), count);
            for (size_t i = 0; i < count; ++i)
                each.data_w(values[i]);
            for (pc::Dac* dac : {&block, &each}) {
                dac->read_index_w(0x05);
                dac->write_index_w(0x40);
                dac->data_w(0x01);
                dac->data_r();
                dac->data_w(0x02);
            }
            for (unsigned i = 0; i < 256; ++i)
                ASSERT_EQ(block.entry(static_cast<uint8_t>(i)), each.entry(static_cast<uint8_t>(i))) << "register " << i;
            EXPECT_EQ(block.write_index(), each.write_index());
        }
    }
}

TEST(VgaDac, BiosSingleRegisterSetAndReadAreMasked)
{
    VgaParts pc;
    pc::Regs out = pc.int10(0x1010, 0x0021, 0x403F, 0x7F00);  // BX reg, CH green, CL blue, DH red
    EXPECT_EQ(out.ax, 0x1010);
    pc::Regs back = pc.int10(0x1015, 0x0021);
    EXPECT_EQ(back.dh(), 0x3F);
    EXPECT_EQ(back.ch(), 0x00);
    EXPECT_EQ(back.cl(), 0x3F);
}

TEST(VgaDac, BlockWithMoreThan256EntriesWrapsTheIndex)
{
    VgaParts pc;
    std::vector<uint8_t> table(257 * 3, 0);
    table[256 * 3] = 0x2A;  // the 257th entry lands on register 0
    pc.memory.write_block(0x20000, table.data(), table.size());
    pc::Regs r;
    r.ax = 0x1012;
    r.cx = 257;
    r.es = 0x2000;
    pc.int10(r);
    EXPECT_EQ(pc.vga.dac().entry(0).r, 0x2A);
}

TEST(VgaDac, ModeSetLeavesPelMaskAndIndicesAsABiosDoes)
{
    VgaParts pc;
    pc.io.out8(0x3C6, 0x0F);
    pc.set_mode(0x13);
    EXPECT_EQ(pc.io.in8(0x3C6), 0xFF);
    EXPECT_EQ(pc.io.in8(0x3C7), 0x00);
    EXPECT_EQ(pc.io.in8(0x3C8), 0x00);
    for (uint8_t i = 0xF8; i != 0; ++i)
        EXPECT_EQ(pc.vga.dac().entry(i), (pc::Rgb666{0, 0, 0})) << int(i);
    // The default palette's landmarks: light grey, white and the first pure blue.
    EXPECT_EQ(pc.vga.dac().entry(0x07), (pc::Rgb666{0x2A, 0x2A, 0x2A}));
    EXPECT_EQ(pc.vga.dac().entry(0x0F), (pc::Rgb666{0x3F, 0x3F, 0x3F}));
    EXPECT_EQ(pc.vga.dac().entry(0x1F), (pc::Rgb666{0x3F, 0x3F, 0x3F}));
    EXPECT_EQ(pc.vga.dac().entry(0x20), (pc::Rgb666{0x00, 0x00, 0x3F}));
    EXPECT_EQ(pc.vga.dac().entry(0x28), (pc::Rgb666{0x3F, 0x00, 0x00}));
    EXPECT_EQ(pc.vga.dac().entry(0x30), (pc::Rgb666{0x00, 0x3F, 0x00}));
}

}  // namespace

// A table longer than the DAC (the BIOS's own buffer on the stack holds 256
// registers; past that it takes a block of the heap): the index wraps and the
// later registers win, as port writes by hand give them.
TEST(VgaDac, BiosBlockLongerThanTheDacWrapsAsPortWritesDo)
{
    std::vector<uint8_t> table(300 * 3);
    for (unsigned i = 0; i < table.size(); ++i)
        table[i] = static_cast<uint8_t>(i * 7 + i / 3);
    VgaParts bios, hand;
    bios.io.set_tracing(true);
    hand.io.set_tracing(true);
    bios.memory.write_block(0x20000, table.data(), table.size());
    pc::Regs r;
    r.ax = 0x1012;
    r.bx = 0x10;
    r.cx = 300;
    r.es = 0x2000;
    bios.int10(r);
    hand.clock.advance(pc::bios_call_cycles);
    hand.io.out8(0x3C8, 0x10);
    for (uint8_t v : table)
        hand.io.out8(0x3C9, v);
    EXPECT_EQ(bios.io.trace(), hand.io.trace());
    EXPECT_EQ(bios.vga.dac().bytes(), hand.vga.dac().bytes());
    EXPECT_EQ(bios.vga.dac().entry(0x10 + 299 - 256).r, table[299 * 3] & 0x3F);  // register 3Bh holds table entry 299
}
