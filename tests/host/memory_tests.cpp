// Fixed and movable blocks in conventional memory: real addresses, the
// accounting, compaction of unlocked movable blocks and the host's errors.
#include <cstring>

#include "host/memory_manager.h"
#include "host/real_mode.h"
#include "host_fixture.h"

namespace hosttest {
namespace {

using namespace dosgfx;

using MemoryTest = HostTest;

TEST_F(MemoryTest, FixedBlocksAreRealAddressesInConventionalMemory)
{
    FarPtr a = host_fixed_alloc(100);
    FarPtr b = host_fixed_alloc(1);
    EXPECT_EQ(a.offset, 0);  // paragraph aligned
    EXPECT_EQ(a.limit, 100u);
    EXPECT_GE(far_linear(a), 0x10000u);
    EXPECT_TRUE(pc::Memory::is_conventional(far_linear(a), 100));
    // Blocks do not overlap.
    EXPECT_GE(far_linear(b), far_linear(a) + 100);
    // A BIOS call can be handed the address: int 10h AX=1017h reads DAC
    // registers into ES:DX.
    RealRegs regs;
    regs.ax = 0x1017;
    regs.bx = 0;
    regs.cx = 1;
    uint32_t real = real_address_of(a);
    regs.es = static_cast<uint16_t>(real >> 16);
    regs.dx = static_cast<uint16_t>(real);
    far_fill(a, 0, 0xEE, 3);
    real_interrupt(0x10, &regs, &regs);
    EXPECT_LE(far_read8(a, 0), 0x3F);  // 6-bit DAC values came in
    EXPECT_EQ(host.usage().fixed_blocks, 2u);
    EXPECT_EQ(host.usage().bytes, 101u);
    host_fixed_free(a);
    host_fixed_free(b);
    host_fixed_free(null_far);  // nothing
    EXPECT_EQ(host.usage(), Host::Usage{});
}

TEST_F(MemoryTest, MovableBlocksLockToPointersAndAreCounted)
{
    BlockHandle h = host_block_alloc(768, 0);
    EXPECT_NE(h, 0u);
    EXPECT_EQ(host.usage().movable_blocks, 1u);
    EXPECT_EQ(host.usage().bytes, 768u);
    FarPtr p = host_block_lock(h);
    EXPECT_EQ(p.limit, 768u);
    far_fill(p, 0, 0x5A, 768);
    EXPECT_THROW(far_write8(p, 768, 1), FarPointerFault);  // one past the end
    host_block_unlock(h);
    FarPtr again = host_block_lock(h);
    EXPECT_EQ(far_read8(again, 767), 0x5A);
    host_block_unlock(h);
    host_block_free(h);
    EXPECT_EQ(host.usage(), Host::Usage{});
}

TEST_F(MemoryTest, MisusedHandlesRaiseTheHostsError)
{
    BlockHandle h = host_block_alloc(16, 0);
    host_block_free(h);
    struct Case {
        const char* name;
        std::function<void()> use;
    };
    const Case cases[] = {
        {"lock of a freed handle", [&] { host_block_lock(h); }},
        {"lock of an unknown handle", [] { host_block_lock(12345); }},
        {"lock of handle 0", [] { host_block_lock(0); }},
        {"unlock of a freed handle", [&] { host_block_unlock(h); }},
        {"second free", [&] { host_block_free(h); }},
        {"fixed free of a pointer inside a block",
         [] {
             FarPtr p = host_fixed_alloc(64);
             FarPtr inner = far_advance(p, 16);
             try {
                 host_fixed_free(inner);
             } catch (...) {
                 host_fixed_free(p);
                 throw;
             }
         }},
        {"fixed free of a movable block's pointer",
         [] {
             BlockHandle m = host_block_alloc(32, 0);
             FarPtr p = host_block_lock(m);
             try {
                 host_fixed_free(p);
             } catch (...) {
                 host_block_free(m);
                 throw;
             }
         }},
        {"double fixed free",
         [] {
             FarPtr p = host_fixed_alloc(8);
             host_fixed_free(p);
             host_fixed_free(p);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(c.use(), HostError);
    }
    EXPECT_EQ(host.usage(), Host::Usage{});
}

TEST_F(MemoryTest, ExhaustionRaisesTheHostsErrorAndLosesNothing)
{
    FarPtr keep = host_fixed_alloc(1000);
    far_fill(keep, 0, 0x11, 1000);
    try {
        host_fixed_alloc(0x100000);  // more than all conventional memory
        FAIL() << "no error";
    } catch (const HostError& e) {
        EXPECT_NE(std::string(e.what()).find("memory exhausted"), std::string::npos);
    }
    EXPECT_EQ(host_block_alloc(0xFFFFFFFF, 0), 0u) << "no room is handle 0, not an error";
    // Fill the arena with 64 KB blocks until it runs out.
    std::vector<FarPtr> blocks;
    EXPECT_THROW(
        for (;;) blocks.push_back(host_fixed_alloc(0x10000)), HostError);
    EXPECT_GE(blocks.size(), 7u);  // 576 KB of arena
    EXPECT_EQ(host.usage().fixed_blocks, blocks.size() + 1);
    EXPECT_EQ(host_block_alloc(0x10000, 0), 0u) << "a full arena gives handle 0 too";
    EXPECT_EQ(host.usage().movable_blocks, 0u) << "and takes nothing";
    for (FarPtr p : blocks)
        host_fixed_free(p);
    EXPECT_EQ(far_read8(keep, 999), 0x11);
    host_fixed_free(keep);
    EXPECT_EQ(host.usage(), Host::Usage{});
    // And everything is there again.
    FarPtr big = host_fixed_alloc(0x80000);
    host_fixed_free(big);
}

TEST_F(MemoryTest, LowMemoryIsFixedMemoryRoundedToParagraphs)
{
    FarPtr p = low_memory_alloc(250);
    ASSERT_TRUE(p);
    EXPECT_EQ(p.limit, 256u);
    EXPECT_EQ(real_address_of(p) & 0xFFFF, 0u);
    EXPECT_EQ(host.usage().fixed_blocks, 1u);
    low_memory_free(p);
    EXPECT_FALSE(low_memory_alloc(0x200000));  // too much: null, no error
    EXPECT_FALSE(low_memory_alloc(0xFFFFFFFF));
    EXPECT_EQ(host.usage(), Host::Usage{});
}

TEST(MemoryManagerTest, UnlockedMovableBlocksMoveToMakeRoomAndKeepTheirBytes)
{
    pc::Memory memory;
    // A small arena of 8 paragraphs (128 bytes) to make the gaps easy to see.
    MemoryManager manager(memory, 0x1000, 0x1008);
    uint32_t locked = manager.allocate_movable(16);           // paragraph 0
    uint32_t a = manager.allocate_movable(32);                // 1-2
    uint32_t fixed = manager.allocate(16, BlockKind::fixed);  // 3
    uint32_t b = manager.allocate_movable(32);                // 4-5, then 6-7 free
    manager.lock(locked);
    uint32_t b_old = manager.lock(b).linear;
    EXPECT_EQ(b_old, 0x10040u);
    std::memcpy(memory.plain_span(b_old, 32).data(), "block b keeps these 32 bytes!!!", 32);
    manager.unlock(b);
    manager.free_movable(a);  // gaps of 2 paragraphs at 1-2 and at 6-7
    EXPECT_EQ(manager.stats().largest_free_paragraphs, 2u);
    // 48 bytes fit nowhere until b moves past the fixed block into a's place.
    uint32_t c = manager.allocate(48, BlockKind::fixed);
    uint32_t b_new = manager.lock(b).linear;
    EXPECT_EQ(b_new, 0x10010u);
    EXPECT_EQ(std::memcmp(memory.plain_span(b_new, 32).data(), "block b keeps these 32 bytes!!!", 32), 0);
    EXPECT_EQ(fixed, 0x10030u);                         // fixed blocks never move
    EXPECT_EQ(manager.lock(locked).linear, 0x10000u);   // nor locked ones
    EXPECT_EQ(c, 0x10040u);
    EXPECT_THROW(manager.allocate(32, BlockKind::fixed), HostError);  // one paragraph is left
    EXPECT_EQ(manager.stats().movable_blocks, 2u);
    EXPECT_EQ(manager.stats().fixed_blocks, 2u);
    EXPECT_EQ(manager.stats().free_paragraphs, 1u);
}

TEST(MemoryManagerTest, ZeroSizedBlocksAreDistinct)
{
    pc::Memory memory;
    MemoryManager manager(memory);
    uint32_t a = manager.allocate(0, BlockKind::fixed);
    uint32_t b = manager.allocate(0, BlockKind::fixed);
    EXPECT_NE(a, b);
    manager.free(a, BlockKind::fixed);
    manager.free(b, BlockKind::fixed);
    EXPECT_EQ(manager.stats().fixed_blocks, 0u);
}

}  // namespace
}  // namespace hosttest
