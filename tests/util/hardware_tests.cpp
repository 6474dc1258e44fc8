// The small hardware helpers: word ports, the BIOS keyboard, unsigned
// minimum and maximum, BCD digits, colour texts and the sound setting.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "host/host_api.h"
#include "pc/keyboard.h"
#include "util/color_text.h"
#include "util/hardware.h"
#include "util/sound.h"
#include "util_fixture.h"

namespace dosgfx::testing {
namespace {

// The values are tried in both orders, so a function that simply returned one of its arguments
// would fail. 8000h against 7FFFh sits where the sign bit flips: compared as signed numbers, 8000h
// would be the smaller.
TEST(UnsignedMinMax, CompareWithoutSign)
{
    struct Case {
        uint16_t a, b, max, min;
    };
    const Case cases[] = {
        {1, 0xFFFF, 0xFFFF, 1},  // signed, FFFFh would be -1
        {0xFFFF, 1, 0xFFFF, 1},
        {0x8000, 0x7FFF, 0x8000, 0x7FFF},
        {0, 0, 0, 0},
        {5, 5, 5, 5},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(unsigned_max(c.a, c.b), c.max) << c.a << " " << c.b;
        EXPECT_EQ(unsigned_min(c.a, c.b), c.min) << c.a << " " << c.b;
    }
}

// Each half of the byte has 30h added with no check that it is a decimal digit, high half first.
// So 59h gives "59", while A1h gives 3Ah (0Ah + 30h) and then "1".
TEST(BcdToDigits, WritesTwoCharactersAndReturnsTheSecond)
{
    struct Case {
        uint8_t value;
        char first, second;
    };
    const Case cases[] = {
        {0x59, '5', '9'}, {0x00, '0', '0'}, {0x3A, '3', 0x3A}, {0xFF, 0x3F, 0x3F}, {0xA1, 0x3A, '1'},
    };
    for (const Case& c : cases) {
        char buffer[3] = {'x', 'x', 'x'};
        const uint16_t r = bcd_to_digits(buffer, c.value);
        EXPECT_EQ(buffer[0], c.first) << int{c.value};
        EXPECT_EQ(buffer[1], c.second) << int{c.value};
        EXPECT_EQ(buffer[2], 'x') << "no terminator";
        // The cast to uint8_t keeps a signed char from widening to a negative number; the high
        // byte of the result must be 0.
        EXPECT_EQ(r, static_cast<uint8_t>(c.second)) << int{c.value};
    }
}

TEST(PortWords, OneSixteenBitAccessEach)
{
    UtilFixture f;
    f.io().clear_trace();
    f.io().set_tracing(true);
    uint16_t read = 0;
    f.call_with({}, [&] {
        // A word write to the CRTC index port sets the index and its data:
        // start address high = 12h.
        port_out_word(0x3D4, 0x120C);
        // The write left index 0Ch selected, so the word read finds the index in its low byte and
        // that register's data, 12h, in its high byte.
        read = port_in_word(0x3D4);
    });
    f.io().set_tracing(false);
    // The traced read is compared with the value the call returned, so the two must agree; the
    // next check pins the value itself.
    EXPECT_EQ(untimed(f.io().trace()),
              (std::vector<pc::IoAccess>{out16(0x3D4, 0x120C), {0x3D4, read, pc::IoDir::in, pc::IoWidth::word, 0}}));
    EXPECT_EQ(read, 0x120C) << "index 0Ch, then its data";
    EXPECT_EQ(f.crtc(0x0C), 0x12);
}

TEST(Keyboard, KeyReadyNeverWaitsAndKeepsTheKey)
{
    UtilFixture f;
    // No key input at all: a look at the buffer still answers at once.
    int ready = -1;
    uint64_t start = f.machine().clock().now();
    f.call_with({}, [&] { ready = key_ready(); });
    EXPECT_EQ(ready, 0);
    EXPECT_LT(f.machine().clock().now() - start, 1000u) << "a look, not a wait";

    // The source is added only now, since the check above needs an empty buffer.
    f.machine().keyboard().add_source(std::make_shared<pc::KeyScript>(pc::KeyScript::parse("a,Enter,wait:1,b")));
    std::vector<uint16_t> seen;
    uint64_t waited = 0;
    f.call_with({}, [&] {
        seen.push_back(static_cast<uint16_t>(key_ready()));
        // Asked twice before the first read: a look that removed the key would lose the a.
        seen.push_back(static_cast<uint16_t>(key_ready()));
        seen.push_back(key_read());
        seen.push_back(key_read());
        seen.push_back(static_cast<uint16_t>(key_ready()));
        const uint64_t before = f.machine().clock().now();
        seen.push_back(key_read());  // waits for the b a second later
        waited = f.machine().clock().now() - before;
    });
    // A key is its scan code in the high byte and its character in the low one: 1E61h is the a,
    // 3062h the b. The 0 between them is the look made while the b is still to come.
    EXPECT_EQ(seen, (std::vector<uint16_t>{1, 1, 0x1E61, pc::key::enter, 0, 0x3062}));
    EXPECT_GT(waited, pc::seconds_to_cycles(0.9));
}

TEST(ParseColorText, OnlyTheFirstPairBecomesTheColour)
{
    UtilFixture f;
    struct Case {
        const char* text;
        int found;
        uint8_t attribute;  // of a character written in the record's colour
    };
    const Case cases[] = {
        {"W+/B, N/W, R/G", 1, 0x1F},
        {"GR+/R", 1, 0x4E},
        {"", 0, 0x07},
        {nullptr, 0, 0x07},
    };
    for (const Case& c : cases) {
        int found = -1;
        int found_lent = -1;
        ColorRecord lent_record;
        // A program's string cannot stand for a null pointer, so the null case passes an empty
        // one; both must give the same answer.
        f.call_with({str(c.text ? c.text : "")}, [&] {
            ColorRecord before;
            host_color_get(&before);
            ColorRecord record;
            found = parse_color_text(c.text, &record);
            found_lent = parse_color_text(host_param_string(1), &lent_record);
            // The record is judged by what it does on the screen: W+ on B is 0Fh + 1 * 16 = 1Fh. A
            // text without a pair must still leave a record that writes in 07h.
            host_color_set(&record);
            host_pos_set(0, 0);
            host_write("x", 1);
            // Puts the colour back so that the next case starts from the same one; the cell
            // already written keeps its attribute.
            host_color_set(&before);
        });
        const char* name = c.text ? c.text : "(null)";
        EXPECT_EQ(found, c.found) << name;
        EXPECT_EQ(found_lent, c.found) << name;
        // B8000h holds the top left cell's character, B8001h its attribute.
        EXPECT_EQ(f.machine().memory().read8(0xB8001), c.attribute) << name;
    }
}

TEST(IsSound, QueriesSetsAndIgnoresTwoParameters)
{
    UtilFixture f;
    struct Step {
        std::vector<Value> args;
        Value result;
        uint16_t flag_after;
    };
    // The steps share one run and their order matters: each result is the setting before the call,
    // so a change shows in the next step's result.
    const Step steps[] = {
        {{}, logical(true), 1},
        {{logical(false)}, logical(true), 0},
        {{}, logical(false), 0},
        {{logical(true), logical(true)}, logical(false), 0},  // two parameters only ask
        {{}, logical(false), 0},
        {{logical(true)}, logical(false), 1},
        {{str("yes")}, logical(true), 0},  // not a logical: what host_param_logical gives, 0
        {{nil()}, logical(false), 0},
        {{logical(true)}, logical(false), 1},
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        EXPECT_EQ(f.call("ISSOUND", steps[i].args), steps[i].result) << "step " << i;
        EXPECT_EQ(get_sound_flag(), steps[i].flag_after) << "step " << i;
    }
    // Switched off last, so the .T. below can only come from the start of the new run.
    f.call("ISSOUND", {logical(false)});
    UtilFixture next_run;  // a new run starts with the sound on
    EXPECT_EQ(next_run.call("ISSOUND"), logical(true));
}

}  // namespace
}  // namespace dosgfx::testing
