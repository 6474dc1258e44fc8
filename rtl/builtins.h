// The runtime library a program calls (the standard functions), registered
// by name in a Host from one table per topic: the console (QOUT, QQOUT),
// strings (builtins_string.cpp, TRANSFORM in builtins_transform.cpp),
// numbers, arrays and code blocks, dates and times, the screen, keys and
// sound; and SCREENSHOT(file), which writes the display as a PNG file on
// drive C:. A Host starts without them: whoever assembles a program (the
// front ends, the test fixtures, the benchmarks) registers them, and the
// library's functions beside them.
// A wrong kind of argument raises HostError starting with its kind
// ("argument error: ..."); the caller adds the function's name.
#pragma once

namespace dosgfx {

class Host;

void register_builtins(Host& host);

}  // namespace dosgfx
