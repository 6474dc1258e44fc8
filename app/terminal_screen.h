// The text screen drawn in the terminal dosgfx runs in, when there is no
// window and standard output is a terminal: the alternate screen, each cell
// in one of the 16 colours as ANSI (a blinking cell shows a bright
// background, as a terminal cannot blink), CP437 shown as the matching
// Unicode characters, the cursor where the program left it. The screen is
// looked at on the PC's clock at the mode's refresh (70 a second in the
// text modes) and only the cells that changed are sent. A graphics mode is
// said in one line (mode, size, where its screenshots go). The terminal is
// restored when the screen closes, at exit, and on SIGINT and SIGTERM.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace pc {
class Machine;
}

namespace dosgfx {

class TerminalScreen {
public:
    // Takes over the terminal on `fd` (standard output); `shots` names the
    // folder a graphics mode's screenshots go to, or is empty.
    TerminalScreen(pc::Machine& machine, int fd, std::string shots);
    ~TerminalScreen();
    TerminalScreen(const TerminalScreen&) = delete;
    TerminalScreen& operator=(const TerminalScreen&) = delete;

    // Sends what changed since the last time (the clock's frames call it).
    void refresh();

    // The UTF-8 text of a CP437 character as the screen shows it.
    static std::string glyph(uint8_t cp437);
    // The escape sequences that draw a cell's attribute: "\x1b[0;97;44m".
    static std::string attribute_sequence(uint8_t attribute);

private:
    void schedule_frame(uint64_t when);
    void on_frame(uint64_t due);
    void draw_text(uint8_t mode, int rows, int cols);
    void say_graphics(uint8_t mode);
    void send(const std::string& text);

    pc::Machine& machine_;
    int fd_;
    std::string shots_;
    uint64_t frame_event_ = 0;
    // What the terminal shows: cells (character, attribute) and its size,
    // the attribute last sent, the cursor; the graphics mode last said.
    std::basic_string<uint16_t> shown_;
    int shown_rows_ = 0;
    int shown_cols_ = 0;
    int cursor_row_ = -1;
    int cursor_col_ = -1;
    bool cursor_visible_ = false;
    int said_mode_ = -1;
};

}  // namespace dosgfx
