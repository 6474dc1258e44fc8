// Keys from the terminal the program runs in, or from a pipe or file on its
// standard input.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pc/keyboard.h"

namespace dosgfx {

// Keys typed on a terminal or read from a pipe or file. On a TTY the terminal
// is put into non-canonical, no-echo mode (restored on destruction, and on
// SIGINT/SIGTERM); bytes are turned into key words, with the usual escape
// sequences for cursor keys, Home/End, Ins/Del, PgUp/PgDn and F1-F12. It can
// deliver until the input reaches its end.
class TerminalKeySource : public pc::KeySource {
public:
    explicit TerminalKeySource(int fd = 0);
    ~TerminalKeySource() override;
    TerminalKeySource(const TerminalKeySource&) = delete;
    TerminalKeySource& operator=(const TerminalKeySource&) = delete;

    // Whether `fd` is something to read keys from: a TTY, a pipe or a file.
    static bool usable(int fd = 0);

    void deliver(uint64_t now, const Store& store) override;
    bool can_ever_deliver() const override { return !at_end_ || !pending_.empty(); }
    std::string description() const override;
    bool live() const override { return !regular_file_; }

    // Turns raw terminal bytes into key words. With `final` false an escape
    // sequence cut off at the end is left undecoded; the result's second
    // member is how many bytes were used.
    static std::pair<std::vector<uint16_t>, size_t> decode(std::string_view bytes, bool final = true);

private:
    void read_available();

    int fd_;
    bool tty_ = false;
    bool regular_file_ = false;
    bool raw_mode_ = false;
    bool at_end_ = false;
    std::string unparsed_;
    std::vector<uint16_t> pending_;
};

}  // namespace dosgfx
