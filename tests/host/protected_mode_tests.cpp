// The real-mode access services on their protected-mode path: descriptors
// with base and limit, faults past a limit or through a dead selector, DOS
// blocks below 1 MB, blocks in extended memory, and interrupts from
// protected mode with their buffers copied through the transfer buffer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/cpu.h"
#include "host/far_ptr.h"
#include "host/real_mode.h"
#include "host_fixture.h"
#include "pc/memory.h"

namespace {

using namespace dosgfx;

// Defaults apart from `dpmi`, the switch that puts the far-pointer services on descriptors. It has
// to be a function because the fixture needs the finished config while constructing its base.
HostConfig extender_config()
{
    HostConfig config;
    config.dpmi = true;
    return config;
}

// GoogleTest builds a new fixture for each test, so every test boots its own machine and host and
// starts with its own descriptor table and accounting.
class ProtectedModeTest : public hosttest::HostTest {
protected:
    ProtectedModeTest() : HostTest(extender_config()) {}

    // True only when `access` raises FarPointerFault. Another exception type passes through and
    // fails the test, so a HostError cannot be mistaken for a fault.
    bool faults(auto&& access)
    {
        try {
            access();
        } catch (const FarPointerFault& e) {
            last_fault = e.what();
            return true;
        }
        return false;
    }
    // Text of the latest fault. An access that succeeds leaves the old text in place, so read it
    // only after `faults` has returned true.
    std::string last_fault;
};

TEST_F(ProtectedModeTest, ReportsTheExtender)
{
    EXPECT_EQ(in_protected_mode(), 1);
    // With A20 off, address bit 20 is masked and extended memory would wrap onto the first
    // megabyte.
    EXPECT_TRUE(machine.memory().a20());
}

TEST_F(ProtectedModeTest, DescriptorLimitsAreTheSizeAsked)
{
    // size asked -> bytes reachable (0 meaning 64 KB)
    const struct {
        uint16_t size;
        // Wider than `size`, since 65536 does not fit in 16 bits; that is why a size of 0 has to
        // stand for it.
        uint32_t bytes;
    } cases[] = {{1, 1}, {15, 15}, {16, 16}, {65535, 65535}, {0, 65536}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        // Arguments are offset, segment, size: 2000h:0010h is linear 2000h * 16 + 10h = 20010h,
        // which becomes the descriptor's base.
        FarPtr p = real_pointer(0x0010, 0x2000, c.size);
        ASSERT_TRUE(p);
        EXPECT_EQ(p.offset, 0);  // the base takes the offset
        EXPECT_EQ(p.limit, c.bytes);
        EXPECT_NE(p.selector, 0x2000);  // a selector, not the segment
        EXPECT_EQ(far_linear(p), 0x20010u);
        far_write8(p, c.bytes - 1, 0x5A);  // the last byte is inside
        EXPECT_EQ(machine.memory().read8(0x20010 + c.bytes - 1), 0x5A);
        EXPECT_TRUE(faults([&] { far_write8(p, c.bytes, 0); })) << "one byte past the limit";
        EXPECT_NE(last_fault.find("general protection fault"), std::string::npos) << last_fault;
        // The forged limit admits offset `c.bytes`, so a check against the pointer alone would let
        // the read through; the descriptor has to refuse it.
        EXPECT_TRUE(faults([&] { (void)far_read8(FarPtr{p.selector, 0, c.bytes + 1}, c.bytes); }))
            << "a pointer that claims more than its descriptor allows";
        EXPECT_EQ(real_pointer_release(p), 0);
    }
    EXPECT_EQ(host.usage().real_pointers, 0u);
}

TEST_F(ProtectedModeTest, ReleasedAndNullSelectorsFault)
{
    // The count is compared with this starting value, not with 0, so descriptors the host holds
    // for itself do not matter.
    const size_t before = host.live_descriptors();
    FarPtr p = real_pointer(0, 0xB800, 0x1000);
    far_write8(p, 0, 'A');
    real_pointer_release(p);
    EXPECT_EQ(host.live_descriptors(), before);
    EXPECT_TRUE(faults([&] { far_write8(p, 0, 'B'); })) << "through a released selector";
    EXPECT_NE(last_fault.find("names no descriptor"), std::string::npos) << last_fault;
    EXPECT_TRUE(faults([&] { far_write8(null_far, 0, 'B'); }));
    // Unlike null_far, this pointer claims 16 bytes, so the refusal must come from selector 0 and
    // not from an empty limit.
    EXPECT_TRUE(faults([&] { far_write8(FarPtr{0, 0, 16}, 0, 'B'); })) << "the null selector";
    // Still the first write's 'A': the refused writes faulted before touching memory.
    EXPECT_EQ(machine.memory().read8(0xB8000), 'A');

    // The descriptor is used again.
    FarPtr again = real_pointer(0, 0xB000, 0x10);
    // Selectors are recycled, so a stale copy of `p` would from here on name the new descriptor
    // instead of faulting.
    EXPECT_EQ(again.selector, p.selector);
    EXPECT_EQ(far_linear(again), 0xB0000u);
    real_pointer_release(again);
}

TEST_F(ProtectedModeTest, AFullTableGivesNullAndLeaksNothing)
{
    const size_t before = host.live_descriptors();
    std::vector<FarPtr> made;
    for (;;) {
        // Every pointer maps the same segment; aliases are allowed, and what runs out is
        // descriptors, not memory.
        FarPtr p = real_pointer(0, 0xA000, 0);
        if (!p)
            break;
        made.push_back(p);
        // Ends the loop if the table never reports that it is full.
        ASSERT_LE(made.size(), ProtectedModeAddressSpace::table_size);
    }
    EXPECT_EQ(made.size() + before, ProtectedModeAddressSpace::table_size - 1);  // index 0 is never used
    EXPECT_FALSE(low_memory_alloc(16)) << "no selector for a DOS block either";
    // A DOS block needs both memory and a selector; when the selector fails, the memory must not
    // stay allocated.
    EXPECT_EQ(impl().dos_memory.stats().fixed_blocks, 0u) << "the DOS block was given back";
    EXPECT_THROW(host_fixed_alloc(16), HostError) << "fixed memory raises the host's error";
    for (FarPtr p : made)
        real_pointer_release(p);
    EXPECT_EQ(host.live_descriptors(), before);
    EXPECT_EQ(host.usage(), Host::Usage{});
}

TEST_F(ProtectedModeTest, DosBlocksLieBelowOneMegabyteRoundedToParagraphs)
{
    const struct {
        uint32_t asked;
        uint32_t limit;  // 0: refused
    } cases[] = {{1, 16}, {16, 16}, {17, 32}, {1000, 1008}, {65535, 65536}, {65536, 65536}, {65537, 0}, {0, 0}};
    // Sizes round up to 16-byte paragraphs: 17 takes two (32 bytes), 1000 takes 63 (1008 bytes).
    // Zero and anything over 64 KB give a null pointer, whose limit of 0 matches the table.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked);
        FarPtr block = low_memory_alloc(c.asked);
        EXPECT_EQ(block.limit, c.limit);
        if (!block)
            continue;
        uint32_t real = real_address_of(block);
        ASSERT_NE(real, 0u);
        EXPECT_LE(real & 0xFFFF, 15u);
        uint32_t linear = ((real >> 16) << 4) + (real & 0xFFFF);
        // The block may end exactly at `conventional_end`, hence the + 1 with a strict comparison.
        EXPECT_LT(linear + c.limit, pc::conventional_end + 1);
        EXPECT_EQ(linear, far_linear(block));
        far_write8(block, c.limit - 1, 1);
        EXPECT_TRUE(faults([&] { far_write8(block, c.limit, 1); }));
        EXPECT_EQ(host.usage().fixed_blocks, 1u) << "counted as a fixed block, as in real mode";
        low_memory_free(block);
    }
    EXPECT_EQ(host.usage(), Host::Usage{});
}

TEST_F(ProtectedModeTest, HostBlocksLiveInExtendedMemory)
{
    FarPtr fixed = host_fixed_alloc(100);
    EXPECT_GE(far_linear(fixed), pc::extended_base);
    EXPECT_EQ(real_address_of(fixed), 0u) << "above 1 MB: no real-mode address";
    far_fill(fixed, 0, 0x77, 100);
    EXPECT_EQ(far_span(fixed, 0, 100)[99], 0x77) << "extended RAM is plain RAM";
    host_fixed_free(fixed);
    EXPECT_TRUE(faults([&] { far_write8(fixed, 0, 1); })) << "a freed block's selector is dead";

    BlockHandle handle = host_block_alloc(200000, 0);
    ASSERT_NE(handle, 0u);
    FarPtr big = host_block_lock(handle);
    // Locks are counted: after two locks the first unlock leaves `big` usable, and only the second
    // one ends it.
    EXPECT_EQ(host_block_lock(handle), big) << "a second lock shares the first one's descriptor";
    host_block_unlock(handle);
    // A block of more than 64 KB has one descriptor a tile: a pointer moved
    // past FFFFh carries into the next selector.
    FarPtr far_on = far_advance(big, 0x18000);
    // 18000h is one full 64 KB tile plus 8000h, so the selector moves on by one increment and the
    // offset is 8000h.
    EXPECT_EQ(far_on.selector, big.selector + ProtectedModeAddressSpace::selector_increment);
    EXPECT_EQ(far_on.offset, 0x8000);
    EXPECT_EQ(far_linear(far_on), far_linear(big) + 0x18000);
    far_write8(far_on, 0, 9);
    EXPECT_EQ(far_read8(big, 0x18000), 9);
    // 199990 + 10 = 200000 ends exactly at the limit; starting one byte later must fault.
    far_copy_in(big, 199990, "0123456789", 10);
    EXPECT_TRUE(faults([&] { far_copy_in(big, 199991, "0123456789", 10); }));
    host_block_unlock(handle);
    EXPECT_TRUE(faults([&] { far_write8(big, 0, 1); })) << "the pointer ends with its last unlock";
    host_block_free(handle);
    EXPECT_EQ(host.usage(), Host::Usage{});
}

TEST_F(ProtectedModeTest, LentParametersGiveTheirDescriptorsBack)
{
    const size_t before = host.live_descriptors();
    // An x86 selector has 13 index bits, at most 8192 descriptors, so a leak of even one per call
    // would exhaust the table before the loop ends.
    for (int i = 0; i < 10000; ++i)
        call_with({Value::string("abc"), Value::string(std::string(70000, 'x'))}, [&] {
            EXPECT_EQ(far_read8(host_param_string(1), 3), 0);
            // Offset 69999 lies beyond the first 64 KB, so the long string also exercises a
            // parameter that needs more than one tile.
            EXPECT_EQ(far_read8(host_param_string(2), 69999), 'x');
        });
    EXPECT_EQ(host.live_descriptors(), before);
}

TEST_F(ProtectedModeTest, DacBlocksGoThroughTheTransferBuffer)
{
    // A palette in extended memory, handed to the BIOS by selector:offset.
    FarPtr palette = host_fixed_alloc(768);
    for (uint32_t i = 0; i < 768; ++i)
        far_write8(palette, i, static_cast<uint8_t>((i * 7) & 63));
    // AX=1012h sets a block of DAC registers: BX is the first, CX the count, ES:DX the table,
    // three bytes each (256 * 3 = 768). ES holds a selector here, which a real-mode BIOS cannot
    // use as a segment.
    CpuRegs set;
    set.ax = 0x1012;
    set.bx = 0;
    set.cx = 256;
    set.es = palette.selector;
    set.dx = palette.offset;
    cpu_interrupt(0x10, set);
    EXPECT_EQ(set.es, palette.selector) << "the caller's selector comes back";

    FarPtr back = host_fixed_alloc(768);
    CpuRegs read;
    read.ax = 0x1017;
    read.bx = 0;
    read.cx = 256;
    read.es = back.selector;
    read.dx = back.offset;
    cpu_interrupt(0x10, read);
    // The pattern was masked to 6 bits, the width of a DAC component, so it must come back
    // unchanged.
    for (uint32_t i = 0; i < 768; ++i)
        ASSERT_EQ(far_read8(back, i), (i * 7) & 63) << i;

    // A table that passes its descriptor's limit faults before the call.
    FarPtr small = host_fixed_alloc(30);
    // Takes over AX and BX as the first call left them; only the table and the count differ.
    CpuRegs too_long = set;
    too_long.es = small.selector;
    too_long.dx = 0;
    too_long.cx = 11;  // 33 bytes from a 32-byte block
    EXPECT_TRUE(faults([&] { cpu_interrupt(0x10, too_long); }));
    host_fixed_free(small);
    host_fixed_free(back);
    host_fixed_free(palette);
}

TEST_F(ProtectedModeTest, SimulatedRealModeInterruptsTakeRealSegments)
{
    // Real-mode code needs a segment address, so the buffer comes from DOS memory; a block from
    // host_fixed_alloc would have no real address here.
    FarPtr info = low_memory_alloc(512);
    uint32_t real = real_address_of(info);
    RealRegs regs;
    // AX=4F00h asks the VESA BIOS for its controller information at ES:DI. Success is AX=004Fh,
    // and the block then starts with the signature "VESA", whose first and last letters are
    // checked below.
    regs.ax = 0x4F00;
    regs.es = static_cast<uint16_t>(real >> 16);
    regs.di = static_cast<uint16_t>(real);
    // A non-zero value on entry, so the 0 found afterwards shows that the call wrote SP.
    regs.sp = 0x1234;
    real_interrupt(0x10, &regs, &regs);
    EXPECT_EQ(regs.ax, 0x004F);
    EXPECT_EQ(regs.sp, 0);
    EXPECT_EQ(far_read8(info, 0), 'V');
    EXPECT_EQ(far_read8(info, 3), 'A');
    low_memory_free(info);
}

}  // namespace
