// Framed text-mode boxes with an opening effect, an optional shadow and an
// optional title centred on the top edge, drawn through the host's terminal
// services.
//
// Parameters by position (absent when host_param_type gives 0):
//   1-4  top, left, bottom, right (cells from 0; default the whole screen)
//   5    title text                 6  frame characters for host_box
//   7    shadow wanted (logical)    8  colour text, its first pair the box colour
// OTHERBOX: 9 blanking steps (10), 10 delay per step in tens of fine-clock
// units (10), 11 fill attribute of the blanks (0). GROWBOX: 9 animate (true).
// Neither sets a result. The cursor shape and the current colour are as
// before the call; the cursor is hidden while the box is drawn.
//
// A box with a negative corner, reversed corners, or more cells than a
// 16-bit cell buffer holds (32,767) is outside what they draw: nothing is
// drawn and nothing allocated. Step counts of 0 and of 32,768 or more give no
// blanking steps. With no cell buffer to be had, or when the host saves the
// whole screen in 12 bytes, the blanking and the shadow are left out and the
// frame and title still drawn.
#pragma once

namespace dosgfx {

// Blanks the box area in timed steps (step i blanks the cells i, i + steps,
// i + 2 x steps, ... of the area, row by row; the wait comes before each
// step), then draws the frame over it.
void OTHERBOX();
// Draws frames growing from the box's centre, one cell on each side per
// frame and no pause between them, then the box's own frame.
void GROWBOX();

}  // namespace dosgfx
