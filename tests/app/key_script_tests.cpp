// Key scripts: names, texts and waits to key words on a timeline, and every
// kind of mistake reported with its item, column and text.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "app/key_script.h"

namespace {

using pc::KeyScript;
using pc::ScriptedKey;

uint64_t s(double seconds)
{
    return pc::seconds_to_cycles(seconds);
}

TEST(KeyScript, ParsesNamesTextsAndWaitsOntoOneTimeline)
{
    struct Case {
        std::string input;
        std::vector<ScriptedKey> keys;
    };
    const std::vector<Case> cases = {
        {"", {}},
        {"   ", {}},
        {"Enter", {{0, 0x1C0D}}},
        {"wait:2,Enter,\"abc\",wait:61,Space",
         {{s(2), 0x1C0D}, {s(2), 0x1E61}, {s(2), 0x3062}, {s(2), 0x2E63}, {s(2) + s(61), 0x3920}}},
        {"Esc,Tab,Backspace", {{0, 0x011B}, {0, 0x0F09}, {0, 0x0E08}}},
        {"F1,F2,F10,F11,F12", {{0, 0x3B00}, {0, 0x3C00}, {0, 0x4400}, {0, 0x8500}, {0, 0x8600}}},
        {"Up,Down,Left,Right", {{0, 0x48E0}, {0, 0x50E0}, {0, 0x4BE0}, {0, 0x4DE0}}},
        {"Home,End,PgUp,PgDn,Ins,Del", {{0, 0x47E0}, {0, 0x4FE0}, {0, 0x49E0}, {0, 0x51E0}, {0, 0x52E0}, {0, 0x53E0}}},
        {"enter,ESC,pgdn,f5", {{0, 0x1C0D}, {0, 0x011B}, {0, 0x51E0}, {0, 0x3F00}}},  // any case
        {"a,A,z,7,0", {{0, 0x1E61}, {0, 0x1E41}, {0, 0x2C7A}, {0, 0x0837}, {0, 0x0B30}}},
        {"\"A b!\"", {{0, 0x1E41}, {0, 0x3920}, {0, 0x3062}, {0, 0x0221}}},
        {"\"a,b\"", {{0, 0x1E61}, {0, 0x332C}, {0, 0x3062}}},  // a comma inside a text
        {"\"\\\"\\\\\\n\\t\"", {{0, 0x2822}, {0, 0x2B5C}, {0, 0x1C0D}, {0, 0x0F09}}},
        {" Enter , wait:0.5 , Tab ", {{0, 0x1C0D}, {s(0.5), 0x0F09}}},
        {"wait:1,wait:1.25,x", {{s(1) + s(1.25), 0x2D78}}},
        {"wait:.5,y,WAIT:3.,n", {{s(0.5), 0x1579}, {s(0.5) + s(3), 0x316E}}},
        {"\"\"", {}},  // an empty text types nothing
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(dosgfx::parse_key_script(c.input).keys(), c.keys);
    }
}

TEST(KeyScript, MistakesNameTheItemItsColumnAndWhatIsWrong)
{
    struct Case {
        std::string input;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"Enter,Foo", "key script item 2 at column 7 (Foo): unknown key name"},
        {"ab", "key script item 1 at column 1 (ab): unknown key name"},
        {"Enter,,Esc", "key script item 2 at column 7 (): empty item"},
        {"Enter,", "key script item 2 at column 7 (): empty item"},
        {",Enter", "key script item 1 at column 1 (): empty item"},
        {"wait:", "key script item 1 at column 1 (wait:): wait needs a number of seconds"},
        {"wait:-1", "wait needs a number of seconds"},
        {"wait:1e3", "wait needs a number of seconds"},
        {"wait:1.2.3", "wait needs a number of seconds"},
        {"wait: 2", "wait needs a number of seconds"},
        {"wait:99999999999", "wait is too long"},
        // More digits than a double holds (found by fuzzing: it used to throw).
        {"wait:" + std::string(400, '4'), "wait is too long"},
        {"Enter, \"abc", "key script item 2 at column 8 (\"abc): text without its closing quote"},
        {"\"ab\"c", "something follows the closing quote"},
        {"\"a\\qb\"", "unknown escape in text"},
        {"\"caf\xC3\xA9\"", "(\"caf\\xC3\\xA9\"): text holds a character no key types"},
        {"\"\x01\"", "text holds a character no key types"},
        {"!", "unknown key name"},
        {"F13", "unknown key name"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        std::string error;
        EXPECT_FALSE(dosgfx::try_parse_key_script(c.input, &error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        try {
            dosgfx::parse_key_script(c.input);
            ADD_FAILURE() << "parsed";
        } catch (const dosgfx::KeyScriptError& e) {
            EXPECT_EQ(e.what(), error);
        }
    }
}

TEST(KeyScript, DeliversFromItsStartTimeAndKeepsWhatIsRefused)
{
    KeyScript script = dosgfx::parse_key_script("a,b,wait:1,c");
    script.start(1000);
    EXPECT_EQ(script.next_key_time(), 1000u);
    std::vector<uint16_t> got;
    int room = 1;
    auto store = [&](uint16_t key) {
        if (room == 0)
            return false;
        --room;
        got.push_back(key);
        return true;
    };
    script.deliver(999, store);
    EXPECT_TRUE(got.empty()) << "nothing before the start";
    script.deliver(1000, store);
    EXPECT_EQ(got, (std::vector<uint16_t>{0x1E61})) << "b refused: the buffer is full";
    EXPECT_EQ(script.remaining(), 2u);
    room = 5;
    script.deliver(1000, store);
    EXPECT_EQ(got.size(), 2u) << "c is not due yet";
    EXPECT_EQ(script.next_key_time(), 1000 + s(1));
    script.deliver(1000 + s(1), store);
    EXPECT_EQ(got.back(), 0x2E63);
    EXPECT_FALSE(script.can_ever_deliver());
    EXPECT_EQ(script.next_key_time(), pc::no_key_time);
}

TEST(KeyNames, LettersDigitsAndCharactersOfTheUsLayout)
{
    struct Case {
        char c;
        uint16_t key;
    };
    const Case cases[] = {
        {'a', 0x1E61}, {'A', 0x1E41}, {'1', 0x0231}, {'!', 0x0221}, {'@', 0x0340}, {' ', 0x3920},
        {'-', 0x0C2D}, {'_', 0x0C5F}, {'=', 0x0D3D}, {'+', 0x0D2B}, {'[', 0x1A5B}, {'{', 0x1A7B},
        {';', 0x273B}, {':', 0x273A}, {'\'', 0x2827}, {'"', 0x2822}, {'`', 0x2960}, {'~', 0x297E},
        {'\\', 0x2B5C}, {'|', 0x2B7C}, {',', 0x332C}, {'<', 0x333C}, {'.', 0x342E}, {'/', 0x352F},
        {'?', 0x353F}, {'\r', 0x1C0D}, {'\n', 0x1C0D}, {'\t', 0x0F09}, {'\x1B', 0x011B}, {'\x01', 0x1E01},
        {'\x1A', 0x2C1A}, {'\x08', 0x0E08}, {'\x7F', 0x0E08},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pc::key_for_char(c.c), c.key) << int(c.c);
    EXPECT_FALSE(pc::key_for_char('\0'));
    EXPECT_FALSE(pc::key_for_char('\xE9'));
    EXPECT_EQ(dosgfx::key_for_name("Q"), 0x1051);
    EXPECT_FALSE(dosgfx::key_for_name("!")) << "single names are letters and digits; others go in a text";
    EXPECT_FALSE(dosgfx::key_for_name(""));
}

// Combinations name what the window sends for the same keys: the key word
// the keyboard BIOS makes of the key with its modifiers.
TEST(KeyNames, CombinationsWithAltCtrlAndShift)
{
    struct Case {
        const char* name;
        uint16_t key;
    };
    const Case cases[] = {
        {"Alt+X", 0x2D00},     {"alt+x", 0x2D00},     {"Ctrl+A", 0x1E01},     {"CTRL+z", 0x2C1A},
        {"Shift+Tab", 0x0F00}, {"Ctrl+Left", 0x73E0}, {"Ctrl+Right", 0x74E0}, {"Alt+F4", 0x6B00},
        {"Shift+F1", 0x5400},  {"Ctrl+F10", 0x6700},  {"Alt+1", 0x7800},      {"Ctrl+Home", 0x77E0},
        {"Shift+a", 0x1E41},   {"Ctrl+Shift+Tab", 0x9400},                    {"Quote", 0x2822},
        {"Ctrl+Enter", 0x1C0A},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(dosgfx::key_for_name(c.name), c.key);
    }
    for (const char* bad : {"Alt+", "+X", "Alt+Alt+X", "Meta+X", "Alt+Quote", "Alt+!", "Ctrl+Alt"})
        EXPECT_FALSE(dosgfx::key_for_name(bad)) << bad;
    // In a script, and the double quote inside a text.
    const KeyScript script = dosgfx::parse_key_script("Alt+X,\"a\\\"b\",Quote");
    std::vector<uint16_t> keys;
    for (const ScriptedKey& k : script.keys())
        keys.push_back(k.key);
    EXPECT_EQ(keys, (std::vector<uint16_t>{0x2D00, 0x1E61, 0x2822, 0x3062, 0x2822}));
}

// Scripts glued from pieces that trip parsers (quotes, escapes, commas,
// waits, bytes past ASCII): each either parses or says which item is wrong;
// run under the sanitizers this also shows no read past the text.
TEST(KeyScript, ArbitraryTextEitherParsesOrNamesTheItem)
{
    const std::vector<std::string> pieces = {
        ",", "\"", "\\", "\\\"", "wait:", "wait:1", "wait:.", "0.25", "9999999999", "Enter", "F1", "f12",
        "a", "Z", "9", " ", "\t", "\x01", "\xFF", "\x7F", "\n", "\\n", "PgDn", "x,", ",,", "\"abc\"", "wait:2,",
    };
    std::mt19937 random(20240612);
    for (int round = 0; round < 20000; ++round) {
        std::string input;
        int count = static_cast<int>(random() % 8);
        for (int i = 0; i < count; ++i)
            input += pieces[random() % pieces.size()];
        std::string error;
        auto script = dosgfx::try_parse_key_script(input, &error);
        if (script) {
            for (const auto& key : script->keys())
                ASSERT_NE(key.key, 0) << testing::PrintToString(input);
        } else {
            ASSERT_EQ(error.rfind("key script item ", 0), 0u) << testing::PrintToString(input) << " -> " << error;
        }
    }
}

}  // namespace
