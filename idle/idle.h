// The idle procedure trigger: a host program names one of its own procedures
// to be run when the keyboard has been left alone for a number of seconds
// (DOIDLE), or every number of seconds whatever the keys (DOEVERY).
//
//   DOIDLE(name, seconds), DOEVERY(name, seconds)
//     name     the procedure, character (the host looks at 10 characters);
//              NIL alone removes the procedure
//     seconds  numeric, decimals allowed; brought within 9 ticks (about half
//              a second) and 1573039 ticks (a day); 18 ticks when missing
//     result   {name, seconds} of the settings before the call ("" and 0
//              when no procedure was in force)
//
// The procedure gets one number, the reason it is called: 1000 the first
// call of a newly named procedure, 2000 the first call after a key press (or
// after its timeout was set again), 0 a repeated call, 3000 the end of its
// service (it was removed or replaced; a procedure removed before it ever
// ran is not told).
//
// DOIDLE runs from the host's idle event, which the key wait raises after
// every 1000 polls that found no key; each key the host takes restarts its
// time. DOEVERY takes the place of the host keyboard module's entry in the
// hook list the key wait runs on every poll (calling that entry after
// itself), and times from the end of its procedure's previous call. Both run
// only while the program waits for a key or polls for one (INKEY and the
// like): a program that never looks at the keyboard never runs either
// procedure, however long it computes.
#pragma once

namespace dosgfx {

void DOIDLE();
void DOEVERY();

// A new host's program starts with both triggers empty and detached.
void reset_idle_state();

}  // namespace dosgfx
