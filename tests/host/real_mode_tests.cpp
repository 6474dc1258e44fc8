// The real-mode access services and far pointers: interrupts with a
// register block, real_pointer's normalised address and limit, its release,
// real_address_of, and what a far pointer may reach.
#include <cstring>

#include "host/cpu.h"
#include "host/real_mode.h"
#include "host_fixture.h"

namespace hosttest {
namespace {

using namespace dosgfx;

using RealModeTest = HostTest;

// Each register gets its own position, counted from 1, so reading the block as ten consecutive
// words must give 1 to 10. A reordered field or padding between fields would put a wrong number in
// some word.
TEST_F(RealModeTest, RealRegsHasItsFieldsInTheAgreedOrder)
{
    RealRegs regs;
    auto* words = reinterpret_cast<uint16_t*>(&regs);
    regs.ds = 1, regs.es = 2, regs.di = 3, regs.si = 4, regs.bp = 5;
    regs.sp = 6, regs.bx = 7, regs.dx = 8, regs.cx = 9, regs.ax = 10;
    for (uint16_t i = 0; i < 10; ++i)
        EXPECT_EQ(words[i], i + 1);
}

TEST_F(RealModeTest, InterruptPassesTheBlockAndStoresAllTenFields)
{
    // A service of our own shows what arrives and changes every register.
    pc::Regs seen;
    // The handler copies the registers before overwriting them, so seen holds the arriving values
    // and the block written back holds the new ones. Each register gets a different value, so two
    // swapped fields would show.
    machine.interrupts().set(0x60, [&](pc::Regs& r) {
        seen = r;
        r.ax = 0xA0A0, r.bx = 0xB0B0, r.cx = 0xC0C0, r.dx = 0xD0D0;
        r.si = 0x5151, r.di = 0xD1D1, r.bp = 0xB9B9, r.ds = 0xD5D5, r.es = 0xE5E5;
        r.sp = 0x1234;
        r.set_flag(pc::flag::carry, true);
    });
    // The initialisers follow the field order ds, es, di, si, bp, sp, bx, dx, cx, ax, which is why
    // BX is 0x7777 and AX is 0xAAAA.
    RealRegs in{0x1111, 0x2222, 0x3333, 0x4444, 0x5555, 0x6666, 0x7777, 0x8888, 0x9999, 0xAAAA};
    RealRegs out;
    uint16_t flags = real_interrupt(0x60, &in, &out);
    EXPECT_EQ(seen.ds, 0x1111);
    EXPECT_EQ(seen.es, 0x2222);
    EXPECT_EQ(seen.di, 0x3333);
    EXPECT_EQ(seen.si, 0x4444);
    EXPECT_EQ(seen.bp, 0x5555);
    EXPECT_NE(seen.sp, 0x6666);  // the caller's SP is not passed in
    EXPECT_EQ(seen.bx, 0x7777);
    EXPECT_EQ(seen.dx, 0x8888);
    EXPECT_EQ(seen.cx, 0x9999);
    EXPECT_EQ(seen.ax, 0xAAAA);
    // The sixth word is SP: it comes back as 0, neither the 0x6666 passed in nor the 0x1234 the
    // handler set.
    RealRegs expected{0xD5D5, 0xE5E5, 0xD1D1, 0x5151, 0xB9B9, 0, 0xB0B0, 0xD0D0, 0xC0C0, 0xA0A0};
    EXPECT_EQ(std::memcmp(&out, &expected, sizeof out), 0);
    EXPECT_TRUE(flags & pc::flag::carry);
    // One block as both, as every caller uses it.
    real_interrupt(0x60, &in, &in);
    EXPECT_EQ(in.ax, 0xA0A0);
    EXPECT_EQ(in.sp, 0);
}

TEST_F(RealModeTest, InterruptReachesTheVideoBios)
{
    RealRegs regs;
    regs.ax = 0x0F00;
    real_interrupt(0x10, &regs, &regs);
    EXPECT_EQ(regs.ax, 0x5003);  // 80 columns, mode 03h as booted
    // A vector outside 0..255 changes nothing.
    RealRegs odd;
    odd.ax = 0x0F00;
    // The low byte of 0x110 is 0x10, so a number cut to eight bits would reach the video service
    // and return 0x5003 in AX.
    real_interrupt(0x110, &odd, &odd);
    EXPECT_EQ(odd.ax, 0x0F00);
}

TEST_F(RealModeTest, CpuInterruptCarriesTheFlagsBothWays)
{
    CpuRegs regs;
    regs.ax = 0x0100;  // int 16h AH=01h: is a key waiting?
    machine.keyboard().clear_buffer();
    cpu_interrupt(0x16, regs);
    EXPECT_TRUE(regs.zero_flag());
    // A stored key is a word with the scan code in the high byte (1E) and the character in the low
    // byte (61, 'a'). The same word comes back in AX.
    machine.keyboard().store(0x1E61);
    // AX carries both the request and the answer, so the function number is loaded again before
    // the second call.
    regs.ax = 0x0100;
    cpu_interrupt(0x16, regs);
    EXPECT_FALSE(regs.zero_flag());
    EXPECT_EQ(regs.ax, 0x1E61);
    cpu_disable_interrupts();
    EXPECT_FALSE(machine.interrupt_flag());
    cpu_enable_interrupts();
    EXPECT_TRUE(machine.interrupt_flag());
}

TEST_F(RealModeTest, PortHelpersGoToTheBus)
{
    // Tracing has to be on before the first access, because the checks below index the entries by
    // access order.
    machine.io().set_tracing(true);
    cpu_out8(0x3C8, 5);
    cpu_out16(0x3D4, 0x0C0D);
    uint8_t status = cpu_in8(0x3DA);
    (void)status;
    (void)cpu_in16(0x3C8);
    const auto& trace = machine.io().trace();
    // Two byte accesses and two word accesses make four entries, so a word access is one entry and
    // not two. The assertion also stops the test before a short trace is indexed.
    ASSERT_EQ(trace.size(), 4u);
    EXPECT_EQ(trace[0].port, 0x3C8);
    EXPECT_EQ(trace[0].value, 5);
    EXPECT_EQ(trace[1].port, 0x3D4);
    EXPECT_EQ(trace[1].width, pc::IoWidth::word);
    EXPECT_EQ(trace[2].dir, pc::IoDir::in);
}

// The inputs stand offset first, in real_pointer's argument order, while the expected FarPtr
// stands selector, offset, limit.
struct PointerCase {
    uint16_t offset, segment, size;
    FarPtr expected;
};

TEST_F(RealModeTest, RealPointerIsNormalisedAndKeepsItsLimit)
{
    // For 1000:0123 the offset gives 0x12 paragraphs and a remainder of 3, hence 1012:0003; both
    // forms name linear 0x10123. FFFF:0010 would be linear 0x100000, just past the first megabyte.
    const PointerCase cases[] = {
        {0x0000, 0xB800, 0x8000, {0xB800, 0x0000, 0x8000}},
        {0x0000, 0xA000, 0, {0xA000, 0x0000, 0x10000}},      // size 0 is 64 KB
        {0x0000, 0x0040, 256, {0x0040, 0x0000, 256}},
        {0x0123, 0x1000, 16, {0x1012, 0x0003, 16}},          // segment + offset / 16 : offset mod 16
        {0xFFFF, 0x0000, 1, {0x0FFF, 0x000F, 1}},
        {0x0000, 0x0000, 256, {0x0000, 0x0000, 256}},        // the vector table is not null
        {0x0010, 0xFFFF, 1, {}},                             // past FFFF:000F: null
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.segment << ":" << c.offset);
        FarPtr p = real_pointer(c.offset, c.segment, c.size);
        EXPECT_EQ(p, c.expected);
        // Validity hangs on the limit and not the address: 0000:0000 with limit 256 is a usable
        // pointer, while the empty one has limit 0.
        EXPECT_EQ(static_cast<bool>(p), c.expected.limit != 0);
        if (p) {
            EXPECT_EQ(far_linear(p), pc::linear(c.segment, c.offset));
        }
        // The null result is released too, and the count must still end at 0.
        EXPECT_EQ(real_pointer_release(p), 0);
    }
    EXPECT_EQ(host.usage().real_pointers, 0u);
}

TEST_F(RealModeTest, RealPointersAreCountedUntilReleased)
{
    FarPtr text = real_pointer(0, 0xB800, 0x8000);
    FarPtr window = real_pointer(0, 0xA000, 0);
    // A second pointer to the same address counts separately, so the text buffer accounts for two
    // of the three.
    FarPtr again = real_pointer(0, 0xB800, 0x8000);
    EXPECT_EQ(host.usage().real_pointers, 3u);
    real_pointer_release(text);
    EXPECT_EQ(host.usage().real_pointers, 2u);
    real_pointer_release(again);
    real_pointer_release(window);
    real_pointer_release(window);  // one too many: nothing to give back
    EXPECT_EQ(host.usage().real_pointers, 0u);
}

TEST_F(RealModeTest, RealAddressOf)
{
    struct Case {
        FarPtr p;
        uint32_t expected;
    };
    // The result packs the segment in the high word and the offset in the low word: 1000:0123
    // becomes 1012:0003, returned as 0x10120003.
    const Case cases[] = {
        {{0xB800, 0x0000, 1}, 0xB8000000},
        {{0x1000, 0x0123, 1}, 0x10120003},  // normalised: offset 0..15
        {{0x0040, 0x0010, 1}, 0x00410000},
        {{0xFFFF, 0x000F, 1}, 0xFFFF000F},  // the last byte below 1 MB
        {{0xFFFF, 0x0010, 1}, 0},           // at 1 MB: none
        {{0xFFFF, 0xFFFF, 1}, 0},
        {{}, 0},                            // null
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.p.selector << ":" << c.p.offset);
        EXPECT_EQ(real_address_of(c.p), c.expected);
    }
    EXPECT_EQ(in_protected_mode(), 0);
}

TEST_F(RealModeTest, FarPointersStopAtTheirLimit)
{
    FarPtr p = real_pointer(0, 0x2000, 16);
    far_fill(p, 0, 0xAB, 16);
    // Bytes 14 and 15 are the last word that fits under a limit of 16.
    EXPECT_EQ(far_read16(p, 14), 0xABAB);
    struct Case {
        const char* name;
        // The access is wrapped in a function so that it runs inside EXPECT_THROW and not while
        // the table is built.
        std::function<void()> access;
    };
    // The huge index plus one wraps to 0 in 32 bits, so a check that simply added would let it
    // through. In the case past 1 MB, index 0xFFF0 is below the limit of 0x10000, so the fault
    // must come from the address. The video span is within its limit as well and is refused for
    // where it lies.
    const Case cases[] = {
        {"byte at the limit", [&] { far_write8(p, 16, 0); }},
        {"word across the limit", [&] { far_read16(p, 15); }},
        {"copy past the limit", [&] { far_copy_in(p, 8, "0123456789", 10); }},
        {"fill past the limit", [&] { far_fill(p, 1, 0, 16); }},
        {"huge index", [&] { far_read8(p, 0xFFFFFFFF); }},
        {"span past the limit", [&] { far_span(p, 0, 17); }},
        {"advance past the limit", [&] { far_advance(p, 17); }},
        {"null pointer", [] { far_read8(null_far, 0); }},
        {"past 1 MB", [] { far_read8(FarPtr{0xFFFF, 0x0010, 0x10000}, 0xFFF0); }},
        {"span of video memory", [] { far_span(FarPtr{0xA000, 0, 0x10000}, 0, 16); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(c.access(), FarPointerFault);
    }
    // Nothing past the block changed.
    EXPECT_EQ(machine.memory().read8(0x20010), 0);
    real_pointer_release(p);
}

TEST_F(RealModeTest, AdvanceShrinksTheLimitAndCarriesIntoTheSegment)
{
    // 1000:FFF0 is linear 0x1FFF0; adding 0x20 gives 0x20010, which is 2001:0000. The limit drops
    // by the same 0x20, from 0x100 to 0xE0, so the end of the block stays put.
    FarPtr p{0x1000, 0xFFF0, 0x100};
    FarPtr q = far_advance(p, 0x20);
    EXPECT_EQ(far_linear(q), far_linear(p) + 0x20);
    EXPECT_EQ(q.limit, 0xE0u);
    EXPECT_EQ(q.selector, 0x2001);  // carried past the end of the segment
    EXPECT_EQ(q.offset, 0x0000);
    // Without a carry the segment is kept: the result is 1000:0020, not the normalised 1002:0000.
    FarPtr r = far_advance(FarPtr{0x1000, 0x10, 0x40}, 0x10);
    EXPECT_EQ(r, (FarPtr{0x1000, 0x20, 0x30}));
}

TEST_F(RealModeTest, VideoMemoryGoesThroughTheAdapter)
{
    // The colour text buffer shows what is written through a pointer to it.
    FarPtr text = real_pointer(0, 0xB800, 0x8000);
    // A text cell is a character byte followed by its attribute, so these four bytes fill two
    // cells and offset 2 is the second character.
    far_copy_in(text, 0, "H\x1E" "i\x1E", 4);
    EXPECT_EQ(screen_char(0, 0), 'H');
    EXPECT_EQ(screen_attr(0, 1), 0x1E);
    // far_copy between conventional memory and video memory.
    FarPtr block = host_fixed_alloc(4);
    far_copy(block, 0, text, 0, 4);
    EXPECT_EQ(far_read8(block, 2), 'i');
    // A row is 80 cells of two bytes, so offset 160 is the start of row 1.
    far_copy(text, 160, block, 0, 4);
    EXPECT_EQ(screen_char(1, 0), 'H');
    // Overlapping copies within conventional memory move like memmove.
    FarPtr buffer = host_fixed_alloc(8);
    far_copy_in(buffer, 0, "abcdefgh", 8);
    // Source and destination share bytes 2 to 5. A plain forward byte copy would reread what it
    // had just written and leave "abababab".
    far_copy(buffer, 2, buffer, 0, 6);
    std::string moved(8, '\0');
    far_copy_out(moved.data(), buffer, 0, 8);
    EXPECT_EQ(moved, "ababcdef");
    host_fixed_free(block);
    host_fixed_free(buffer);
    real_pointer_release(text);
}

TEST_F(RealModeTest, StrlenIsBoundedByTheLimit)
{
    FarPtr p = host_fixed_alloc(8);
    // The explicit length of 8 stores the bytes after the embedded zero too, so the answer 3 comes
    // from finding that zero.
    far_copy_in(p, 0, "abc\0efgh", 8);
    EXPECT_EQ(far_strlen(p), 3u);
    far_copy_in(p, 0, "abcdefgh", 8);
    EXPECT_EQ(far_strlen(p), 8u);  // no zero before the limit
    // The length of a null pointer is 0 without a fault, whereas far_read8 on it throws.
    EXPECT_EQ(far_strlen(null_far), 0u);
    host_fixed_free(p);
}

}  // namespace
}  // namespace hosttest
