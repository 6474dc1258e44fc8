// The 8254 timer: counts and OUT in modes 0, 2, 3 and 4, counter latch and
// read-back, the byte access modes, BCD, the gate, and counter 0's IRQ0 tick
// at 18.2065 Hz that follows a reprogrammed reload.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core_fixture.h"
#include "pc/pit.h"

namespace {

using pc::Pit;

class PitTest : public testing::Test {
protected:
    PitTest()
    {
        pit.set_irq0_handler([this] { irq_times.push_back(parts.clock.now()); });
    }

    // Moves the clock one cycle at a time, so each tick is seen at its own time.
    void step_to(uint64_t when)
    {
        while (parts.clock.now() < when)
            parts.clock.advance(1);
    }

    // The fine clock's way of reading counter 0: latch, low byte, high byte.
    uint16_t latched_count0()
    {
        parts.io.out8(pc::pit_control_port, 0x00);
        uint8_t low = parts.io.in8(pc::pit_counter0_port);
        uint8_t high = parts.io.in8(pc::pit_counter0_port);
        return static_cast<uint16_t>(low | high << 8);
    }

    pc_test::CoreParts parts;
    Pit pit{parts.io, parts.clock};
    std::vector<uint64_t> irq_times;
};

TEST_F(PitTest, BootStateIsWhatTheBiosLeaves)
{
    // Read-back of the status of all three counters (count not latched).
    parts.io.out8(pc::pit_control_port, 0xEE);
    EXPECT_EQ(parts.io.in8(0x40), 0xB6) << "counter 0: mode 3, lo/hi, binary, OUT high in the first half";
    EXPECT_EQ(parts.io.in8(0x41), 0x94) << "counter 1: mode 2, LSB only";
    EXPECT_EQ(parts.io.in8(0x42), 0xB6) << "counter 2: mode 3, lo/hi, gate low holds OUT high";
    EXPECT_EQ(pit.reload(0), 65536u);
    EXPECT_EQ(pit.reload(1), 18u);
    EXPECT_EQ(pit.reload(2), 1331u);
    EXPECT_TRUE(pit.gate(0));
    EXPECT_FALSE(pit.gate(2));
    EXPECT_EQ(parts.io.in8(pc::pit_control_port), 0xFF) << "the control register cannot be read";
}

// Count and OUT k clocks after the count was loaded, mode by mode.
TEST_F(PitTest, CountsAndOutFollowTheModes)
{
    struct Case {
        uint8_t control;  // for counter 0, lo/hi access
        uint32_t reload;
        uint64_t k;
        uint16_t count;
        bool out;
    };
    const Case cases[] = {
        // Mode 3, even count: down by 2, OUT high for the first half.
        {0x36, 65536, 0, 0x0000, true},
        {0x36, 65536, 1, 0xFFFE, true},
        {0x36, 65536, 100, 0xFF38, true},
        {0x36, 65536, 32767, 0x0002, true},
        {0x36, 65536, 32768, 0x0000, false},
        {0x36, 65536, 32769, 0xFFFE, false},
        {0x36, 65536, 65535, 0x0002, false},
        {0x36, 65536, 65536, 0x0000, true},
        {0x36, 65536, 65537, 0xFFFE, true},
        // Mode 3, odd count 5: from 4 by 2, high for 3 clocks, low for 2.
        {0x36, 5, 0, 4, true},
        {0x36, 5, 1, 2, true},
        {0x36, 5, 2, 0, true},
        {0x36, 5, 3, 4, false},
        {0x36, 5, 4, 2, false},
        {0x36, 5, 5, 4, true},
        // Mode 2: N..1, OUT low while at 1.
        {0x34, 4, 0, 4, true},
        {0x34, 4, 2, 2, true},
        {0x34, 4, 3, 1, false},
        {0x34, 4, 4, 4, true},
        // Mode 6 is mode 2.
        {0x3C, 4, 3, 1, false},
        // Mode 0: OUT low until the count reaches 0, then high; counts on
        // through FFFFh.
        {0x30, 5, 0, 5, false},
        {0x30, 5, 4, 1, false},
        {0x30, 5, 5, 0, true},
        {0x30, 5, 6, 0xFFFF, true},
        // Mode 4: OUT low for the one clock at 0.
        {0x38, 3, 2, 1, true},
        {0x38, 3, 3, 0, false},
        {0x38, 3, 4, 0xFFFF, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "control " << std::hex << int(c.control) << std::dec << " reload "
                                        << c.reload << " k " << c.k);
        pit.write_control(c.control);
        pit.write_counter(0, static_cast<uint8_t>(c.reload));
        pit.write_counter(0, static_cast<uint8_t>(c.reload >> 8));
        uint64_t loaded = parts.clock.now();
        parts.clock.advance_to(loaded + c.k);
        Pit::State s = pit.state(0);
        EXPECT_EQ(s.count, c.count);
        EXPECT_EQ(s.out, c.out);
        parts.clock.advance(1);
    }
}

TEST_F(PitTest, LatchHoldsTheCountUntilBothBytesAreRead)
{
    parts.clock.advance_to(1000);
    parts.io.out8(0x43, 0x00);  // latched at 1001
    parts.clock.advance(5000);
    uint8_t low = parts.io.in8(0x40);
    uint8_t high = parts.io.in8(0x40);
    EXPECT_EQ(low | high << 8, 65536 - 2 * 1001);

    // A second latch while the first is unread has no effect...
    parts.io.out8(0x43, 0x00);
    uint16_t first = pit.state(0).count;
    parts.clock.advance(777);
    parts.io.out8(0x43, 0x00);
    EXPECT_EQ(parts.io.in8(0x40), first & 0xFF);
    parts.io.out8(0x43, 0x00);  // ...also with one byte of it read
    EXPECT_EQ(parts.io.in8(0x40), first >> 8);
    // ...and once it is read, the next latch takes the count of its own time.
    uint64_t before = parts.clock.now();
    uint16_t next = latched_count0();
    EXPECT_EQ(next, static_cast<uint16_t>(65536 - 2 * ((before + 1) % 65536 % 32768)));
}

TEST_F(PitTest, FineClockSequenceReadsTheHighByteOfTheFirstLatch)
{
    // Latch 00h then 01h (also a latch command: RW = 00, the other bits do
    // not matter), then two reads: the second is the high byte of the count
    // at the first latch.
    parts.clock.advance_to(20000);
    parts.io.out8(0x43, 0x00);
    uint16_t at_first_latch = pit.state(0).count;
    parts.clock.advance(3000);
    parts.io.out8(0x43, 0x01);
    parts.io.in8(0x40);
    EXPECT_EQ(parts.io.in8(0x40), at_first_latch >> 8);
}

TEST_F(PitTest, ModeThreeSweepsTheHighByteTwicePerTick)
{
    // Over one period every count is even, and the high byte runs FFh..00h
    // once in each half, changing 511 times in all.
    int odd = 0, changes = 0, wraps = 0;
    int last_high = -1;
    uint16_t last = 0;
    for (uint64_t t = 65536 + 2; t <= 2 * 65536; t += 2) {
        parts.clock.advance_to(t);
        uint16_t count = pit.state(0).count;
        odd += count & 1;
        if (last_high >= 0 && (count >> 8) != last_high)
            ++changes;
        if (last_high >= 0 && count > last)
            ++wraps;
        last_high = count >> 8;
        last = count;
    }
    EXPECT_EQ(odd, 0);
    EXPECT_EQ(changes, 511);
    EXPECT_EQ(wraps, 1) << "one reload in the middle of the tick (the one at its start is not inside)";
}

TEST_F(PitTest, TickRateIs18Point2065Hz)
{
    EXPECT_NEAR(pc::bios_ticks_per_second, 18.2065, 0.0001);
    parts.clock.advance_to(65535);
    EXPECT_TRUE(irq_times.empty());
    parts.clock.advance(1);
    EXPECT_EQ(irq_times, (std::vector<uint64_t>{65536}));
    irq_times.clear();
    parts.clock.advance_to(pc::seconds_to_cycles(10.0));
    EXPECT_EQ(irq_times.size() + 1, 182u) << "10 seconds hold 182 ticks";
    EXPECT_EQ(pit.next_irq0_time(), 183u * 65536);
}

TEST_F(PitTest, ReprogrammedCounterZeroSetsTheTickPeriod)
{
    parts.clock.advance_to(1000);
    pit.write_control(0x36);
    EXPECT_EQ(pit.next_irq0_time(), UINT64_MAX) << "no count yet: no tick";
    pit.write_counter(0, 0x00);
    pit.write_counter(0, 0x10);  // 4096: 291 Hz
    EXPECT_EQ(pit.reload(0), 4096u);
    step_to(1000 + 4096 * 10);
    ASSERT_EQ(irq_times.size(), 10u);
    EXPECT_EQ(irq_times[0], 1000u + 4096);
    EXPECT_EQ(irq_times[9] - irq_times[8], 4096u);

    // Mode 0 is one-shot: one tick at the terminal count, then none.
    irq_times.clear();
    pit.write_control(0x30);
    pit.write_counter(0, 100);
    pit.write_counter(0, 0);
    parts.clock.advance(100000);
    EXPECT_EQ(irq_times.size(), 1u);
}

TEST_F(PitTest, NewCountWithoutControlWordTakesOverAtTheEndOfTheHalfCycle)
{
    // Mode 3 with 65536 running since 0; at 1000 (first half) a count of 4096
    // is written. The old high half ends at 32768, where the new count's low
    // half begins; its period then ends at 32768 + 2048.
    parts.clock.advance_to(1000);
    pit.write_counter(0, 0x00);
    pit.write_counter(0, 0x10);
    EXPECT_EQ(pit.status(0) & 0x40, 0x40) << "null count until the new count is loaded";
    EXPECT_EQ(pit.reload(0), 65536u);
    EXPECT_EQ(pit.written_reload(0), 4096u);
    EXPECT_EQ(pit.next_irq0_time(), 32768u + 2048);

    parts.clock.advance_to(32768);
    EXPECT_EQ(pit.state(0).count, 4096);
    EXPECT_FALSE(pit.state(0).out);
    EXPECT_EQ(pit.status(0) & 0x40, 0);
    step_to(32768 + 2048 + 4096 * 3);
    EXPECT_EQ(irq_times, (std::vector<uint64_t>{34816, 34816 + 4096, 34816 + 8192, 34816 + 12288}));
}

TEST_F(PitTest, ByteAccessModesAndBcd)
{
    pit.write_control(0x10);  // counter 0, LSB only, mode 0
    pit.write_counter(0, 0x20);
    EXPECT_EQ(pit.reload(0), 0x20u);
    EXPECT_EQ(pit.read_counter(0), 0x20);
    EXPECT_EQ(pit.read_counter(0), 0x20) << "LSB only: every read is the low byte";

    pit.write_control(0x20);  // MSB only
    pit.write_counter(0, 0x20);
    EXPECT_EQ(pit.reload(0), 0x2000u);
    EXPECT_EQ(pit.read_counter(0), 0x20);

    pit.write_control(0x31);  // lo/hi, mode 0, BCD
    pit.write_counter(0, 0x00);
    pit.write_counter(0, 0x10);  // 1000 decimal
    EXPECT_EQ(pit.reload(0), 1000u);
    uint64_t loaded = parts.clock.now();
    parts.clock.advance_to(loaded + 1);
    pit.write_control(0x00);
    EXPECT_EQ(pit.read_counter(0), 0x99);
    EXPECT_EQ(pit.read_counter(0), 0x09);
    parts.clock.advance_to(loaded + 1001);
    pit.write_control(0x00);
    EXPECT_EQ(pit.read_counter(0), 0x99);
    EXPECT_EQ(pit.read_counter(0), 0x99) << "BCD wraps from 0000 to 9999";
    EXPECT_EQ(pit.status(0) & 0x3F, 0x31);
}

TEST_F(PitTest, ReadBackLatchesStatusThenCountAndRespectsPendingLatches)
{
    pit.write_control(0x36);
    EXPECT_EQ(pit.status(0), 0x80 | 0x40 | 0x36) << "after a control word: null count, OUT high (mode 3)";
    pit.write_counter(0, 0x00);
    pit.write_counter(0, 0x01);  // 256
    parts.clock.advance(10);

    pit.write_control(0xC2);  // latch count and status of counter 0
    parts.clock.advance(50);
    pit.write_control(0xC2);  // both still unread: no effect
    EXPECT_EQ(pit.read_counter(0), 0xB6) << "status first";
    EXPECT_EQ(pit.read_counter(0), 256 - 20) << "then the count latched at the first command";
    EXPECT_EQ(pit.read_counter(0), 0x00);

    // A count-only read-back of counters 0 and 2.
    pit.write_control(0xDA);
    EXPECT_EQ(pit.read_counter(2), 1331 & 0xFF);
    EXPECT_EQ(pit.read_counter(2), 1331 >> 8);
}

TEST_F(PitTest, UnlatchedReadsGiveTheLiveCountAtEachByte)
{
    parts.clock.advance_to(10000);
    uint8_t low = parts.io.in8(0x40);   // at 10001
    uint8_t high = parts.io.in8(0x40);  // at 10002
    EXPECT_EQ(low, (65536 - 2 * 10001) & 0xFF);
    EXPECT_EQ(high, (65536 - 2 * 10002) >> 8);
    EXPECT_EQ(parts.io.peek8(0x40), ((65536 - 2 * 10002) & 0xFF)) << "a peek gives the next byte, moves nothing";
    EXPECT_EQ(parts.io.peek8(0x40), ((65536 - 2 * 10002) & 0xFF));
}

TEST_F(PitTest, GateLowHoldsCounterTwoAndItsRisingEdgeRestartsIt)
{
    pit.write_control(0xB6);
    pit.write_counter(2, 100);
    pit.write_counter(2, 0);
    EXPECT_FALSE(pit.counting(2)) << "the gate is low";
    pit.set_gate(2, true);
    uint64_t started = parts.clock.now();
    parts.clock.advance(10);
    EXPECT_EQ(pit.state(2).count, 80);
    pit.set_gate(2, false);
    parts.clock.advance(1000);
    EXPECT_EQ(pit.state(2).count, 80);
    EXPECT_TRUE(pit.state(2).out) << "gate low forces OUT high in mode 3";
    pit.set_gate(2, true);
    EXPECT_EQ(pit.state(2).count, 100);
    parts.clock.advance(50);
    EXPECT_FALSE(pit.state(2).out);
    (void)started;

    // Mode 0 with the gate low pauses and goes on where it stopped.
    pit.write_control(0xB0);
    pit.write_counter(2, 50);
    pit.write_counter(2, 0);
    parts.clock.advance(20);
    pit.set_gate(2, false);
    parts.clock.advance(500);
    pit.set_gate(2, true);
    parts.clock.advance(10);
    EXPECT_EQ(pit.state(2).count, 20);
}

TEST_F(PitTest, ChangeListenerHearsEveryProgrammingOfACounter)
{
    std::vector<int> changed;
    pit.set_change_listener([&changed](int counter) { changed.push_back(counter); });
    parts.io.out8(0x43, 0xB6);
    parts.io.out8(0x42, 0x34);
    parts.io.out8(0x42, 0x12);
    parts.io.out8(0x43, 0x80);  // a latch: no change
    pit.set_gate(2, true);
    EXPECT_EQ(changed, (std::vector<int>{2, 2, 2}));
}

TEST(PitLifetime, DestroyedPitLeavesNoPortsAndNoEvents)
{
    pc_test::CoreParts parts;
    {
        Pit pit(parts.io, parts.clock);
        EXPECT_EQ(parts.clock.pending_events(), 1u);
    }
    EXPECT_EQ(parts.io.in8(0x40), 0xFF);
    EXPECT_EQ(parts.clock.pending_events(), 0u);
    parts.clock.advance(1'000'000);
}

}  // namespace
