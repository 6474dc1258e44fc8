// The BIOS keyboard ring buffer and interrupt 16h: 15 keys in 16 words, the
// zero flag of the peek functions, the E0 keys and the keys only the
// enhanced functions know, waits that scripted keys end at their times, and
// a wait that nothing can end.
#include <gtest/gtest.h>

#include <initializer_list>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/keys.h"
#include "core_fixture.h"
#include "pc/keyboard.h"

namespace {

using pc::Keyboard;
using pc::Regs;
using pc_test::bda16;
using pc_test::bda8;

class KeyboardTest : public testing::Test {
protected:
    Regs call(uint16_t ax, uint16_t cx = 0)
    {
        Regs regs;
        regs.ax = ax;
        regs.cx = cx;
        keyboard.service(regs);
        return regs;
    }
    void script(std::initializer_list<test_support::KeyAt> keys) { keyboard.add_source(test_support::keys_at(keys)); }

    pc_test::CoreParts parts;
    Keyboard keyboard{parts.memory, parts.clock};
};

TEST_F(KeyboardTest, DataAreaAtResetDescribesAnEmptyEnhancedKeyboardBuffer)
{
    EXPECT_EQ(bda16(parts.memory, 0x1A), 0x001E);
    EXPECT_EQ(bda16(parts.memory, 0x1C), 0x001E);
    EXPECT_EQ(bda16(parts.memory, 0x80), 0x001E);
    EXPECT_EQ(bda16(parts.memory, 0x82), 0x003E);
    EXPECT_EQ(bda8(parts.memory, 0x96), 0x10);
    EXPECT_EQ(bda8(parts.memory, 0x17), 0x00);
    EXPECT_EQ(keyboard.buffered(), 0u);
}

TEST_F(KeyboardTest, RingHoldsFifteenKeysAndWrapsAroundItsSixteenWords)
{
    for (int i = 0; i < 15; ++i)
        EXPECT_TRUE(keyboard.store(static_cast<uint16_t>(0x1E00 + i))) << i;
    EXPECT_FALSE(keyboard.store(0x3062)) << "one word always stays free";
    EXPECT_EQ(keyboard.buffered(), 15u);
    EXPECT_EQ(bda16(parts.memory, 0x1C), 0x003C);

    // Take five, store five more: the tail wraps to 001Eh and on.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(keyboard.take_buffer(), 0x1E00 + i);
    for (int i = 15; i < 20; ++i)
        EXPECT_TRUE(keyboard.store(static_cast<uint16_t>(0x1E00 + i)));
    EXPECT_EQ(bda16(parts.memory, 0x1C), 0x0026);
    EXPECT_EQ(parts.memory.read16(0x43C), 0x1E0F) << "the 16th word, at 003Ch";
    EXPECT_EQ(parts.memory.read16(0x41E), 0x1E10) << "then round to 001Eh";
    for (int i = 5; i < 20; ++i)
        EXPECT_EQ(keyboard.take_buffer(), 0x1E00 + i);
    EXPECT_FALSE(keyboard.take_buffer());
}

TEST_F(KeyboardTest, StoreFunctionReportsAFullBuffer)
{
    // AH=05h CX=3062h twenty times: 15 succeed, then AL=01h.
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(call(0x0500, 0x3062).al(), i < 15 ? 0 : 1) << i;
}

TEST_F(KeyboardTest, PeekSetsZeroFlagAndKeepsAxWhenEmpty)
{
    for (uint16_t ax : std::initializer_list<uint16_t>{0x0100, 0x1100}) {
        Regs regs;
        regs.ax = ax;
        regs.flags = 0;
        keyboard.service(regs);
        EXPECT_TRUE(regs.zf());
        EXPECT_EQ(regs.ax, ax) << "AX unchanged";
    }
    keyboard.store(0x1E61);
    for (int i = 0; i < 2; ++i) {
        Regs regs = call(0x0100);
        EXPECT_FALSE(regs.zf());
        EXPECT_EQ(regs.ax, 0x1E61);
    }
    EXPECT_EQ(keyboard.buffered(), 1u) << "a peek leaves the key";
    EXPECT_EQ(call(0x0000).ax, 0x1E61);
    EXPECT_EQ(keyboard.buffered(), 0u);
}

// What each function makes of a stored key word.
TEST_F(KeyboardTest, CompatibleFunctionsTranslateOrDropEnhancedKeys)
{
    struct Case {
        uint16_t stored;
        int compatible;  // AH=00h/01h, -1: dropped
        uint16_t enhanced;  // AH=10h/11h
    };
    const Case cases[] = {
        {0x1E61, 0x1E61, 0x1E61},  // a
        {0x1C0D, 0x1C0D, 0x1C0D},  // Enter
        {0x48E0, 0x4800, 0x48E0},  // grey Up
        {0x53E0, 0x5300, 0x53E0},  // grey Del
        {0xE00D, 0x1C0D, 0xE00D},  // keypad Enter
        {0xE00A, 0x1C0A, 0xE00A},  // Ctrl keypad Enter
        {0xE02F, 0x352F, 0xE02F},  // keypad /
        {0x8500, -1, 0x8500},      // F11
        {0x8600, -1, 0x8600},      // F12
        {0x8D00, -1, 0x8D00},      // Ctrl-Up
        {0x1AF0, -1, 0x1A00},      // a combination marked with F0h
        {0x00E0, 0x00E0, 0x00E0},  // character E0h typed with Alt: no scan code, kept
        {0x4400, 0x4400, 0x4400},  // F10
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.stored);
        keyboard.clear_buffer();
        keyboard.store(c.stored);
        keyboard.store(0x3062);  // b, after it
        Regs peek = call(0x0100);
        EXPECT_FALSE(peek.zf());
        EXPECT_EQ(peek.ax, c.compatible < 0 ? 0x3062 : c.compatible);
        keyboard.clear_buffer();
        keyboard.store(c.stored);
        keyboard.store(0x3062);
        EXPECT_EQ(call(0x0000).ax, c.compatible < 0 ? 0x3062 : c.compatible);
        keyboard.clear_buffer();
        keyboard.store(c.stored);
        EXPECT_EQ(call(0x1100).ax, c.enhanced);
        EXPECT_EQ(call(0x1000).ax, c.enhanced);
    }
}

TEST_F(KeyboardTest, PeekOfTheCompatibleFunctionThrowsAwayF11)
{
    keyboard.store(pc::key::f11);
    keyboard.store(0x1E61);
    EXPECT_EQ(call(0x1100).ax, pc::key::f11) << "the enhanced peek sees it";
    EXPECT_EQ(call(0x0100).ax, 0x1E61);
    EXPECT_EQ(keyboard.buffered(), 1u) << "F11 is gone from the buffer";
    EXPECT_EQ(call(0x1100).ax, 0x1E61);
}

TEST_F(KeyboardTest, ShiftStatesAndUnknownFunctions)
{
    parts.memory.write8(0x417, 0x43);  // caps lock on, both shifts
    parts.memory.write8(0x418, 0x05);  // left Ctrl held, SysReq held
    parts.memory.write8(0x496, 0x18);  // enhanced, right Alt held
    EXPECT_EQ(call(0x0200).ax, 0x0243);
    EXPECT_EQ(call(0x1200).ax, 0x8943) << "AH: left Ctrl, right Alt, SysReq";

    for (uint8_t ah : std::initializer_list<uint8_t>{0x03, 0x04, 0x09, 0x0A, 0x55, 0xFF}) {
        Regs regs;
        regs.ax = static_cast<uint16_t>(ah << 8 | 0x12);
        regs.bx = 0x3456;
        regs.cx = 0x789A;
        regs.dx = 0xBCDE;
        regs.flags = 0x0202;
        Regs before = regs;
        keyboard.service(regs);
        EXPECT_EQ(regs.ax, before.ax) << std::hex << int(ah);
        EXPECT_EQ(regs.bx, before.bx);
        EXPECT_EQ(regs.cx, before.cx);
        EXPECT_EQ(regs.dx, before.dx);
        EXPECT_EQ(regs.flags, before.flags);
    }
}

TEST_F(KeyboardTest, EveryCallCostsAKeyPoll)
{
    uint64_t before = parts.clock.now();
    call(0x0100);
    call(0x0200);
    call(0x5500);
    EXPECT_EQ(parts.clock.now() - before, 3 * pc::key_poll_cycles);
}

// The wait polls every key_poll_cycles from the call on; it returns at the
// first poll at or after the key's time.
uint64_t first_poll_at_or_after(uint64_t first_poll, uint64_t due)
{
    uint64_t polls = (due - first_poll + pc::key_poll_cycles - 1) / pc::key_poll_cycles;
    return first_poll + polls * pc::key_poll_cycles;
}

TEST_F(KeyboardTest, WaitEndsAtTheFirstPollAfterTheScriptedKeyArrives)
{
    script({{2, pc::key::enter}, {2.5, pc::key::esc}});
    uint64_t called = parts.clock.now();
    Regs first = call(0x0000);
    EXPECT_EQ(first.ax, pc::key::enter);
    EXPECT_EQ(parts.clock.now(), first_poll_at_or_after(called + pc::key_poll_cycles, pc::seconds_to_cycles(2.0)));
    called = parts.clock.now();
    EXPECT_EQ(call(0x1000).ax, pc::key::esc);
    EXPECT_EQ(parts.clock.now(), first_poll_at_or_after(called + pc::key_poll_cycles, pc::seconds_to_cycles(2.5)));
}

TEST_F(KeyboardTest, LongScriptedWaitPollsAtTheSameTimesAsShortOnes)
{
    // Other clock events (here a tick-like one every 65536 cycles) fire at
    // their times while the wait runs, whatever the length of the wait.
    std::vector<uint64_t> seen;
    std::function<void(uint64_t)> periodic = [&](uint64_t when) {
        seen.push_back(parts.clock.now());
        parts.clock.schedule(when + 65536, [&, when] { periodic(when + 65536); });
    };
    parts.clock.schedule(65536, [&] { periodic(65536); });
    script({{3600, pc::key::enter}});
    uint64_t called = parts.clock.now();
    EXPECT_EQ(call(0x0000).ax, pc::key::enter);
    EXPECT_EQ(parts.clock.now(), first_poll_at_or_after(called + pc::key_poll_cycles, pc::seconds_to_cycles(3600)));
    ASSERT_EQ(seen.size(), pc::seconds_to_cycles(3600) / 65536);
    for (size_t i = 0; i < seen.size(); ++i) {
        // Each event fired in the poll that reached its time.
        uint64_t when = 65536 * (i + 1);
        ASSERT_EQ(seen[i], first_poll_at_or_after(called + pc::key_poll_cycles, when)) << i;
    }
}

TEST_F(KeyboardTest, ScriptedKeysArriveAtTheirTimesWithoutPolling)
{
    script({{0, 'a'}, {1, 'b'}, {1, 'c'}, {2, 'd'}});
    EXPECT_EQ(keyboard.buffered(), 1u) << "a is due at once";
    EXPECT_EQ(keyboard.next_key_time(), pc::seconds_to_cycles(1.0));
    parts.clock.advance(pc::seconds_to_cycles(1.0) - 1);
    EXPECT_EQ(keyboard.buffered(), 1u);
    parts.clock.advance(1);
    EXPECT_EQ(keyboard.buffered(), 3u) << "b and c together at 1 s";
    parts.clock.advance(pc::seconds_to_cycles(5.0));
    EXPECT_EQ(keyboard.buffered(), 4u);
    EXPECT_EQ(keyboard.next_key_time(), pc::no_key_time);
    EXPECT_FALSE(keyboard.can_ever_deliver());
    for (uint16_t expected : std::initializer_list<uint16_t>{0x1E61, 0x3062, 0x2E63, 0x2064})
        EXPECT_EQ(call(0x0000).ax, expected);
}

TEST_F(KeyboardTest, FullBufferKeepsKeysInTheSourceAndLosesNone)
{
    keyboard.add_source(test_support::text_at(0, "abcdefghijklmnopqrst"));  // 20 keys, all due at once
    EXPECT_EQ(keyboard.buffered(), 15u);
    EXPECT_TRUE(keyboard.can_ever_deliver()) << "five still held by the script";
    std::string typed;
    for (int i = 0; i < 20; ++i)
        typed += static_cast<char>(call(0x0000).al());
    EXPECT_EQ(typed, "abcdefghijklmnopqrst");
    EXPECT_FALSE(keyboard.can_ever_deliver());
}

TEST_F(KeyboardTest, WaitThatNothingCanEndThrowsWithAClearMessage)
{
    try {
        call(0x0000);
        FAIL() << "no input at all";
    } catch (const pc::NoInputError& e) {
        EXPECT_STREQ(e.what(), "waiting for a key, but no key input is connected");
    }

    script({{0, 'x'}});
    EXPECT_EQ(call(0x0000).ax, 0x2D78);
    uint64_t before = parts.clock.now();
    try {
        call(0x1000);
        FAIL() << "the script has ended";
    } catch (const pc::NoInputError& e) {
        EXPECT_STREQ(e.what(), "waiting for a key, but the key script has ended and no other input is connected");
    }
    EXPECT_LT(parts.clock.now() - before, 10 * pc::key_poll_cycles) << "found out at once, not after a long wait";
}

TEST_F(KeyboardTest, KeyQueueDeliversUntilClosedAndEmptied)
{
    auto queue = std::make_shared<pc::KeyQueue>();
    keyboard.add_source(queue);
    EXPECT_TRUE(keyboard.has_live_source());
    queue->push(pc::key::f1);
    queue->push(pc::key::enter);
    EXPECT_EQ(call(0x0000).ax, pc::key::f1);
    queue->close();
    queue->push(0x1E61);  // after close: ignored
    EXPECT_FALSE(keyboard.can_ever_deliver()) << "the queue is closed and has given all it had";
    EXPECT_EQ(keyboard.buffered(), 1u) << "Enter is in the buffer";
    EXPECT_EQ(call(0x0000).ax, pc::key::enter);
    EXPECT_FALSE(keyboard.can_ever_deliver());
    EXPECT_THROW(call(0x0000), pc::NoInputError);
}

TEST_F(KeyboardTest, MessageNamesEverySourceThatEnded)
{
    script({});
    keyboard.add_source(std::make_shared<pc::KeyQueue>("the window"));
    std::static_pointer_cast<pc::KeyQueue>(keyboard.sources().back())->close();
    try {
        call(0x0000);
        FAIL();
    } catch (const pc::NoInputError& e) {
        EXPECT_STREQ(e.what(),
                     "waiting for a key, but the key script and the window have ended and no other input is connected");
    }
}

TEST_F(KeyboardTest, ProgramMovedBufferIsUsedWhereTheDataAreaSays)
{
    // A program may move the buffer (0080h/0082h); the BIOS follows.
    parts.memory.write16(0x480, 0x0100);
    parts.memory.write16(0x482, 0x0108);  // four words: three keys
    parts.memory.write16(0x41A, 0x0100);
    parts.memory.write16(0x41C, 0x0100);
    EXPECT_TRUE(keyboard.store(1));
    EXPECT_TRUE(keyboard.store(2));
    EXPECT_TRUE(keyboard.store(3));
    EXPECT_FALSE(keyboard.store(4));
    EXPECT_EQ(parts.memory.read16(0x500), 1);
    EXPECT_EQ(keyboard.take_buffer(), 1);
    EXPECT_TRUE(keyboard.store(4));
    EXPECT_EQ(parts.memory.read16(0x506), 4);
    EXPECT_EQ(bda16(parts.memory, 0x1C), 0x0100) << "the tail wrapped to the moved start";
    EXPECT_EQ(keyboard.buffered(), 3u);
    EXPECT_EQ(keyboard.take_buffer(), 2);
}

TEST(KeyboardLifetime, DestroyedKeyboardLeavesNoEvent)
{
    pc_test::CoreParts parts;
    {
        Keyboard keyboard(parts.memory, parts.clock);
        keyboard.add_source(test_support::keys_at({{1, 'a'}}));
        EXPECT_EQ(parts.clock.pending_events(), 1u);
    }
    EXPECT_EQ(parts.clock.pending_events(), 0u);
    parts.clock.advance(pc::seconds_to_cycles(2.0));
}

}  // namespace
