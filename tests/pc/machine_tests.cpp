// The whole machine as it boots: BIOS data area, vector table in the system
// ROM, software interrupts through the table, the timer tick into the data
// area, and the interrupt flag holding the tick back.
#include <gtest/gtest.h>

#include <initializer_list>

#include <memory>
#include <set>

#include "support/keys.h"
#include "core_fixture.h"
#include "pc/speaker.h"
#include "pc/keyboard.h"
#include "pc/machine.h"
#include "pc/pit.h"
#include "pc/bios/time.h"

namespace {

using pc::Machine;
using pc::Regs;
using pc_test::bda16;
using pc_test::bda8;

uint32_t vector_of(Machine& machine, uint8_t vector)
{
    return machine.memory().read32(vector * 4u);
}

uint32_t ticks(Machine& machine)
{
    return machine.memory().read32(pc::bda_tick_count);
}

// A machine booted at midnight counts its ticks from 0.
pc::MachineConfig at_midnight()
{
    pc::MachineConfig config;
    config.boot_seconds = 0;
    return config;
}

TEST(Machine, BiosDataAreaAtBoot)
{
    Machine machine;
    pc::Memory& m = machine.memory();
    EXPECT_EQ(bda16(m, 0x10), 0x0021) << "equipment: a diskette drive, 80x25 colour";
    EXPECT_EQ(bda16(m, 0x13), 640) << "640 KB";
    EXPECT_EQ(bda16(m, 0x1A), 0x001E);
    EXPECT_EQ(bda16(m, 0x1C), 0x001E);
    EXPECT_EQ(bda16(m, 0x80), 0x001E);
    EXPECT_EQ(bda16(m, 0x82), 0x003E);
    EXPECT_EQ(bda8(m, 0x96), 0x10);
    EXPECT_EQ(m.read32(0x46C), 524348u) << "08:00:00, the fixed time of day a machine boots at";
    EXPECT_EQ(bda8(m, 0x70), 0);
    EXPECT_EQ(bda16(m, 0x63), 0x03D4) << "set by the video BIOS in mode 03h";
    EXPECT_EQ(bda8(m, 0x49), 0x03);
}

TEST(Machine, VectorsPointAtDistinctEntriesInTheSystemRom)
{
    Machine machine;
    std::set<uint32_t> seen;
    for (uint8_t vector : std::initializer_list<uint8_t>{0x08, 0x09, 0x11, 0x12, 0x16, 0x1A}) {
        SCOPED_TRACE(testing::Message() << std::hex << int(vector));
        uint32_t far = vector_of(machine, vector);
        EXPECT_EQ(far >> 16, 0xF000u);
        EXPECT_NE(far & 0xFFFF, Machine::dummy_handler_offset);
        EXPECT_TRUE(seen.insert(far).second) << "each its own entry";
        uint32_t linear = pc::linear(static_cast<uint16_t>(far >> 16), static_cast<uint16_t>(far));
        EXPECT_EQ(machine.memory().read8(linear), 0xCF) << "an IRET there";
    }
    // A vector nobody serves points at the one handler that just returns.
    uint32_t unused = vector_of(machine, 0x60);
    EXPECT_EQ(unused, 0xF000u << 16 | Machine::dummy_handler_offset);
    EXPECT_EQ(machine.memory().read8(0xF0000 + Machine::dummy_handler_offset), 0xCF);
    // The video BIOS owns the font vector.
    EXPECT_EQ(vector_of(machine, 0x43) >> 16, 0xC000u);
    EXPECT_EQ(machine.memory().read8(0xFFFFE), 0xFC) << "model byte: AT";
    EXPECT_EQ(machine.memory().read8(0xFFFF0), 0xEA) << "a far jump at the reset vector";
}

TEST(Machine, InterruptCostsABiosCallAndAnUnservedVectorChangesNothing)
{
    Machine machine;
    Regs regs;
    regs.ax = 0x1234;
    regs.bx = 0x5678;
    regs.flags = 0x0246;
    uint64_t before = machine.clock().now();
    machine.interrupt(0x60, regs);
    EXPECT_EQ(machine.clock().now() - before, pc::bios_call_cycles);
    EXPECT_EQ(regs.ax, 0x1234);
    EXPECT_EQ(regs.bx, 0x5678);
    EXPECT_EQ(regs.flags, 0x0246);

    machine.interrupt(0x11, regs);
    EXPECT_EQ(regs.ax, 0x0021);
    machine.interrupt(0x12, regs);
    EXPECT_EQ(regs.ax, 640);
}

TEST(Machine, TimerTickCountsEighteenPointTwoASecondAndIntOneAhReadsIt)
{
    Machine machine(at_midnight());
    EXPECT_EQ(ticks(machine), 0u);
    machine.clock().advance(pc::seconds_to_cycles(1.0));
    EXPECT_EQ(ticks(machine), 18u);
    machine.clock().advance(pc::seconds_to_cycles(9.0));
    EXPECT_EQ(ticks(machine), 182u);
    Regs regs;
    regs.ax = 0x0000;
    machine.interrupt(0x1A, regs);
    EXPECT_EQ(regs.dx, 182);
    EXPECT_EQ(regs.cx, 0);
    EXPECT_EQ(regs.al(), 0);
}

TEST(Machine, BootsAtTheTimeOfDayItIsGiven)
{
    struct Case {
        double seconds;
        uint32_t ticks;
    };
    const Case cases[] = {
        {0, 0},
        {1, 19},                      // 18.2065 ticks a second: the first at or after
        {12 * 3600, 786522},          // noon
        {23 * 3600 + 59 * 60 + 59, 1573025},
        {86400 - 0.001, 0x1800AF},    // the day's last tick
        {86400 + 1, 19},              // a day and more: the next day
        {-1, 1573025},                // a second before midnight
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(pc::ticks_at_time_of_day(c.seconds), c.ticks);
        pc::MachineConfig config;
        config.boot_seconds = c.seconds;
        Machine machine(config);
        EXPECT_EQ(ticks(machine), c.ticks);
    }
}

TEST(Machine, MidnightWrapThroughTheWholeMachine)
{
    Machine machine;
    machine.memory().write32(pc::bda_tick_count, 0x1800AE);
    machine.clock().advance_to(machine.pit().next_irq0_time());
    EXPECT_EQ(ticks(machine), 0x1800AFu);
    machine.clock().advance_to(machine.pit().next_irq0_time());
    EXPECT_EQ(ticks(machine), 0u);
    Regs regs;
    regs.ax = 0x0000;
    machine.interrupt(0x1A, regs);
    EXPECT_EQ(regs.al(), 1);
    EXPECT_EQ(regs.cx, 0);
    EXPECT_EQ(regs.dx, 0);
    machine.interrupt(0x1A, regs);
    EXPECT_EQ(regs.al(), 0);
}

TEST(Machine, ClearedInterruptFlagHoldsOneTickUntilItIsSetAgain)
{
    Machine machine(at_midnight());
    machine.set_interrupt_flag(false);
    machine.clock().advance(3 * pc::bios_tick_cycles + 100);
    EXPECT_EQ(ticks(machine), 0u) << "held back";
    EXPECT_TRUE(machine.timer_tick_held());
    // The PIT keeps counting meanwhile.
    uint16_t count = machine.pit().state(0).count;
    machine.clock().advance(1000);
    EXPECT_EQ(static_cast<uint16_t>(count - machine.pit().state(0).count), 2000);
    machine.set_interrupt_flag(true);
    EXPECT_EQ(ticks(machine), 1u) << "one request latched, as the interrupt controller holds one";
    EXPECT_FALSE(machine.timer_tick_held());
    machine.clock().advance(pc::bios_tick_cycles);
    EXPECT_EQ(ticks(machine), 2u);
}

TEST(Machine, TimerHookOnVectorOneChRunsOnEveryTick)
{
    Machine machine(at_midnight());
    int hook_calls = 0;
    machine.interrupts().set(0x1C, [&hook_calls](Regs&) { ++hook_calls; });
    machine.clock().advance(10 * pc::bios_tick_cycles);
    EXPECT_EQ(hook_calls, 10);
    EXPECT_EQ(ticks(machine), 10u);
}

TEST(Machine, KeyWaitTicksEvenWithInterruptsOffAndEndsAtTheScriptedKey)
{
    // The keyboard BIOS enables interrupts while it waits; the flag comes
    // back as it was.
    Machine machine(at_midnight());
    machine.keyboard().add_source(test_support::keys_at({{1, pc::key::enter}}));
    machine.set_interrupt_flag(false);
    Regs regs;
    regs.ax = 0x0000;
    machine.interrupt(0x16, regs);
    EXPECT_EQ(regs.ax, pc::key::enter);
    EXPECT_EQ(ticks(machine), 18u);
    EXPECT_FALSE(machine.interrupt_flag());

    regs.ax = 0x0000;
    EXPECT_THROW(machine.interrupt(0x16, regs), pc::NoInputError);
    EXPECT_FALSE(machine.interrupt_flag()) << "restored on the way out of a failed wait too";
}

TEST(Machine, PortsOfTheCoreDevicesAreOnTheBus)
{
    Machine machine;
    machine.io().out8(0x43, 0xE2);  // read-back status of counter 0
    EXPECT_EQ(machine.io().in8(0x40) & 0x3F, 0x36);
    machine.io().out8(0x61, 0x03);
    EXPECT_EQ(machine.io().in8(0x61) & 0x03, 0x03);
    ASSERT_TRUE(machine.speaker().sounding()) << "counter 2 keeps the BIOS's beep divisor";
    EXPECT_EQ(machine.speaker().events().back().reload, 1331u);
}

TEST(Machine, PacedFromItsConfiguration)
{
    pc::MachineConfig config;
    config.paced = true;
    Machine paced(config);
    EXPECT_TRUE(paced.clock().paced());
    Machine headless;
    EXPECT_FALSE(headless.clock().paced());
}

}  // namespace
