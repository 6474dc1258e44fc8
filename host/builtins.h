// The host's own functions, registered by name in every Host: the console
// (QOUT, QQOUT), key wait and sound (INKEY, LASTKEY, NEXTKEY, KEYBOARD,
// TONE), strings (CHR, ASC, LEN, SUBSTR, REPLICATE, SPACE, STR, VAL, UPPER,
// LOWER, STRTOHEX), the screen (SETCOLOR, SETPOS, SETCURSOR, ROW, COL,
// MAXROW, MAXCOL, DISPBOX, SAVESCREEN, RESTSCREEN) and SCREENSHOT(file),
// which writes the display as a PNG (a host path, not one on drive C:).
// A wrong kind of argument raises HostError naming the function.
#pragma once

namespace dosgfx {

class Host;

void register_builtins(Host& host);

}  // namespace dosgfx
