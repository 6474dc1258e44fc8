// The window of the dosgfx program (SDL2): looks at the virtual PC's display
// at the mode's refresh (70 or 60 times a second of virtual time) while a
// program runs and shows it when it changed (video memory, DAC, a register
// that shows, the cursor's blink), scaled to the 4:3 screen of the period with
// black bars, so a still picture costs next to nothing; turns each key press
// into the one key word the keyboard BIOS makes of it (Alt and Ctrl
// combinations, the keypad with Num Lock); plays the speaker's tones as a
// square wave. The title names the program and the video mode. Alt+Enter
// toggles full screen; Ctrl+F5 writes the display as dosgfx-NNNN.png (the
// first free number) in the working folder and says so on standard error. The
// window never opens larger than the desktop, whatever the scale asked for.
// Closing the window ends the run: the next frame throws StopRun
// (host/host.h). Frames come from the PC's clock, which moves while the
// program computes or sits in a BIOS call as well as while it waits, so the
// window never stops answering. SIGINT and SIGTERM keep their usual effect
// (SDL's own handlers, which would turn them into a close, are not installed).
//
// Without SDL2 in the build, open() always fails with a message.
//
// For a look at the window on a machine without a screen (under Xvfb, say):
// with DOSGFX_WINDOW_SHOT=FILE.png in the environment, linger() first writes
// what the window shows to that file. With DOSGFX_WINDOW_STATS=1 it says on
// standard error, as it closes, how many frames it showed a second and the
// CPU time its frames took.
#pragma once

#include <cstdint>
#include <functional>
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
    // speaker. Scale 0 (or one too large) picks the largest whole multiple of
    // 640x480 that fits the desktop. Null, with the reason in *error, when no
    // window can open.
    static std::unique_ptr<Window> open(pc::Machine& machine, const std::string& title, int scale,
                                        std::string* error);
    virtual ~Window() = default;

    // Handles pending window events and shows the display if it changed.
    virtual void present() = 0;
    // Whether the user has closed the window.
    virtual bool closed() const = 0;
    // Keeps showing the display until the window is closed or a key is
    // pressed in it.
    virtual void linger() = 0;
    virtual void set_title(const std::string& title) = 0;
    // Frames that showed something new since the window opened.
    virtual uint64_t frames_shown() const = 0;
    // CPU seconds of the calling thread spent in the window's frames (its
    // events, drawing and sending the picture) while a program ran.
    virtual double frame_cpu_seconds() const = 0;
    // Alt+C and Ctrl+Break pressed in the window go to `request` first; it
    // returns true when it took the press as a cancel request (the key then
    // does not reach the keyboard).
    virtual void set_cancel_request(std::function<bool()> request) = 0;

    // Writes what the window shows right now (scaled, letterboxed) as a PNG;
    // false when it cannot.
    virtual bool save_png(const std::string& path) = 0;
};

}  // namespace dosgfx
