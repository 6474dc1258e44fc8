// Whether the host saves its whole text screen in 12 bytes: a host whose
// screen is not the PC's text buffer (a windowed one) says so through the
// size of a screen save, and the boxes then leave out what needs the cells
// (the blanking steps, the shadow) and ISSCREEN12 reports it.
#pragma once

namespace dosgfx {

// 1 when the host reports 12 bytes to save its whole screen, else 0.
int screen_save_is_12();

}  // namespace dosgfx
