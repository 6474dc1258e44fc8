#include "app/window_fit.h"

#include <algorithm>

namespace dosgfx {

namespace {

constexpr int base_w = 640;
constexpr int base_h = 480;
// A title bar; the side frames of today's window managers are a pixel or
// two, or none.
constexpr int title_bar_h = 32;

}  // namespace

WindowFit fit_window(int asked, int room_w, int room_h)
{
    const int w = std::max(1, room_w);
    const int h = std::max(1, room_h - title_bar_h);
    const int fitting = std::min(w / base_w, h / base_h);
    WindowFit fit;
    if (fitting < 1) {
        fit.width = std::max(4, std::min(w, h * 4 / 3));
        fit.height = fit.width * 3 / 4;
        if (asked > 0)
            fit.notice = "--scale " + std::to_string(asked) + " does not fit the desktop (" + std::to_string(room_w) +
                         "x" + std::to_string(room_h) + "): the window is " + std::to_string(fit.width) + "x" +
                         std::to_string(fit.height);
        return fit;
    }
    fit.scale = asked <= 0 ? fitting : std::min(asked, fitting);
    if (asked > fitting)
        fit.notice = "--scale " + std::to_string(asked) + " does not fit the desktop (" + std::to_string(room_w) + "x" +
                     std::to_string(room_h) + "): scale " + std::to_string(fitting) + " instead";
    fit.width = base_w * fit.scale;
    fit.height = base_h * fit.scale;
    return fit;
}

}  // namespace dosgfx
