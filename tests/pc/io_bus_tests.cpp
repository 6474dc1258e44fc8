// The I/O bus: handlers per port, open-bus reads, word access as two byte
// accesses, the cost of each access, the ordered trace and side-effect-free
// peeks.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "core_fixture.h"

namespace {

using pc::IoAccess;
using pc::IoDir;
using pc::IoWidth;

// A one-register device that remembers every access it saw.
struct Latch {
    uint8_t value = 0;
    std::vector<std::pair<uint16_t, int>> seen;  // port, value written or -1 for a read
    void install(pc::IoBus& io, uint16_t port)
    {
        io.install(
            port,
            [this](uint16_t p) {
                seen.push_back({p, -1});
                return value;
            },
            [this](uint16_t p, uint8_t v) {
                seen.push_back({p, v});
                value = v;
            });
    }
};

TEST(IoBus, UnmappedPortsReadFfAndSwallowWrites)
{
    pc_test::CoreParts parts;
    parts.io.out8(0x1234, 0x55);
    EXPECT_EQ(parts.io.in8(0x1234), 0xFF);
    EXPECT_EQ(parts.io.in16(0x1234), 0xFFFF);
    EXPECT_EQ(parts.io.peek8(0x1234), 0xFF);
}

TEST(IoBus, EveryAccessCostsItsCyclesWordsIncluded)
{
    pc_test::CoreParts parts;
    parts.io.in8(0x40);
    parts.io.out8(0x43, 0);
    parts.io.in16(0x3C4);
    parts.io.out16(0x3C4, 0x0F02);
    EXPECT_EQ(parts.clock.now(), 4 * pc::port_access_cycles);
    parts.io.peek8(0x40);
    EXPECT_EQ(parts.clock.now(), 4 * pc::port_access_cycles) << "a peek takes no time";
}

TEST(IoBus, WordAccessIsLowByteAtPortThenHighByteAtPortPlusOne)
{
    pc_test::CoreParts parts;
    Latch index, data;
    index.install(parts.io, 0x3C4);
    data.install(parts.io, 0x3C5);
    parts.io.out16(0x3C4, 0x0F02);
    EXPECT_EQ(index.value, 0x02);
    EXPECT_EQ(data.value, 0x0F);
    ASSERT_EQ(index.seen.size(), 1u);
    ASSERT_EQ(data.seen.size(), 1u);

    index.value = 0x34;
    data.value = 0x12;
    EXPECT_EQ(parts.io.in16(0x3C4), 0x1234);
    // A word access at FFFFh wraps to port 0 for its high byte.
    Latch zero;
    zero.install(parts.io, 0x0000);
    parts.io.out16(0xFFFF, 0xAB00);
    EXPECT_EQ(zero.value, 0xAB);
}

TEST(IoBus, TraceRecordsEveryAccessInOrderWithTime)
{
    pc_test::CoreParts parts;
    Latch dac;
    dac.install(parts.io, 0x3C9);
    parts.io.set_tracing(true);
    parts.io.out8(0x3C8, 0x10);  // nothing there: traced all the same
    parts.io.out8(0x3C9, 0x3F);
    parts.io.in8(0x3C9);
    parts.io.out16(0x3C4, 0x0102);
    parts.io.in8(0x3DA);
    const std::vector<IoAccess> expected = {
        {0x3C8, 0x10, IoDir::out, IoWidth::byte, 1}, {0x3C9, 0x3F, IoDir::out, IoWidth::byte, 2},
        {0x3C9, 0x3F, IoDir::in, IoWidth::byte, 3},  {0x3C4, 0x0102, IoDir::out, IoWidth::word, 4},
        {0x3DA, 0xFF, IoDir::in, IoWidth::byte, 5},
    };
    EXPECT_EQ(parts.io.trace(), expected);

    parts.io.clear_trace();
    parts.io.set_tracing(false);
    parts.io.in8(0x3C9);
    EXPECT_TRUE(parts.io.trace().empty());
    EXPECT_EQ(dac.seen.size(), 3u) << "tracing does not change what the device sees";
}

TEST(IoBus, PortSetTakesItsPortsOffTheBusWhenItGoesAndLeavesOnesTakenOver)
{
    pc_test::CoreParts parts;
    Latch later;
    {
        pc::PortSet ports(parts.io);
        ports.install(0x60, [](uint16_t) { return uint8_t{1}; }, nullptr);
        ports.install_peek(0x60, [](uint16_t) { return uint8_t{1}; });
        ports.install(0x64, [](uint16_t) { return uint8_t{4}; }, nullptr);
        EXPECT_EQ(parts.io.in8(0x60), 1);
        EXPECT_EQ(parts.io.peek8(0x64), 0xFF) << "no peek installed for 0x64";
        later.install(parts.io, 0x64);  // another owner takes 0x64 over
    }
    EXPECT_EQ(parts.io.in8(0x60), 0xFF) << "gone with its owner";
    EXPECT_EQ(parts.io.peek8(0x60), 0xFF) << "the peek as well";
    later.value = 9;
    EXPECT_EQ(parts.io.in8(0x64), 9) << "the new owner keeps its port";
}

TEST(IoBus, InstallReplacesUninstallRemovesRangeCoversEveryPort)
{
    pc_test::CoreParts parts;
    Latch first, second;
    first.install(parts.io, 0x60);
    second.install(parts.io, 0x60);
    parts.io.out8(0x60, 7);
    EXPECT_TRUE(first.seen.empty());
    EXPECT_EQ(second.value, 7);
    parts.io.uninstall(0x60);
    EXPECT_EQ(parts.io.in8(0x60), 0xFF);
    parts.io.uninstall(0x61);  // nothing there: harmless

    std::vector<uint16_t> hits;
    parts.io.install_range(
        0x3C0, 0x3CF, [&hits](uint16_t port) { hits.push_back(port); return uint8_t{0}; }, nullptr);
    for (uint16_t port = 0x3BF; port <= 0x3D0; ++port)
        parts.io.in8(port);
    ASSERT_EQ(hits.size(), 16u);
    EXPECT_EQ(hits.front(), 0x3C0);
    EXPECT_EQ(hits.back(), 0x3CF);
}

TEST(IoBus, PeekAsksThePeekHandlerOnlyAndRecordsNothing)
{
    pc_test::CoreParts parts;
    int reads = 0;
    parts.io.install(0x3DA, [&reads](uint16_t) { ++reads; return uint8_t{0x09}; }, nullptr);
    parts.io.set_tracing(true);
    EXPECT_EQ(parts.io.peek8(0x3DA), 0xFF) << "no peek handler: no read either";
    parts.io.install_peek(0x3DA, [](uint16_t) { return uint8_t{0x08}; });
    EXPECT_EQ(parts.io.peek8(0x3DA), 0x08);
    EXPECT_EQ(reads, 0);
    EXPECT_TRUE(parts.io.trace().empty());
    EXPECT_EQ(parts.io.in8(0x3DA), 0x09) << "the peek handler leaves the read handler in place";
}

// A data port that takes blocks, and what it has seen: the values written and,
// for each, whether it came in a block.
struct BlockPort {
    std::vector<uint8_t> values;
    int blocks = 0;
    std::optional<pc::PortSet> ports;
    void install(pc::IoBus& io, uint16_t port, bool with_blocks)
    {
        ports.emplace(io);
        ports->install(port, nullptr, [this](uint16_t, uint8_t v) { values.push_back(v); });
        if (with_blocks)
            ports->install_block_write(port, [this](uint16_t, const uint8_t* v, size_t n) {
                values.insert(values.end(), v, v + n);
                ++blocks;
            });
    }
};

TEST(IoBus, ABlockWriteIsThatManyByteWritesInTimeTraceAndDevice)
{
    std::vector<uint8_t> bytes(300);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i * 7);
    // Tracing on and off; no event, an event among the writes (it must see
    // the device as byte writes leave it at its time), an event right after.
    struct Case {
        bool tracing;
        uint64_t event_at;  // 0: none
    };
    for (const Case c : {Case{true, 0}, Case{false, 0}, Case{true, 100}, Case{false, 150}, Case{true, 301}}) {
        SCOPED_TRACE(testing::Message() << "tracing " << c.tracing << ", event at " << c.event_at);
        // The same writes, as one block with a block handler, and as byte writes.
        struct Run {
            pc_test::CoreParts parts;
            BlockPort port;
            size_t seen_by_event = 0;
            uint64_t event_time = 0;
        };
        Run block, bytewise;
        for (Run* run : {&block, &bytewise}) {
            run->port.install(run->parts.io, 0x3C9, run == &block);
            run->parts.io.set_tracing(c.tracing);
            if (c.event_at != 0)
                run->parts.clock.schedule(c.event_at, [run] {
                    run->seen_by_event = run->port.values.size();
                    run->event_time = run->parts.clock.now();
                });
        }
        block.parts.io.out8_block(0x3C9, bytes.data(), bytes.size());
        for (uint8_t v : bytes)
            bytewise.parts.io.out8(0x3C9, v);
        EXPECT_EQ(block.port.values, bytes);
        EXPECT_EQ(bytewise.port.values, bytes);
        EXPECT_EQ(block.parts.clock.now(), bytewise.parts.clock.now());
        EXPECT_EQ(block.parts.io.trace(), bytewise.parts.io.trace());
        EXPECT_EQ(block.parts.io.trace().size(), c.tracing ? bytes.size() : 0u);
        EXPECT_EQ(block.seen_by_event, bytewise.seen_by_event);
        EXPECT_EQ(block.event_time, bytewise.event_time);
        EXPECT_EQ(block.port.blocks, c.event_at == 0 || c.event_at > bytes.size() ? 1 : 0)
            << "one call into the device only when nothing happens in between";
    }
}

TEST(IoBus, ABlockFormGoesWithTheWriteHandlerItStoodBeside)
{
    pc_test::CoreParts parts;
    BlockPort first;
    first.install(parts.io, 0x3C9, true);
    Latch later;
    later.install(parts.io, 0x3C9);  // another device takes the port over
    const uint8_t bytes[3] = {1, 2, 3};
    parts.io.out8_block(0x3C9, bytes, 3);
    EXPECT_TRUE(first.values.empty());
    EXPECT_EQ(later.seen.size(), 3u);
    EXPECT_EQ(later.value, 3);
    parts.io.out8_block(0x3CA, bytes, 3);  // nothing there: time passes all the same
    EXPECT_EQ(parts.clock.now(), 6 * pc::port_access_cycles);
}

TEST(IoBus, HandlerMayInstallOtherPortsWhileItRuns)
{
    // A device that moves its registers when one is written (the VGA's CRTC
    // between 3B4h and 3D4h does this); many installs force the handler
    // table to grow under the running handler.
    pc_test::CoreParts parts;
    int moved = 0;
    parts.io.install(0x3C2, nullptr, [&parts, &moved](uint16_t, uint8_t value) {
        for (uint16_t port = 0x100; port < 0x300; ++port)
            parts.io.install(port, [value](uint16_t) { return value; }, nullptr);
        ++moved;  // touches the handler's captures after the installs
    });
    parts.io.out8(0x3C2, 0x67);
    EXPECT_EQ(moved, 1);
    EXPECT_EQ(parts.io.in8(0x2FF), 0x67);
}

}  // namespace
