// Key scripts, as the program reads them (--keys): comma-separated items,
// each a key name (see key_for_name), a quoted text typed key by key ("abc",
// with \" and \\ inside: "\"" types a double quote), or wait:SECONDS
// (virtual seconds, decimals allowed), e.g. `wait:2,Enter,"abc",wait:61,Space`. Items run on one
// timeline from the time the script is connected: a key is due when the waits
// before it have passed; keys with no wait between them are due together.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "pc/keyboard.h"

namespace dosgfx {

// A key script that does not parse; the message names the item and where it is.
class KeyScriptError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// The key word of a key name (Enter, Esc, Space, Tab, Backspace, F1-F12, Up,
// Down, Left, Right, Home, End, PgUp, PgDn, Ins, Del, Quote for the double
// quote; case-insensitive), of a one-character name that is a letter or
// digit (case kept: "a" is 1E61h, "A" the shifted 1E41h), or of one of those
// keys after modifiers, each at most once: Alt+X (2D00h), Ctrl+A (1E01h),
// Shift+Tab (0F00h), Ctrl+Left, Alt+F4, Ctrl+Shift+Tab; what the window
// sends for the same keys. A combination the keyboard BIOS makes nothing of
// is no name.
std::optional<uint16_t> key_for_name(std::string_view name);

// Throws KeyScriptError with the item's number, column and text.
pc::KeyScript parse_key_script(std::string_view script_text);
// The same without exceptions: nullopt and the message in *error.
std::optional<pc::KeyScript> try_parse_key_script(std::string_view script_text, std::string* error);

}  // namespace dosgfx
