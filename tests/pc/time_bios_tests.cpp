// The BIOS tick count: driven by the PIT, wrapping at midnight with the
// flag set, and read (and its flag cleared) through interrupt 1Ah.
#include <gtest/gtest.h>

#include <initializer_list>

#include "core_fixture.h"
#include "pc/pit.h"
#include "pc/bios/time.h"

namespace {

using pc::Regs;

TEST(TimeBios, PitTicksDriveTheCountInTheDataArea)
{
    pc_test::CoreParts parts;
    pc::Pit pit(parts.io, parts.clock);
    pit.set_irq0_handler([&parts] { pc::bios_timer_tick(parts.memory); });
    parts.clock.advance(pc::seconds_to_cycles(60.0));
    // 60 s x 18.2065 = 1092.4 ticks.
    EXPECT_EQ(parts.memory.read32(pc::bda_tick_count), 1092u);
    EXPECT_EQ(parts.memory.read8(pc::bda_midnight_flag), 0);
}

TEST(TimeBios, CountWrapsToZeroAfter1800AFhAndSetsTheMidnightFlag)
{
    struct Case {
        uint32_t before;
        uint32_t after;
        uint8_t flag;
    };
    const Case cases[] = {
        {0, 1, 0},
        {0x1800AD, 0x1800AE, 0},
        {0x1800AE, 0x1800AF, 0},
        {0x1800AF, 0, 1},  // the day's last tick: midnight
        {0xFFFF, 0x10000, 0},
        {0x1800B5, 0, 1},  // set past the day's end by a program: wraps, not runs on
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.before);
        pc::Memory memory;
        memory.write32(pc::bda_tick_count, c.before);
        pc::bios_timer_tick(memory);
        EXPECT_EQ(memory.read32(pc::bda_tick_count), c.after);
        EXPECT_EQ(memory.read8(pc::bda_midnight_flag), c.flag);
    }
}

TEST(TimeBios, ReadGivesTheCountAndHandsTheMidnightFlagOverOnce)
{
    pc::Memory memory;
    memory.write32(pc::bda_tick_count, 0x1800AF);
    pc::bios_timer_tick(memory);
    pc::bios_timer_tick(memory);

    Regs regs;
    regs.ax = 0x00FF;
    pc::time_bios_service(memory, regs);
    EXPECT_EQ(regs.cx, 0x0000);
    EXPECT_EQ(regs.dx, 0x0001);
    EXPECT_EQ(regs.al(), 1) << "midnight has passed";
    EXPECT_EQ(regs.ah(), 0x00);
    EXPECT_EQ(memory.read8(pc::bda_midnight_flag), 0) << "the read clears the flag";

    regs.ax = 0x0000;
    pc::time_bios_service(memory, regs);
    EXPECT_EQ(regs.al(), 0) << "a second read does not see it again";

    memory.write32(pc::bda_tick_count, 0x00123456);
    pc::time_bios_service(memory, regs);
    EXPECT_EQ(regs.cx, 0x0012);
    EXPECT_EQ(regs.dx, 0x3456);
}

TEST(TimeBios, SetCountClearsTheFlagAndOtherFunctionsChangeNothing)
{
    pc::Memory memory;
    memory.write8(pc::bda_midnight_flag, 1);
    Regs set;
    set.ax = 0x0100;
    set.cx = 0x0001;
    set.dx = 0x2345;
    pc::time_bios_service(memory, set);
    EXPECT_EQ(memory.read32(pc::bda_tick_count), 0x00012345u);
    EXPECT_EQ(memory.read8(pc::bda_midnight_flag), 0);

    for (uint8_t ah : std::initializer_list<uint8_t>{0x0F, 0x55, 0x80, 0xFF}) {
        Regs regs;
        regs.ax = static_cast<uint16_t>(ah << 8 | 0x77);
        regs.bx = 0x1111;
        regs.cx = 0x2222;
        regs.dx = 0x3333;
        regs.flags = 0x0246;
        Regs before = regs;
        pc::time_bios_service(memory, regs);
        EXPECT_EQ(regs.ax, before.ax) << std::hex << int(ah);
        EXPECT_EQ(regs.cx, before.cx);
        EXPECT_EQ(regs.dx, before.dx);
        EXPECT_EQ(regs.flags, before.flags);
    }
    EXPECT_EQ(memory.read32(pc::bda_tick_count), 0x00012345u);
}

}  // namespace
