// How large the window opens: 640x480 times a whole scale, the largest that
// fits the desktop's usable area (the area without panels and docks) with
// room for a title bar, or the scale asked for when that fits.
#pragma once

#include <string>

namespace dosgfx {

struct WindowFit {
    int width = 0;
    int height = 0;
    int scale = 0;       // 0: smaller than 640x480 (a 4:3 size that fits)
    std::string notice;  // said on stderr: the scale asked for did not fit
};

// `asked` 0 is the largest that fits; room_w and room_h are the usable area.
WindowFit fit_window(int asked, int room_w, int room_h);

}  // namespace dosgfx
