// The host's colour strings: one pair into an attribute, SETCOLOR's slots
// and normalised text, and the parser service with its moving index.
#include "host/color.h"
#include "host_fixture.h"

namespace hosttest {
namespace {

using namespace dosgfx;

struct PairCase {
    const char* text;
    std::optional<uint8_t> attribute;
};

TEST(ColorPair, OnePairIntoAnAttribute)
{
    const PairCase cases[] = {
        {"W/N", 0x07},   {"N/W", 0x70},   {"W+/B", 0x1F},  {"GR+/B", 0x1E},  // yellow on blue
        {"BG/R", 0x43},  {"GB/R", 0x43},  // letters OR-ed: order does not matter
        {"RB/N", 0x05},  {"N+/N", 0x08},  {"W/B*", 0x97},  {"W*/B", 0x97},   // * anywhere
        {"+W/B", 0x1F},  {"w/b", 0x17},   {"BB", 0x01},    {"WN", 0x00},     // N clears the half
        {"R/BN", 0x04},  {"B/", 0x01},    {"/B", 0x10},    {"15/1", 0x1F},   // numbers: whole nibbles
        {"15/9", 0x9F},  {"31/0", 0x0F},  {"9999999999999999999/1", 0x1F},  // masked to 4 bits
        {"I", 0x70},     {"I+", 0x78},    {"W+/B*X", 0x88},  // X keeps + and *
        {"U/N", 0x01},   {"U", 0x01},     {" W / B ", 0x17},  // spaces are ignored
        {"W/N,N/W", 0x07},  // the first pair only
        {"", std::nullopt}, {" ", std::nullopt}, {",W/B", std::nullopt}, {"?;", std::nullopt},
        {"X", 0x00},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        size_t index = 0;
        EXPECT_EQ(parse_color_pair(c.text, &index), c.attribute);
    }
}

TEST(ColorPair, IndexMovesPastThePairAndItsComma)
{
    std::string_view text = "W/B,,GR+/R";
    size_t index = 0;
    EXPECT_EQ(parse_color_pair(text, &index), 0x17);
    EXPECT_EQ(index, 4u);
    EXPECT_EQ(parse_color_pair(text, &index), std::nullopt);  // the empty pair
    EXPECT_EQ(index, 5u);
    EXPECT_EQ(parse_color_pair(text, &index), 0x4E);
    EXPECT_EQ(index, text.size());
    EXPECT_EQ(parse_color_pair(text, &index), std::nullopt);
    EXPECT_EQ(index, text.size());
}

TEST(AttributeText, Normalised)
{
    struct Case {
        uint8_t attribute;
        const char* text;
    };
    const Case cases[] = {
        {0x07, "W/N"}, {0x70, "N/W"},   {0x1F, "W+/B"}, {0x9F, "W+/B*"}, {0x35, "BR/BG"},
        {0x62, "G/GR"}, {0x08, "N+/N"}, {0x80, "N/N*"}, {0x4C, "R+/R"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(attribute_text(c.attribute), c.text);
}

using SetColorTest = HostTest;

TEST_F(SetColorTest, SlotsAndTheReturnedText)
{
    struct Case {
        const char* set;
        const char* after;  // SETCOLOR() afterwards
    };
    const Case cases[] = {
        {"W+/B", "W+/B,N/W,N/N,N/N,N/W"},
        {",GR+/R", "W+/B,GR+/R,N/N,N/N,GR+/R"},  // Enhanced also sets Unselected
        {"W/N,N/W,B/N,G/N,R/W", "W/N,N/W,B/N,G/N,R/W"},  // a fifth pair overrides that
        {",,,,", "W/N,N/W,B/N,G/N,R/W"},                  // empty pairs change nothing
        {"", "W/N,N/W,N/N,N/N,N/W"},                      // empty: the defaults
        {"bg+/rb*,7/0", "BG+/BR*,W/N,N/N,N/N,W/N"},
        {"W/N,N/W,N/N,N/N,N/W,B/G", "W/N,N/W,N/N,N/N,N/W,B/G"},  // more pairs are kept
    };
    EXPECT_EQ(host.call("SETCOLOR", {}), Value::string("W/N,N/W,N/N,N/N,N/W"));
    std::string previous = "W/N,N/W,N/N,N/N,N/W";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.set);
        EXPECT_EQ(host.call("SETCOLOR", {Value::string(c.set)}), Value::string(previous));
        EXPECT_EQ(host.call("setcolor", {}), Value::string(c.after));
        previous = c.after;
    }
}

TEST_F(SetColorTest, ParserServiceFillsARecordFromOnePair)
{
    host.call("SETCOLOR", {Value::string("W/B,N/BG")});
    ColorRecord current;
    host_color_get(&current);

    const char* text = "GR+/R,,N/W";
    uint16_t index = 0;
    ColorRecord record;
    EXPECT_EQ(host_color_parse(text, &index, &record), 1);
    EXPECT_EQ(index, 6);
    EXPECT_EQ(record.words[0], 0x4E);
    EXPECT_EQ(record.words[1], current.words[1]);  // the other slots as they are now

    // An empty pair gives 0 and a record that changes nothing when set.
    EXPECT_EQ(host_color_parse(text, &index, &record), 0);
    EXPECT_EQ(index, 7);
    EXPECT_EQ(record.words[0], current.words[0]);

    EXPECT_EQ(host_color_parse(text, &index, &record), 1);
    EXPECT_EQ(record.words[0], 0x70);
    EXPECT_EQ(index, 10);
    EXPECT_EQ(host_color_parse(text, &index, &record), 0);  // at the end
    EXPECT_EQ(host_color_parse(nullptr, &index, &record), 0);

    // Setting the parsed record changes the Standard colour only.
    index = 0;
    host_color_parse("GR+/R", &index, &record);
    host_color_set(&record);
    EXPECT_EQ(host.call("SETCOLOR", {}), Value::string("GR+/R,N/BG,N/N,N/N,N/BG"));
    // And the saved one brings everything back.
    host_color_set(&current);
    EXPECT_EQ(host.call("SETCOLOR", {}), Value::string("W/B,N/BG,N/N,N/N,N/BG"));
}

TEST_F(SetColorTest, WritingUsesTheStandardColour)
{
    host.call("SETCOLOR", {Value::string("GR+/B")});
    host_pos_set(3, 10);
    host_write("hi", 2);
    EXPECT_EQ(screen_char(3, 10), 'h');
    EXPECT_EQ(screen_attr(3, 11), 0x1E);
}

}  // namespace
}  // namespace hosttest
