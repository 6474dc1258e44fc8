#include "pc/key_press.h"

#include <array>

namespace pc {

namespace {

// One row of the keyboard BIOS's translation table: the key word with no
// shift key, with Shift, with Ctrl and with Alt (0: nothing), and how Caps
// Lock or Num Lock swap the first two.
enum class Lock : uint8_t { none, caps, num };
struct Row {
    uint16_t normal, shift, ctrl, alt;
    Lock lock;
};

// Make codes 00h-58h of the US keyboard, from the PC BIOS's tables.
constexpr std::array<Row, 0x59> rows = [] {
    std::array<Row, 0x59> t{};
    auto key = [&t](uint8_t scan, uint8_t normal, uint8_t shifted, uint16_t ctrl, uint16_t alt, Lock lock = Lock::none) {
        t[scan] = Row{static_cast<uint16_t>(scan << 8 | normal), static_cast<uint16_t>(scan << 8 | shifted), ctrl, alt,
                      lock};
    };
    auto letter = [&t](uint8_t scan, char lower) {
        auto l = static_cast<uint8_t>(lower);
        t[scan] = Row{static_cast<uint16_t>(scan << 8 | l), static_cast<uint16_t>(scan << 8 | (l - 0x20)),
                      static_cast<uint16_t>(scan << 8 | (l - 0x60)), static_cast<uint16_t>(scan << 8), Lock::caps};
    };
    key(0x01, 0x1B, 0x1B, 0x011B, 0x0100);  // Esc
    // The digit row: Alt gives 78h-83h; Ctrl only for 2 (NUL), 6 (RS), - (US).
    const char digits[] = "1234567890-=";
    const char shifted[] = "!@#$%^&*()_+";
    for (int i = 0; i < 12; ++i) {
        auto scan = static_cast<uint8_t>(0x02 + i);
        key(scan, static_cast<uint8_t>(digits[i]), static_cast<uint8_t>(shifted[i]), 0,
            static_cast<uint16_t>((0x78 + i) << 8));
    }
    t[0x03].ctrl = 0x0300;
    t[0x07].ctrl = 0x071E;
    t[0x0C].ctrl = 0x0C1F;
    key(0x0E, 0x08, 0x08, 0x0E7F, 0x0E00);   // Backspace
    key(0x0F, 0x09, 0x00, 0x9400, 0xA500);   // Tab (Shift: back tab 0F00h)
    const char top[] = "qwertyuiop";
    for (int i = 0; i < 10; ++i)
        letter(static_cast<uint8_t>(0x10 + i), top[i]);
    key(0x1A, '[', '{', 0x1A1B, 0x1A00);
    key(0x1B, ']', '}', 0x1B1D, 0x1B00);
    key(0x1C, 0x0D, 0x0D, 0x1C0A, 0x1C00);   // Enter
    const char home[] = "asdfghjkl";
    for (int i = 0; i < 9; ++i)
        letter(static_cast<uint8_t>(0x1E + i), home[i]);
    key(0x27, ';', ':', 0, 0x2700);
    key(0x28, '\'', '"', 0, 0x2800);
    key(0x29, '`', '~', 0, 0x2900);
    key(0x2B, '\\', '|', 0x2B1C, 0x2B00);
    const char bottom[] = "zxcvbnm";
    for (int i = 0; i < 7; ++i)
        letter(static_cast<uint8_t>(0x2C + i), bottom[i]);
    key(0x33, ',', '<', 0, 0x3300);
    key(0x34, '.', '>', 0, 0x3400);
    key(0x35, '/', '?', 0, 0x3500);
    key(0x37, '*', '*', 0x9600, 0x3700);     // keypad *
    key(0x39, ' ', ' ', 0x3920, 0x3920);     // Space
    // F1-F10: Shift 54h-5Dh, Ctrl 5Eh-67h, Alt 68h-71h.
    for (int i = 0; i < 10; ++i) {
        auto scan = static_cast<uint8_t>(0x3B + i);
        t[scan] = Row{static_cast<uint16_t>(scan << 8), static_cast<uint16_t>((0x54 + i) << 8),
                      static_cast<uint16_t>((0x5E + i) << 8), static_cast<uint16_t>((0x68 + i) << 8), Lock::none};
    }
    // The keypad: cursor keys, or digits with Num Lock (Shift swaps them).
    struct Pad {
        uint8_t scan;
        char digit;
        uint16_t ctrl;
    };
    constexpr Pad pad[] = {{0x47, '7', 0x7700}, {0x48, '8', 0x8D00}, {0x49, '9', 0x8400}, {0x4B, '4', 0x7300},
                           {0x4C, '5', 0x8F00}, {0x4D, '6', 0x7400}, {0x4F, '1', 0x7500}, {0x50, '2', 0x9100},
                           {0x51, '3', 0x7600}, {0x52, '0', 0x9200}, {0x53, '.', 0x9300}};
    for (const Pad& p : pad)
        t[p.scan] = Row{static_cast<uint16_t>(p.scan << 8), static_cast<uint16_t>(p.scan << 8 | static_cast<uint8_t>(p.digit)),
                        p.ctrl, 0, Lock::num};
    key(0x4A, '-', '-', 0x8E00, 0x4A00);     // keypad -
    key(0x4E, '+', '+', 0x9000, 0x4E00);     // keypad +
    t[0x57] = Row{0x8500, 0x8700, 0x8900, 0x8B00, Lock::none};  // F11
    t[0x58] = Row{0x8600, 0x8800, 0x8A00, 0x8C00, Lock::none};  // F12
    return t;
}();

// The grey keys (E0h prefix): the cursor block and the keypad's Enter and
// slash.
struct GreyKey {
    uint8_t scan;
    uint16_t normal, ctrl, alt;
};
constexpr GreyKey grey_keys[] = {
    {0x1C, 0xE00D, 0xE00A, 0xA600},  // keypad Enter
    {0x35, 0xE02F, 0x9500, 0xA400},  // keypad /
    {0x47, 0x47E0, 0x77E0, 0x9700},  // Home
    {0x48, 0x48E0, 0x8DE0, 0x9800},  // Up
    {0x49, 0x49E0, 0x84E0, 0x9900},  // PgUp
    {0x4B, 0x4BE0, 0x73E0, 0x9B00},  // Left
    {0x4D, 0x4DE0, 0x74E0, 0x9D00},  // Right
    {0x4F, 0x4FE0, 0x75E0, 0x9F00},  // End
    {0x50, 0x50E0, 0x91E0, 0xA000},  // Down
    {0x51, 0x51E0, 0x76E0, 0xA100},  // PgDn
    {0x52, 0x52E0, 0x92E0, 0xA200},  // Ins
    {0x53, 0x53E0, 0x93E0, 0xA300},  // Del
};

std::optional<uint16_t> word(uint16_t w)
{
    if (w == 0)
        return std::nullopt;
    return w;
}

}  // namespace

std::optional<uint16_t> key_word_for_press(uint8_t scan, bool extended, KeyModifiers mods)
{
    if (extended) {
        for (const GreyKey& g : grey_keys) {
            if (g.scan != scan)
                continue;
            // The BIOS looks at Alt first, then Ctrl.
            return word(mods.alt ? g.alt : mods.ctrl ? g.ctrl : g.normal);
        }
        return std::nullopt;  // right Ctrl and Alt, Print Screen, Pause: no key word
    }
    if (scan >= rows.size())
        return std::nullopt;
    const Row& row = rows[scan];
    if (row.normal == 0 && row.shift == 0)
        return std::nullopt;  // a shift or lock key, or no key
    if (mods.alt)
        return word(row.alt);
    if (mods.ctrl)
        return word(row.ctrl);
    bool shifted = mods.shift;
    if ((row.lock == Lock::caps && mods.caps_lock) || (row.lock == Lock::num && mods.num_lock))
        shifted = !shifted;
    return word(shifted ? row.shift : row.normal);
}

}  // namespace pc
