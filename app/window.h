// The window of the dosgfx program (SDL2): shows the virtual PC's display
// about 60 times a second of virtual time while a program runs, scaled to
// the 4:3 screen of the period; turns key presses into BIOS key words for the
// keyboard; plays the speaker's tones as a square wave. Closing the window
// ends the run: the next frame throws StopRun (host/host.h).
//
// Without SDL2 in the build, open() always fails with a message.
//
// For a look at the window on a machine without a screen (under Xvfb, say):
// with DOSGFX_WINDOW_SHOT=FILE.png in the environment, linger() first writes
// what the window shows to that file.
#pragma once

#include <memory>
#include <string>

namespace pc {
class Machine;
class KeyQueue;
}  // namespace pc

namespace dosgfx {

class Window {
public:
    // Opens a window on `machine` and connects it: a frame event on the
    // machine's clock, a key source on its keyboard, a listener on its
    // speaker. Scale 0 picks the largest whole multiple of 640x480 that fits
    // the desktop. Null, with the reason in *error, when no window can open.
    static std::unique_ptr<Window> open(pc::Machine& machine, const std::string& title, int scale,
                                        std::string* error);
    virtual ~Window() = default;

    // Renders the display now and shows it; handles pending window events.
    virtual void present() = 0;
    // Whether the user has closed the window.
    virtual bool closed() const = 0;
    // Keeps showing the display until the window is closed or a key is
    // pressed in it.
    virtual void linger() = 0;
    virtual void set_title(const std::string& title) = 0;

    // Writes what the window shows right now (scaled, letterboxed) as a PNG;
    // false when it cannot.
    virtual bool save_png(const std::string& path) = 0;
};

}  // namespace dosgfx
