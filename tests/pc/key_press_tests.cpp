// The keyboard BIOS's translation of a key press and the shift state into
// the key word it stores, for a US enhanced keyboard.
#include <gtest/gtest.h>

#include <optional>

#include "pc/key_press.h"

namespace {

using pc::KeyModifiers;

constexpr KeyModifiers none{};
constexpr KeyModifiers shift{true, false, false, false, false};
constexpr KeyModifiers ctrl{false, true, false, false, false};
constexpr KeyModifiers alt{false, false, true, false, false};
constexpr KeyModifiers caps{false, false, false, true, false};
constexpr KeyModifiers caps_shift{true, false, false, true, false};
constexpr KeyModifiers num{false, false, false, false, true};
constexpr KeyModifiers num_shift{true, false, false, false, true};
constexpr KeyModifiers ctrl_alt{false, true, true, false, false};

TEST(KeyPress, KeyWordsAsTheBiosMakesThem)
{
    struct Case {
        const char* what;
        uint8_t scan;
        bool extended;
        KeyModifiers mods;
        std::optional<uint16_t> word;
    };
    const Case cases[] = {
        {"a", 0x1E, false, none, 0x1E61},
        {"Shift+a", 0x1E, false, shift, 0x1E41},
        {"Caps Lock a", 0x1E, false, caps, 0x1E41},
        {"Caps Lock Shift+a", 0x1E, false, caps_shift, 0x1E61},
        {"Ctrl+a", 0x1E, false, ctrl, 0x1E01},
        {"Alt+a: the scan code alone, one key", 0x1E, false, alt, 0x1E00},
        {"Alt+x (the host's 301)", 0x2D, false, alt, 0x2D00},
        {"Ctrl+Alt+a: Alt wins", 0x1E, false, ctrl_alt, 0x1E00},
        {"Caps Lock leaves digits alone", 0x02, false, caps, 0x0231},
        {"Shift+1", 0x02, false, shift, 0x0221},
        {"Alt+1", 0x02, false, alt, 0x7800},
        {"Alt+=", 0x0D, false, alt, 0x8300},
        {"Ctrl+1: nothing", 0x02, false, ctrl, std::nullopt},
        {"Ctrl+2: NUL", 0x03, false, ctrl, 0x0300},
        {"Ctrl+6", 0x07, false, ctrl, 0x071E},
        {"Esc", 0x01, false, none, 0x011B},
        {"Enter", 0x1C, false, none, 0x1C0D},
        {"Ctrl+Enter", 0x1C, false, ctrl, 0x1C0A},
        {"Backspace", 0x0E, false, none, 0x0E08},
        {"Ctrl+Backspace", 0x0E, false, ctrl, 0x0E7F},
        {"Shift+Tab", 0x0F, false, shift, 0x0F00},
        {"Space", 0x39, false, none, 0x3920},
        {"Shift+;", 0x27, false, shift, 0x273A},
        {"F1", 0x3B, false, none, 0x3B00},
        {"Shift+F1", 0x3B, false, shift, 0x5400},
        {"Ctrl+F5", 0x3F, false, ctrl, 0x6200},
        {"Alt+F10", 0x44, false, alt, 0x7100},
        {"F11", 0x57, false, none, 0x8500},
        {"Alt+F12", 0x58, false, alt, 0x8C00},
        {"keypad 7 without Num Lock: Home", 0x47, false, none, 0x4700},
        {"keypad 7 with Num Lock", 0x47, false, num, 0x4737},
        {"keypad 7 with Num Lock and Shift", 0x47, false, num_shift, 0x4700},
        {"Shift+keypad 7 without Num Lock", 0x47, false, shift, 0x4737},
        {"keypad . with Num Lock", 0x53, false, num, 0x532E},
        {"Ctrl+keypad 4", 0x4B, false, ctrl, 0x7300},
        {"Alt+keypad digit: kept for composing", 0x4F, false, alt, std::nullopt},
        {"keypad -", 0x4A, false, none, 0x4A2D},
        {"keypad +", 0x4E, false, none, 0x4E2B},
        {"keypad *", 0x37, false, none, 0x372A},
        {"keypad Enter", 0x1C, true, none, 0xE00D},
        {"keypad /", 0x35, true, none, 0xE02F},
        {"grey Up", 0x48, true, none, 0x48E0},
        {"grey Up with Num Lock: still Up", 0x48, true, num, 0x48E0},
        {"Ctrl+grey Left", 0x4B, true, ctrl, 0x73E0},
        {"Alt+grey Down", 0x50, true, alt, 0xA000},
        {"grey Del", 0x53, true, none, 0x53E0},
        {"left Shift alone", 0x2A, false, none, std::nullopt},
        {"Caps Lock alone", 0x3A, false, none, std::nullopt},
        {"right Ctrl alone", 0x1D, true, none, std::nullopt},
        {"past the table", 0x7F, false, none, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(pc::key_word_for_press(c.scan, c.extended, c.mods), c.word);
    }
}

}  // namespace
