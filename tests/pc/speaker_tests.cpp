// The speaker: port 61h bits, counter 2's OUT and the refresh toggle read
// back, and tones recorded while both enable bits are set.
#include <gtest/gtest.h>

#include <vector>

#include "core_fixture.h"
#include "pc/pit.h"
#include "pc/speaker.h"

namespace {

using pc::ToneEvent;

class SpeakerTest : public testing::Test {
protected:
    // What a tone routine does: counter 2 in mode 3 with the divisor, then
    // both bits of port 61h on (read-modify-write).
    void program_counter2(uint16_t divisor)
    {
        parts.io.out8(0x43, 0xB6);
        parts.io.out8(0x42, static_cast<uint8_t>(divisor));
        parts.io.out8(0x42, static_cast<uint8_t>(divisor >> 8));
    }
    void set_bits(uint8_t on, uint8_t off)
    {
        uint8_t value = parts.io.in8(0x61);
        parts.io.out8(0x61, static_cast<uint8_t>((value | on) & ~off));
    }

    pc_test::CoreParts parts;
    pc::Pit pit{parts.io, parts.clock};
    pc::Speaker speaker{parts.io, parts.clock, pit};
};

TEST_F(SpeakerTest, ATonePlaysWhileBothBitsAreSet)
{
    std::vector<ToneEvent> heard;
    speaker.set_listener([&heard](const ToneEvent& e) { heard.push_back(e); });
    program_counter2(2711);  // 1193182 / 2711 = 440.1 Hz
    set_bits(0x03, 0);
    uint64_t on = parts.clock.now();
    EXPECT_TRUE(speaker.sounding());
    parts.clock.advance(pc::seconds_to_cycles(1.0));
    set_bits(0, 0x03);
    uint64_t off = parts.clock.now();
    EXPECT_FALSE(speaker.sounding());

    ASSERT_EQ(speaker.events().size(), 1u);
    const ToneEvent& tone = speaker.events()[0];
    EXPECT_EQ(tone.start_cycles, on);
    EXPECT_EQ(tone.end_cycles, off);
    EXPECT_EQ(tone.reload, 2711u);
    EXPECT_NEAR(tone.frequency_hz, 440.126, 0.001);
    EXPECT_NEAR(static_cast<double>(tone.duration_cycles()), 1193182.0, 3.0);

    // The listener heard the start (still sounding) and then the end.
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].end_cycles, pc::tone_still_sounding);
    EXPECT_EQ(heard[1], tone);
}

TEST_F(SpeakerTest, OnlyBothBitsAndAPeriodicModeMakeATone)
{
    struct Case {
        uint8_t control;  // counter 2, lo/hi
        uint8_t bits;
        bool sounds;
    };
    const Case cases[] = {
        {0xB6, 0x01, false},  // gate only
        {0xB6, 0x02, false},  // speaker data only
        {0xB6, 0x03, true},   // mode 3
        {0xB4, 0x03, true},   // mode 2
        {0xB0, 0x03, false},  // mode 0: one edge, no tone
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << int(c.control) << " bits " << int(c.bits));
        speaker.clear_events();
        parts.io.out8(0x43, c.control);
        parts.io.out8(0x42, 0x00);
        parts.io.out8(0x42, 0x10);
        parts.io.out8(0x61, c.bits);
        parts.clock.advance(1000);
        parts.io.out8(0x61, 0);
        EXPECT_EQ(speaker.events().size(), c.sounds ? 1u : 0u);
    }
}

TEST_F(SpeakerTest, ChangingTheDivisorWhileSoundingStartsANewTone)
{
    program_counter2(1193);  // about 1000 Hz
    set_bits(0x03, 0);
    parts.clock.advance(10000);
    program_counter2(2386);  // about 500 Hz
    parts.clock.advance(10000);
    set_bits(0, 0x03);
    ASSERT_EQ(speaker.events().size(), 2u);
    EXPECT_EQ(speaker.events()[0].reload, 1193u);
    EXPECT_EQ(speaker.events()[1].reload, 2386u);
    EXPECT_LE(speaker.events()[0].end_cycles, speaker.events()[1].start_cycles);
    EXPECT_NEAR(speaker.events()[1].frequency_hz, 500.07, 0.01);
}

TEST_F(SpeakerTest, PortReadsGiveBitsOutAndRefreshToggle)
{
    parts.io.out8(0x61, 0xFC);  // bits 4-7 cannot be written
    EXPECT_EQ(parts.io.peek8(0x61) & 0xCF, 0x0C);

    // Counter 2 in mode 3 with 100: OUT high 50 cycles, low 50.
    program_counter2(100);
    parts.io.out8(0x61, 0x01);
    uint64_t started = parts.clock.now();
    int out_high = 0, refresh_changes = 0;
    int last_refresh = -1;
    for (int i = 0; i < 1000; ++i) {
        uint8_t value = parts.io.peek8(0x61);
        bool expected_out = (parts.clock.now() - started) % 100 < 50;
        EXPECT_EQ((value & 0x20) != 0, expected_out) << "at " << parts.clock.now() - started;
        out_high += (value & 0x20) != 0;
        int refresh = (value >> 4) & 1;
        if (last_refresh >= 0 && refresh != last_refresh)
            ++refresh_changes;
        last_refresh = refresh;
        parts.clock.advance(1);
    }
    EXPECT_EQ(out_high, 500);
    // The refresh bit flips every 18 cycles: 1000 / 18 = 55 flips.
    EXPECT_NEAR(refresh_changes, 55, 1);
}

TEST_F(SpeakerTest, GateLowHoldsCounterTwoOutHigh)
{
    program_counter2(100);
    parts.io.out8(0x61, 0x00);
    for (int i = 0; i < 200; i += 7) {
        EXPECT_NE(parts.io.peek8(0x61) & 0x20, 0);
        parts.clock.advance(7);
    }
}

TEST(SpeakerLifetime, DestroyedSpeakerLeavesPortAndPitAlone)
{
    pc_test::CoreParts parts;
    pc::Pit pit(parts.io, parts.clock);
    {
        pc::Speaker speaker(parts.io, parts.clock, pit);
        parts.io.out8(0x61, 0x03);
    }
    EXPECT_EQ(parts.io.in8(0x61), 0xFF);
    parts.io.out8(0x43, 0xB6);  // no listener left to call
    parts.io.out8(0x42, 1);
    parts.io.out8(0x42, 1);
    EXPECT_EQ(pit.reload(2), 0x0101u) << "the PIT goes on without the speaker";

    // A new speaker takes the port and the PIT over as if the first had
    // never been there: its tone is heard, and only by it.
    pc::Speaker second(parts.io, parts.clock, pit);
    EXPECT_EQ(parts.io.in8(0x61) & 0x03, 0x00);
    parts.io.out8(0x61, 0x03);
    EXPECT_TRUE(second.sounding());
    ASSERT_EQ(second.events().size(), 1u);
    EXPECT_EQ(second.events()[0].reload, 0x0101u);
}

}  // namespace
