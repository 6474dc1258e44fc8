// The 1 MB address space: what answers where, routed regions receiving whole
// blocks, open bus, ROM write protection and the wrap at 1 MB.
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "pc/memory.h"

namespace {

using pc::Memory;

// A routed region that keeps its bytes and counts how it was called.
class RecordingRegion : public pc::MemoryRegion {
public:
    explicit RecordingRegion(size_t size) : bytes(size, 0) {}
    uint8_t read8(uint32_t offset) override
    {
        ++byte_reads;
        return bytes.at(offset);
    }
    void write8(uint32_t offset, uint8_t value) override
    {
        ++byte_writes;
        bytes.at(offset) = value;
    }
    void read_block(uint32_t offset, uint8_t* dst, size_t count) override
    {
        block_calls.push_back({'r', offset, count});
        for (size_t i = 0; i < count; ++i)
            dst[i] = bytes.at(offset + i);
    }
    void write_block(uint32_t offset, const uint8_t* src, size_t count) override
    {
        block_calls.push_back({'w', offset, count});
        for (size_t i = 0; i < count; ++i)
            bytes.at(offset + i) = src[i];
    }
    void fill(uint32_t offset, uint8_t value, size_t count) override
    {
        block_calls.push_back({'f', offset, count});
        for (size_t i = 0; i < count; ++i)
            bytes.at(offset + i) = value;
    }
    struct Call {
        char kind;
        uint32_t offset;
        size_t count;
        bool operator==(const Call&) const = default;
    };
    std::vector<uint8_t> bytes;
    std::vector<Call> block_calls;
    int byte_reads = 0;
    int byte_writes = 0;
};

// What a write of 5Ah then a read gives at each kind of address, before any
// region is mapped: RAM keeps it, ROM keeps its 00h, open bus floats at FFh.
TEST(Memory, EachAreaAnswersAsItsKind)
{
    struct Case {
        uint32_t address;
        uint8_t read_back;
    };
    const Case cases[] = {
        {0x00000, 0x5A}, {0x00400, 0x5A}, {0x9FFFF, 0x5A},  // conventional RAM
        {0xA0000, 0xFF}, {0xB8000, 0xFF}, {0xBFFFF, 0xFF},  // video window, nothing mapped yet
        {0xC0000, 0x00}, {0xC7FFF, 0x00},                   // video BIOS ROM
        {0xC8000, 0xFF}, {0xEFFFF, 0xFF},                   // nothing there
        {0xF0000, 0x00}, {0xFFFFF, 0x00},                   // system ROM
    };
    Memory memory;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.address);
        memory.write8(c.address, 0x5A);
        EXPECT_EQ(memory.read8(c.address), c.read_back);
        uint8_t block = 0;
        memory.read_block(c.address, &block, 1);
        EXPECT_EQ(block, c.read_back);
    }
}

TEST(Memory, RomIsWriteProtectedForEveryKindOfWriteButLoadsThroughPlainSpan)
{
    Memory memory;
    auto rom = memory.plain_span(0xC0000, 4);
    rom[0] = 0x11;
    rom[1] = 0x22;
    memory.write8(0xC0000, 0xEE);
    memory.write16(0xC0000, 0xEEEE);
    memory.write32(0xC0000, 0xEEEEEEEE);
    const uint8_t junk[4] = {0xEE, 0xEE, 0xEE, 0xEE};
    memory.write_block(0xC0000, junk, 4);
    memory.fill(0xC0000, 0xEE, 4);
    EXPECT_EQ(memory.read16(0xC0000), 0x2211);
    EXPECT_EQ(memory.read16(0xC0002), 0x0000);
}

TEST(Memory, WordsAreLittleEndianAndWrapAtOneMegabyte)
{
    Memory memory;
    memory.write32(0x1000, 0x44332211);
    EXPECT_EQ(memory.read8(0x1000), 0x11);
    EXPECT_EQ(memory.read8(0x1003), 0x44);
    EXPECT_EQ(memory.read16(0x1001), 0x3322);

    // FFFFFh is the last ROM byte; the next byte is 00000h, as with A20 off.
    memory.plain_span(0xFFFFF, 1)[0] = 0xAB;
    memory.write8(0x00000, 0xCD);
    EXPECT_EQ(memory.read16(0xFFFFF), 0xCDAB);
    EXPECT_EQ(memory.read8(0x100000 + 0x10), memory.read8(0x10));
    uint8_t pair[2] = {};
    memory.read_block(0xFFFFF, pair, 2);
    EXPECT_EQ(pair[0], 0xAB);
    EXPECT_EQ(pair[1], 0xCD);
}

TEST(Memory, RoutedRegionGetsWholeBlocksWithItsOwnOffsets)
{
    Memory memory;
    RecordingRegion window(0x10000);
    memory.map(0xA0000, 0x10000, &window);

    // A 16 KB copy into the window is one call, not 16,384.
    std::vector<uint8_t> picture(0x4000);
    for (size_t i = 0; i < picture.size(); ++i)
        picture[i] = static_cast<uint8_t>(i * 7);
    memory.write_block(0xA1000, picture.data(), picture.size());
    ASSERT_EQ(window.block_calls.size(), 1u);
    EXPECT_EQ(window.block_calls[0], (RecordingRegion::Call{'w', 0x1000, 0x4000}));
    EXPECT_EQ(window.byte_writes, 0);
    EXPECT_EQ(window.bytes[0x1000 + 3], 21);

    // A block that starts in RAM and runs into the window: RAM takes its
    // part, the region gets the rest from offset 0.
    window.block_calls.clear();
    std::vector<uint8_t> straddle(0x20, 0x77);
    memory.write_block(0x9FFF0, straddle.data(), straddle.size());
    EXPECT_EQ(memory.read8(0x9FFF0), 0x77);
    EXPECT_EQ(memory.read8(0x9FFFF), 0x77);
    ASSERT_EQ(window.block_calls.size(), 1u);
    EXPECT_EQ(window.block_calls[0], (RecordingRegion::Call{'w', 0, 0x10}));

    // Reads and fills route the same way; byte access reaches read8/write8.
    window.block_calls.clear();
    std::vector<uint8_t> back(0x4000);
    memory.read_block(0xA1000, back.data(), back.size());
    EXPECT_EQ(back, picture);
    memory.fill(0xA8000, 0x3C, 0x100);
    EXPECT_EQ((window.block_calls[1]), (RecordingRegion::Call{'f', 0x8000, 0x100}));
    memory.write8(0xAFFFF, 0x99);
    EXPECT_EQ(window.bytes[0xFFFF], 0x99);
    EXPECT_EQ(memory.read8(0xAFFFF), 0x99);
}

TEST(Memory, BlockOverMixedAreasKeepsEachAreasRules)
{
    Memory memory;
    // RAM below, open bus from C8000h: a read over both gives RAM bytes then FFh.
    memory.fill(0x9FF00, 0x42, 0x100);
    std::vector<uint8_t> buffer(0x200, 0);
    memory.read_block(0x9FF00, buffer.data(), buffer.size());
    EXPECT_EQ(buffer[0xFF], 0x42);
    EXPECT_EQ(buffer[0x100], 0xFF);  // A0000h: nothing mapped

    // A fill from RAM into ROM changes only the RAM.
    memory.plain_span(0xF0000, 1)[0] = 0x5E;
    memory.fill(0x9FFF0, 0x00, 0x10);  // stays in RAM
    memory.fill(0xEFFF0, 0x11, 0x20);  // open bus then ROM
    EXPECT_EQ(memory.read8(0xF0000), 0x5E);
}

TEST(Memory, BadMapsAreRefused)
{
    struct Case {
        uint32_t base;
        uint32_t length;
        const char* why;
    };
    const Case cases[] = {
        {0x90000, 0x10000, "inside conventional RAM"},
        {0xA0100, 0x800, "base not page-aligned"},
        {0xA0000, 0x123, "length not page-aligned"},
        {0xA0000, 0, "empty"},
        {0xF8000, 0x10000, "runs past 1 MB"},
        {0xF8000, 0xFFFFF800, "length that wraps 32 bits"},
        {0x100000, 0x800, "base past 1 MB"},
    };
    RecordingRegion region(0x10000);
    for (const auto& c : cases) {
        Memory memory;
        EXPECT_THROW(memory.map(c.base, c.length, &region), std::invalid_argument) << c.why;
    }
    Memory memory;
    EXPECT_THROW(memory.map(0xA0000, 0x800, nullptr), std::invalid_argument);
    memory.map(0xA0000, 0x10000, &region);
    EXPECT_THROW(memory.map(0xA8000, 0x10000, &region), std::invalid_argument) << "overlap";
}

TEST(Memory, UnmapBringsBackWhatWasThereAndFreesTheSlot)
{
    Memory memory;
    memory.plain_span(0xC0000, 1)[0] = 0x55;
    RecordingRegion shadow(0x8000);
    memory.map(0xC0000, 0x8000, &shadow);
    shadow.bytes[0] = 0x66;
    EXPECT_EQ(memory.read8(0xC0000), 0x66);
    memory.unmap(0xC0000);
    EXPECT_EQ(memory.read8(0xC0000), 0x55) << "the ROM comes back, not open bus";
    memory.write8(0xC0000, 0x00);
    EXPECT_EQ(memory.read8(0xC0000), 0x55) << "and is still write-protected";

    // Mapping again and again reuses route slots (the page table holds 8 bits).
    RecordingRegion window(0x10000);
    for (int i = 0; i < 600; ++i) {
        memory.map(0xA0000, 0x10000, &window);
        memory.unmap(0xA0000);
    }
    EXPECT_EQ(memory.read8(0xA0000), 0xFF);
}

TEST(Memory, PlainSpanOnlyOverPlainMemory)
{
    Memory memory;
    EXPECT_EQ(memory.plain_span(0x0, 0xA0000).size(), 0xA0000u);
    EXPECT_EQ(memory.plain_span(0xF0000, 0x10000).size(), 0x10000u);
    EXPECT_THROW(memory.plain_span(0x9FFFF, 2), std::out_of_range) << "runs into the video window";
    EXPECT_THROW(memory.plain_span(0xD0000, 1), std::out_of_range) << "open bus";
    EXPECT_THROW(memory.plain_span(0xFFFFF, 2), std::out_of_range) << "past 1 MB";
    EXPECT_THROW(memory.plain_span(0x100000, 0), std::out_of_range);

    struct Case {
        uint32_t address;
        size_t count;
        bool conventional;
    };
    const Case cases[] = {
        {0, 0xA0000, true}, {0x9FFFF, 1, true}, {0x9FFFF, 2, false}, {0xA0000, 0, false}, {0x10, SIZE_MAX, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Memory::is_conventional(c.address, c.count), c.conventional) << std::hex << c.address;
}

TEST(Memory, TheA20GateOpensExtendedMemory)
{
    pc::Memory memory;
    // Off, as at power on: 1 MB + 5 is address 5.
    memory.write8(0x100005, 0x11);
    EXPECT_EQ(memory.read8(5), 0x11);
    EXPECT_FALSE(memory.is_plain_ram(0x100000, 16));

    memory.set_a20(true);
    memory.write8(0x100005, 0x22);
    EXPECT_EQ(memory.read8(5), 0x11) << "extended RAM is its own";
    EXPECT_EQ(memory.read8(0x100005), 0x22);
    EXPECT_TRUE(memory.is_plain_ram(0x100000, 16));
    EXPECT_TRUE(memory.is_plain_ram(pc::extended_end - 16, 16));
    EXPECT_FALSE(memory.is_plain_ram(pc::extended_end - 16, 17));

    // A block across the 1 MB line: its low part obeys the ROM below, its
    // high part lands in extended RAM; reads and fills split the same way.
    std::vector<uint8_t> bytes(32, 0x5A);
    memory.write_block(0x100000 - 16, bytes.data(), bytes.size());
    EXPECT_EQ(memory.read8(0xFFFF0), memory.plain_span(0xFFFF0, 1)[0]) << "the system ROM stays as it was";
    EXPECT_EQ(memory.read8(0x100000), 0x5A);
    EXPECT_EQ(memory.read8(0x10000F), 0x5A);
    memory.fill(0x100008, 0x33, 4);
    std::vector<uint8_t> back(16);
    memory.read_block(0x100000, back.data(), back.size());
    EXPECT_EQ(back[7], 0x5A);
    EXPECT_EQ(back[8], 0x33);
    EXPECT_EQ(back[11], 0x33);
    EXPECT_EQ(back[12], 0x5A);
    EXPECT_EQ(memory.plain_span(0x100008, 4)[0], 0x33);

    // Closed again, addresses wrap at 1 MB once more.
    memory.set_a20(false);
    EXPECT_EQ(memory.read8(0x100005), 0x11);
}

}  // namespace
