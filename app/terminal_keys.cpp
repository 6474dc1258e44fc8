// Keys from a terminal, a pipe or a file.
#include "app/terminal_keys.h"

#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

#include "host/ascii.h"

namespace dosgfx {

namespace {

namespace key = pc::key;
using pc::key_for_char;

// The terminal's settings before we changed them, for the signal handler: a
// run stopped by Ctrl-C must not leave the shell without echo.
struct SavedTerminal {
    int fd = -1;
    termios settings{};
    struct sigaction old_int {};
    struct sigaction old_term {};
};
SavedTerminal saved_terminal;
volatile sig_atomic_t terminal_changed = 0;

extern "C" void restore_terminal_and_reraise(int signal_number)
{
    if (terminal_changed != 0)
        tcsetattr(saved_terminal.fd, TCSANOW, &saved_terminal.settings);
    terminal_changed = 0;
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
}

void restore_terminal_at_exit()
{
    if (terminal_changed != 0)
        tcsetattr(saved_terminal.fd, TCSANOW, &saved_terminal.settings);
    terminal_changed = 0;
}

bool enter_key_mode(int fd)
{
    if (terminal_changed != 0)
        return false;  // one source owns the terminal at a time
    termios settings{};
    if (tcgetattr(fd, &settings) != 0)
        return false;
    saved_terminal.fd = fd;
    saved_terminal.settings = settings;
    // Keys one at a time, not echoed; Ctrl-C still interrupts.
    settings.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    settings.c_cc[VMIN] = 1;
    settings.c_cc[VTIME] = 0;
    if (tcsetattr(fd, TCSANOW, &settings) != 0)
        return false;
    terminal_changed = 1;
    // Also when the program ends through exit() with the source still alive.
    static const bool at_exit_registered = std::atexit(restore_terminal_at_exit) == 0;
    (void)at_exit_registered;
    struct sigaction action {};
    action.sa_handler = restore_terminal_and_reraise;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, nullptr, &saved_terminal.old_int);
    sigaction(SIGTERM, nullptr, &saved_terminal.old_term);
    // Only where nobody else handles the signal.
    if (saved_terminal.old_int.sa_handler == SIG_DFL)
        sigaction(SIGINT, &action, nullptr);
    if (saved_terminal.old_term.sa_handler == SIG_DFL)
        sigaction(SIGTERM, &action, nullptr);
    return true;
}

void leave_key_mode()
{
    if (terminal_changed == 0)
        return;
    tcsetattr(saved_terminal.fd, TCSANOW, &saved_terminal.settings);
    terminal_changed = 0;
    sigaction(SIGINT, &saved_terminal.old_int, nullptr);
    sigaction(SIGTERM, &saved_terminal.old_term, nullptr);
}

// Scan codes of letters, for Alt combinations (ESC followed by a letter).
std::optional<uint8_t> letter_scan(char c)
{
    c = ascii_lower(c);
    if (c < 'a' || c > 'z')
        return std::nullopt;
    auto key = key_for_char(c);
    return key ? std::optional<uint8_t>(static_cast<uint8_t>(*key >> 8)) : std::nullopt;
}

// The cursor keys' final letters, the same after ESC [ and ESC O; 0 for
// any other.
uint16_t cursor_key(char c)
{
    switch (c) {
    case 'A': return key::up;
    case 'B': return key::down;
    case 'C': return key::right;
    case 'D': return key::left;
    case 'H': return key::home;
    case 'F': return key::end;
    default: return 0;
    }
}

// The key of a CSI sequence ESC [ params final, or 0 for one we do not know.
uint16_t csi_key(int first_param, char final_byte)
{
    if (uint16_t k = cursor_key(final_byte))
        return k;
    switch (final_byte) {
    case '~':
        switch (first_param) {
        case 1: case 7: return key::home;
        case 2: return key::insert;
        case 3: return key::del;
        case 4: case 8: return key::end;
        case 5: return key::page_up;
        case 6: return key::page_down;
        case 11: return 0x3B00;  // F1
        case 12: return 0x3C00;
        case 13: return 0x3D00;
        case 14: return 0x3E00;
        case 15: return 0x3F00;  // F5
        case 17: return 0x4000;  // F6
        case 18: return 0x4100;
        case 19: return 0x4200;
        case 20: return 0x4300;
        case 21: return 0x4400;  // F10
        case 23: return key::f11;
        case 24: return key::f12;
        default: return 0;
        }
    default:
        return 0;
    }
}

// ESC O x (application cursor keys, F1-F4 of xterm).
uint16_t ss3_key(char c)
{
    if (uint16_t k = cursor_key(c))
        return k;
    switch (c) {
    case 'M': return key::keypad_enter;
    case 'P': return 0x3B00;
    case 'Q': return 0x3C00;
    case 'R': return 0x3D00;
    case 'S': return 0x3E00;
    default: return 0;
    }
}

}  // namespace

std::pair<std::vector<uint16_t>, size_t> TerminalKeySource::decode(std::string_view bytes, bool final)
{
    std::vector<uint16_t> keys;
    size_t i = 0;
    while (i < bytes.size()) {
        const char c = bytes[i];
        if (c == '\x1B') {
            if (i + 1 >= bytes.size()) {
                if (!final)
                    break;  // the rest of a sequence may still come
                keys.push_back(key::esc);
                ++i;
                continue;
            }
            const char next = bytes[i + 1];
            if (next == '[') {
                // CSI: parameters (digits and ';'), then a final byte 40h-7Eh.
                size_t j = i + 2;
                if (j < bytes.size() && bytes[j] == '[') {
                    // Linux console F1-F5: ESC [ [ A..E.
                    if (j + 1 >= bytes.size()) {
                        if (!final)
                            break;
                        i = bytes.size();
                        continue;
                    }
                    char f = bytes[j + 1];
                    if (f >= 'A' && f <= 'E')
                        keys.push_back(static_cast<uint16_t>((0x3B + (f - 'A')) << 8));
                    i = j + 2;
                    continue;
                }
                int first_param = 0;
                bool in_first = true;
                while (j < bytes.size() && ((bytes[j] >= '0' && bytes[j] <= '9') || bytes[j] == ';')) {
                    if (bytes[j] == ';')
                        in_first = false;
                    else if (in_first && first_param < 1000)
                        first_param = first_param * 10 + (bytes[j] - '0');
                    ++j;
                }
                if (j >= bytes.size()) {
                    if (!final)
                        break;
                    i = bytes.size();  // a cut-off sequence types nothing
                    continue;
                }
                if (uint16_t k = csi_key(first_param, bytes[j]))
                    keys.push_back(k);
                i = j + 1;
                continue;
            }
            if (next == 'O') {
                if (i + 2 >= bytes.size()) {
                    if (!final)
                        break;
                    i = bytes.size();
                    continue;
                }
                if (uint16_t k = ss3_key(bytes[i + 2]))
                    keys.push_back(k);
                i += 3;
                continue;
            }
            if (auto scan = letter_scan(next)) {
                // Alt with a letter: the scan code and no character.
                keys.push_back(static_cast<uint16_t>(*scan << 8));
                i += 2;
                continue;
            }
            if (next == '\x1B') {
                keys.push_back(key::esc);
                ++i;
                continue;
            }
            keys.push_back(key::esc);
            ++i;
            continue;
        }
        if (c == '\r') {
            keys.push_back(key::enter);
            // CR LF from a file or a pipe is one Enter.
            i += (i + 1 < bytes.size() && bytes[i + 1] == '\n') ? 2 : 1;
            continue;
        }
        if (auto k = key_for_char(c))
            keys.push_back(*k);
        // Bytes no key of the US layout types (8-bit text) are passed over.
        ++i;
    }
    return {std::move(keys), i};
}

TerminalKeySource::TerminalKeySource(int fd) : fd_(fd)
{
    struct stat info {};
    if (fstat(fd_, &info) != 0) {
        at_end_ = true;
        return;
    }
    regular_file_ = S_ISREG(info.st_mode);
    tty_ = isatty(fd_) != 0;
    if (tty_)
        raw_mode_ = enter_key_mode(fd_);
}

TerminalKeySource::~TerminalKeySource()
{
    if (raw_mode_)
        leave_key_mode();
}

bool TerminalKeySource::usable(int fd)
{
    struct stat info {};
    if (fstat(fd, &info) != 0)
        return false;
    return isatty(fd) != 0 || S_ISFIFO(info.st_mode) || S_ISREG(info.st_mode) || S_ISSOCK(info.st_mode);
}

std::string TerminalKeySource::description() const
{
    if (tty_)
        return "the terminal";
    return fd_ == 0 ? "standard input" : "the key input";
}

void TerminalKeySource::read_available()
{
    // Read ahead only a little: a pipe that never stops (or a large file)
    // must not hold up the machine or fill memory.
    constexpr size_t read_ahead = 256;
    while (!at_end_ && pending_.size() + unparsed_.size() < read_ahead) {
        pollfd p{fd_, POLLIN, 0};
        int ready = ::poll(&p, 1, 0);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            break;
        if ((p.revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) == 0)
            break;
        char buffer[read_ahead];
        ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        if (n <= 0) {
            at_end_ = true;
            break;
        }
        unparsed_.append(buffer, static_cast<size_t>(n));
    }
    // A keypress on a terminal arrives whole, so what is there is all of it;
    // a pipe may cut a sequence, which then waits for its end, unless it fills
    // the whole read-ahead: then no end would ever be read, and it is taken
    // as it stands.
    auto [keys, used] = decode(unparsed_, tty_ || at_end_ || unparsed_.size() >= read_ahead);
    unparsed_.erase(0, used);
    pending_.insert(pending_.end(), keys.begin(), keys.end());
}

void TerminalKeySource::deliver(uint64_t, const Store& store)
{
    read_available();
    size_t taken = 0;
    while (taken < pending_.size() && store(pending_[taken]))
        ++taken;
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(taken));
}

}  // namespace dosgfx
