// What the keyboard BIOS's interrupt 09h handler makes of a key press: the
// key word (scan code high, character low) that goes into the ring buffer
// for a make code of a US 101/102-key keyboard and the shift state, as an
// enhanced keyboard gives it (the grey cursor block with E0h, F11/F12, the
// keypad Enter and slash with E0h in the scan code).
//
// Shift keys, Caps Lock, Num Lock and Scroll Lock change the state and give
// no word; so do combinations a PC BIOS gives nothing for (Ctrl+1, Alt with a
// keypad digit, which the BIOS keeps to compose a character code on the Alt
// release and which is not kept here).
#pragma once

#include <cstdint>
#include <optional>

namespace pc {

struct KeyModifiers {
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
    bool caps_lock = false;
    bool num_lock = false;
};

// `scan` is the set-1 make code (01h-58h); `extended` when the key sends an
// E0h prefix (the grey keys, the right Ctrl and Alt, keypad Enter and slash).
std::optional<uint16_t> key_word_for_press(uint8_t scan, bool extended, KeyModifiers mods);

}  // namespace pc
