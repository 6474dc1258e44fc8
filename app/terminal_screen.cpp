#include "app/terminal_screen.h"

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "host/cp437.h"
#include "pc/bios/video_modes.h"
#include "pc/clock.h"
#include "pc/machine.h"
#include "pc/memory.h"

namespace dosgfx {

namespace {

// The text modes refresh 70 times a second (400 lines).
constexpr uint64_t frame_cycles = pc::pit_input_hz / 70;

// The BIOS data area's record of the screen.
constexpr uint32_t bda_mode = 0x449;
constexpr uint32_t bda_columns = 0x44A;
constexpr uint32_t bda_page_start = 0x44E;
constexpr uint32_t bda_cursor = 0x450;
constexpr uint32_t bda_cursor_type = 0x460;  // end line, then start line
constexpr uint32_t bda_page = 0x462;
constexpr uint32_t bda_last_row = 0x484;

constexpr char enter_sequence[] = "\x1b[?1049h\x1b[?25l\x1b[0m\x1b[H\x1b[2J";
constexpr char leave_sequence[] = "\x1b[0m\x1b[?25h\x1b[?1049l";

// The VGA's colour numbers (blue 1, green 2, red 4) as ANSI's (red 1,
// green 2, blue 4).
constexpr int ansi_colour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// For the signal handler: the terminal to give back, and the handlers that
// were there before ours.
volatile sig_atomic_t screen_fd = -1;
struct sigaction previous_int {};
struct sigaction previous_term {};

void write_all(int fd, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n <= 0)
            return;
        data += n;
        size -= static_cast<size_t>(n);
    }
}

extern "C" void leave_screen_on_signal(int signal_number)
{
    const int fd = screen_fd;
    if (fd >= 0)
        write_all(fd, leave_sequence, sizeof leave_sequence - 1);
    screen_fd = -1;
    // Then whatever was there before (the key source's restore of the
    // terminal's modes), or the signal's default end.
    const struct sigaction& previous = signal_number == SIGINT ? previous_int : previous_term;
    sigaction(signal_number, &previous, nullptr);
    if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN && previous.sa_handler != nullptr)
        previous.sa_handler(signal_number);
    else
        std::raise(signal_number);
}

void leave_screen_at_exit()
{
    const int fd = screen_fd;
    if (fd >= 0)
        write_all(fd, leave_sequence, sizeof leave_sequence - 1);
    screen_fd = -1;
}

void append_utf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

std::string TerminalScreen::glyph(uint8_t c)
{
    std::string out;
    append_utf8(out, cp437_glyphs[c]);
    return out;
}

std::string TerminalScreen::attribute_sequence(uint8_t attribute)
{
    const int fg = attribute & 0x0F;
    // Bit 7 is blink or a bright background: either way the terminal shows
    // a bright background.
    const int bg = attribute >> 4;
    char text[32];
    std::snprintf(text, sizeof text, "\x1b[0;%d;%dm", (fg >= 8 ? 90 : 30) + ansi_colour[fg & 7],
                  (bg >= 8 ? 100 : 40) + ansi_colour[bg & 7]);
    return text;
}

TerminalScreen::TerminalScreen(pc::Machine& machine, int fd, std::string shots)
    : machine_(machine), fd_(fd), shots_(std::move(shots))
{
    send(enter_sequence);
    screen_fd = fd_;
    static const bool at_exit_registered = std::atexit(leave_screen_at_exit) == 0;
    (void)at_exit_registered;
    struct sigaction action {};
    action.sa_handler = leave_screen_on_signal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &previous_int);
    sigaction(SIGTERM, &action, &previous_term);
    refresh();
    schedule_frame(machine_.clock().now() + frame_cycles);
}

TerminalScreen::~TerminalScreen()
{
    if (frame_event_ != 0)
        machine_.clock().cancel(frame_event_);
    sigaction(SIGINT, &previous_int, nullptr);
    sigaction(SIGTERM, &previous_term, nullptr);
    screen_fd = -1;
    send(leave_sequence);
}

void TerminalScreen::schedule_frame(uint64_t when)
{
    frame_event_ = machine_.clock().schedule(when, [this, when] { on_frame(when); });
}

void TerminalScreen::on_frame(uint64_t due)
{
    frame_event_ = 0;
    refresh();
    const uint64_t now = machine_.clock().now();
    const uint64_t next = due + frame_cycles;
    schedule_frame(next > now ? next : now + frame_cycles);
}

void TerminalScreen::send(const std::string& text)
{
    write_all(fd_, text.data(), text.size());
}

void TerminalScreen::refresh()
{
    pc::Memory& memory = machine_.memory();
    const uint8_t mode = static_cast<uint8_t>(memory.read8(bda_mode) & 0x7F);
    const pc::VideoModeParams* params = pc::find_bios_mode(mode, machine_.config().adapter != pc::Adapter::vga);
    if (params != nullptr && params->kind != pc::ModeKind::text) {
        say_graphics(mode);
        return;
    }
    const int cols = memory.read16(bda_columns);
    const int rows = memory.read8(bda_last_row) + 1;
    draw_text(mode, rows < 2 || rows > 60 ? 25 : rows, cols < 40 || cols > 132 ? 80 : cols);
}

void TerminalScreen::say_graphics(uint8_t mode)
{
    if (said_mode_ == mode)
        return;
    said_mode_ = mode;
    shown_.clear();
    const pc::VideoModeParams* params = pc::find_bios_mode(mode, machine_.config().adapter != pc::Adapter::vga);
    char number[24];
    if (params && params->vbe_number != 0)
        std::snprintf(number, sizeof number, "VESA mode %03Xh", params->vbe_number);
    else
        std::snprintf(number, sizeof number, "mode %02Xh", mode);
    char line[256];
    std::snprintf(line, sizeof line, "\x1b[0m\x1b[H\x1b[2J\x1b[?25ldosgfx: the program shows graphics, %s, %ux%u, %s; %s%s\r\n",
                  number, params ? params->width : 0, params ? params->height : 0,
                  !params                                      ? "colours unknown"
                  : params->kind == pc::ModeKind::planar16     ? "16 colours"
                  : params->kind == pc::ModeKind::cga4         ? "4 colours"
                  : params->kind == pc::ModeKind::cga2         ? "2 colours"
                                                               : "256 colours",
                  shots_.empty() ? "run with --shots DIR for a screenshot at every key wait" : "a screenshot at every key wait goes to ",
                  shots_.c_str());
    send(line);
}

void TerminalScreen::draw_text(uint8_t mode, int rows, int cols)
{
    pc::Memory& memory = machine_.memory();
    const uint32_t base = (mode == 7 ? 0xB0000u : 0xB8000u) + memory.read16(bda_page_start);
    std::string out;
    const bool full = shown_rows_ != rows || shown_cols_ != cols || shown_.size() != static_cast<size_t>(rows * cols) ||
                      said_mode_ != -1;
    if (full) {
        out += "\x1b[0m\x1b[H\x1b[2J";
        shown_.assign(static_cast<size_t>(rows * cols), 0xFFFF);  // no cell is what it was
        shown_rows_ = rows;
        shown_cols_ = cols;
        said_mode_ = -1;
    }
    int attribute_sent = -1;
    int at_row = -1;
    int at_col = -1;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            const uint32_t address = base + static_cast<uint32_t>((r * cols + c) * 2);
            const auto cell = static_cast<uint16_t>(memory.read8(address) | memory.read8(address + 1) << 8);
            uint16_t& shown = shown_[static_cast<size_t>(r * cols + c)];
            if (cell == shown)
                continue;
            shown = cell;
            if (r != at_row || c != at_col) {
                char move[32];
                std::snprintf(move, sizeof move, "\x1b[%d;%dH", r + 1, c + 1);
                out += move;
            }
            const uint8_t attribute = static_cast<uint8_t>(cell >> 8);
            if (attribute != attribute_sent) {
                out += attribute_sequence(attribute);
                attribute_sent = attribute;
            }
            append_utf8(out, cp437_glyphs[cell & 0xFF]);
            at_row = r;
            at_col = c + 1;
        }
    }
    const uint8_t page = static_cast<uint8_t>(memory.read8(bda_page) & 7);
    const uint16_t cursor = memory.read16(bda_cursor + 2u * page);
    const int row = cursor >> 8;
    const int col = cursor & 0xFF;
    const bool visible = (memory.read8(bda_cursor_type + 1) & 0x20) == 0 && row < rows && col < cols;
    if (!out.empty())
        out.insert(0, "\x1b[?25l");  // no cursor wandering over the cells as they are drawn
    if (!out.empty() || row != cursor_row_ || col != cursor_col_ || visible != cursor_visible_) {
        char move[40];
        std::snprintf(move, sizeof move, "\x1b[%d;%dH%s", row + 1, col + 1, visible ? "\x1b[?25h" : "\x1b[?25l");
        out += move;
        cursor_row_ = row;
        cursor_col_ = col;
        cursor_visible_ = visible;
    }
    if (!out.empty())
        send(out);
}

}  // namespace dosgfx
