// What every wait state of the runtime shares (MENU TO, ACHOICE, ALERT,
// MEMOEDIT, READ, WAIT, ACCEPT): the key a user presses, with the blocks
// SETKEY gave keys run instead of being given back (as Clipper runs them
// in wait states only, never in INKEY; SET CANCEL's Alt+C is the host's,
// at every key wait); the settings a wait state reads, through SET; and the
// screen writes they draw with.
#pragma once

#include <string>
#include <string_view>

#include "rtl/builtins_support.h"

namespace dosgfx {

namespace key_code {
inline constexpr int up = 5, down = 24, left = 19, right = 4, home = 1, end = 6, page_up = 18, page_down = 3;
inline constexpr int ctrl_home = 29, ctrl_end = 23, ctrl_page_up = 31, ctrl_page_down = 30;
inline constexpr int ctrl_left = 26, ctrl_right = 2;
inline constexpr int enter = 13, escape = 27, backspace = 8, tab = 9, shift_tab = 271, insert = 22, del = 7;
inline constexpr int ctrl_y = 25, ctrl_t = 20, ctrl_w = 23, ctrl_b = 2, ctrl_n = 14;
}  // namespace key_code


// SET(n) as the program sees it; a setting SET does not keep yet answers
// with `fallback`.
bool setting_logical(BuiltinContext& context, int n, bool fallback);
int setting_int(BuiltinContext& context, int n, int fallback);

// Waits for a key (for ever, or up to `seconds`; 0 on time-out), running
// the SETKEY block of each key that has one (with the routine's name, its
// line and `read_var`) and going on waiting after it.
int wait_key(BuiltinContext& context, std::string_view read_var = {}, std::optional<double> seconds = 0.0);

// Runs the SETKEY block of `key`, as wait_key does; .F. when it has none.
bool run_key_block(BuiltinContext& context, int key, std::string_view read_var = {});

// A text at a place of the screen in an attribute, cut at the right edge.
void put_text(BuiltinContext& context, int row, int col, std::string_view text, uint8_t attribute);
uint8_t color_slot_attribute(BuiltinContext& context, size_t slot);


}  // namespace dosgfx
