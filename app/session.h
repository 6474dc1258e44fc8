// What every dosgfx command starts with: a virtual PC, a host on it with the
// library registered, the library's start-up step run, and the key sources
// connected; in a window when there is a display, headless otherwise.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>

#include "app/commands.h"
#include "host/host.h"
#include "lang/host_functions.h"
#include "lang/program.h"
#include "pc/machine.h"

namespace dosgfx {

class Window;
class TerminalScreen;

// Setting up failed (a bad key script, a window that cannot open when one was
// asked for, a start-up step that failed); the message says what.
class SessionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct SessionSetup {
    std::string title = "dosgfx";  // window title
    // Load the library's procedures and run its start-up procedure INIT$
    // (a command that runs no program of its own, such as view). A command
    // that runs a program links the procedures into it instead.
    bool start_up = true;
    // Draw the text screen in the terminal when there is no window and
    // standard output is a terminal (run and demo), unless --plain.
    bool terminal_screen = false;
};

class Session {
public:
    // Throws SessionError.
    explicit Session(const Options& options, SessionSetup setup = {});
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    pc::Machine& machine() { return *machine_; }
    Host& host() { return *host_; }

    bool windowed() const { return window_ != nullptr; }
    // Whether the text screen is drawn in the terminal.
    bool on_terminal_screen() const { return screen_ != nullptr; }
    // Gives the terminal back (the normal screen), so that what is said
    // next stays in view after the run.
    void leave_terminal_screen();
    Window* window() { return window_.get(); }

    // Shows what the program left on the screen until the window is closed or
    // a key is pressed there. Returns at once when headless.
    void linger();
    // The end of the program's run in a window: the title says it has
    // ended, or shows `error` (its first line) when it ended in one, and
    // the last screen stays until a key or the window's close. Returns at
    // once when headless.
    void show_end(const std::string& error = {});

    // Whether any key source is connected that may still deliver a key.
    bool keys_available() const;

    // The screen as the adapter shows it now, written as a PNG at `path`;
    // false when it cannot be written.
    bool write_screenshot(const std::string& path);

private:
    std::unique_ptr<pc::Machine> machine_;
    std::unique_ptr<Window> window_;
    std::unique_ptr<TerminalScreen> screen_;
    std::unique_ptr<Host> host_;
    // The library's procedures when the session loaded them itself: they
    // stay for the whole session, as the idle trigger may call one.
    std::unique_ptr<lang::HostFunctions> functions_;
    std::unique_ptr<lang::Program> procedures_;
    bool keep_tones_ = false;  // --wav: the tones are kept as the session ends
};

// Whether a display is there to open a window on (DISPLAY or WAYLAND_DISPLAY
// set, and the program built with SDL).
bool display_available();

}  // namespace dosgfx
