// The window's size for the desktop it opens on.
#include <gtest/gtest.h>

#include "app/window_fit.h"

namespace {

TEST(WindowFit, TheLargestScaleThatFitsAndAWordWhenLessThanAsked)
{
    struct Case {
        int asked, room_w, room_h;  // the usable area
        int scale, width, height;
        bool notice;
    };
    const Case cases[] = {
        {2, 1280, 1024, 2, 1280, 960, false},  // fits with room for a title bar
        {0, 1280, 1024, 2, 1280, 960, false},
        {3, 1280, 1024, 2, 1280, 960, true},   // less than asked: said
        {2, 1280, 992, 2, 1280, 960, false},   // a panel of 32 rows
        {2, 1280, 990, 1, 640, 480, true},
        {0, 1920, 1080, 2, 1280, 960, false},
        {1, 1920, 1080, 1, 640, 480, false},
        {0, 3840, 2160, 4, 2560, 1920, false},
        {16, 3840, 2160, 4, 2560, 1920, true},
        {0, 640, 512, 1, 640, 480, false},
        {0, 800, 480, 0, 597, 447, false},     // smaller than 640x480: 4:3 that fits
        {2, 600, 400, 0, 490, 367, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.asked) + " on " + std::to_string(c.room_w) + "x" + std::to_string(c.room_h));
        const dosgfx::WindowFit fit = dosgfx::fit_window(c.asked, c.room_w, c.room_h);
        EXPECT_EQ(fit.scale, c.scale);
        EXPECT_EQ(fit.width, c.width);
        EXPECT_EQ(fit.height, c.height);
        EXPECT_EQ(!fit.notice.empty(), c.notice) << fit.notice;
    }
    EXPECT_EQ(dosgfx::fit_window(3, 1280, 1024).notice,
              "--scale 3 does not fit the desktop (1280x1024): scale 2 instead");
}

}  // namespace
