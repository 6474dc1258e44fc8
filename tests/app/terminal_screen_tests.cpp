// The text screen in a terminal: what TerminalScreen sends, read back by a
// small terminal of the test's own, gives every cell of video memory (the
// cells SAVESCREEN returns) with its character and colours, and the cursor
// where the BIOS has it; after a change only the changed cells are sent.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "app/terminal_screen.h"
#include "pc/machine.h"
#include "pc/memory.h"
#include "pc/regs.h"

namespace dosgfx {
namespace {

// Just enough of a terminal: cursor moves, the 16-colour attributes as
// TerminalScreen writes them, clearing, UTF-8 text.
struct TestTerminal {
    int rows = 0;
    int cols = 0;
    std::vector<uint16_t> cells;  // CP437 character, attribute
    int row = 0;
    int col = 0;
    uint8_t attribute = 0x07;
    bool cursor_visible = true;
    std::map<std::string, uint8_t> from_glyph;

    TestTerminal(int r, int c) : rows(r), cols(c), cells(static_cast<size_t>(r * c), 0x0720)
    {
        for (int ch = 255; ch >= 1; --ch)  // 0 and 32 are both a blank: 32 wins
            from_glyph[TerminalScreen::glyph(static_cast<uint8_t>(ch))] = static_cast<uint8_t>(ch);
    }

    static int vga_of_ansi(int n)
    {
        static const int vga[8] = {0, 4, 2, 6, 1, 5, 3, 7};
        return vga[n];
    }

    void feed(const std::string& bytes)
    {
        size_t i = 0;
        while (i < bytes.size()) {
            if (bytes[i] == '\x1b') {
                ASSERT_LT(i + 1, bytes.size());
                ASSERT_EQ(bytes[i + 1], '[');
                size_t end = i + 2;
                while (end < bytes.size() && !(bytes[end] >= '@' && bytes[end] <= '~'))
                    ++end;
                ASSERT_LT(end, bytes.size());
                control(bytes.substr(i + 2, end - i - 2), bytes[end]);
                i = end + 1;
                continue;
            }
            if (bytes[i] == '\r' || bytes[i] == '\n') {
                ++i;
                continue;
            }
            size_t length = (static_cast<uint8_t>(bytes[i]) < 0x80) ? 1 : (static_cast<uint8_t>(bytes[i]) < 0xE0) ? 2 : 3;
            const std::string glyph = bytes.substr(i, length);
            auto it = from_glyph.find(glyph);
            ASSERT_NE(it, from_glyph.end()) << "not a CP437 glyph at byte " << i;
            ASSERT_LT(row, rows);
            ASSERT_LT(col, cols);
            cells[static_cast<size_t>(row * cols + col)] = static_cast<uint16_t>(it->second | attribute << 8);
            ++col;
            i += length;
        }
    }

    void control(const std::string& params, char final)
    {
        std::vector<int> numbers;
        std::string digits;
        for (char c : params + ";") {
            if (c == ';') {
                numbers.push_back(digits.empty() ? 0 : std::stoi(digits));
                digits.clear();
            } else if (c != '?') {
                digits += c;
            }
        }
        switch (final) {
        case 'H':
            row = numbers.size() >= 2 && numbers[0] > 0 ? numbers[0] - 1 : 0;
            col = numbers.size() >= 2 && numbers[1] > 0 ? numbers[1] - 1 : 0;
            break;
        case 'J':
            cells.assign(cells.size(), 0x0720);
            break;
        case 'h':
        case 'l':
            if (params == "?25")
                cursor_visible = final == 'h';
            break;
        case 'm':
            for (int n : numbers) {
                if (n == 0)
                    attribute = 0x07;
                else if (n >= 30 && n <= 37)
                    attribute = static_cast<uint8_t>((attribute & 0xF0) | vga_of_ansi(n - 30));
                else if (n >= 90 && n <= 97)
                    attribute = static_cast<uint8_t>((attribute & 0xF0) | (vga_of_ansi(n - 90) + 8));
                else if (n >= 40 && n <= 47)
                    attribute = static_cast<uint8_t>((attribute & 0x0F) | vga_of_ansi(n - 40) << 4);
                else if (n >= 100 && n <= 107)
                    attribute = static_cast<uint8_t>((attribute & 0x0F) | (vga_of_ansi(n - 100) + 8) << 4);
            }
            break;
        default:
            break;
        }
    }
};

class TerminalScreenTest : public testing::Test {
protected:
    TerminalScreenTest()
    {
        int fds[2];
        EXPECT_EQ(pipe(fds), 0);
        read_fd_ = fds[0];
        write_fd_ = fds[1];
        fcntl(read_fd_, F_SETFL, O_NONBLOCK);
    }
    ~TerminalScreenTest() override
    {
        close(read_fd_);
        close(write_fd_);
    }

    std::string take_output()
    {
        std::string out;
        char buffer[4096];
        ssize_t n = 0;
        while ((n = read(read_fd_, buffer, sizeof buffer)) > 0)
            out.append(buffer, static_cast<size_t>(n));
        return out;
    }

    void put(int row, int col, const std::string& text, uint8_t attribute, int cols = 80)
    {
        for (size_t i = 0; i < text.size(); ++i) {
            const uint32_t at = 0xB8000 + static_cast<uint32_t>((row * cols + col + static_cast<int>(i)) * 2);
            machine_.memory().write8(at, static_cast<uint8_t>(text[i]));
            machine_.memory().write8(at + 1, attribute);
        }
    }

    void set_cursor(int row, int col)
    {
        pc::Regs regs;
        regs.set_ah(0x02);
        regs.set_bh(0);
        regs.set_dh(static_cast<uint8_t>(row));
        regs.set_dl(static_cast<uint8_t>(col));
        machine_.interrupt(0x10, regs);
    }

    // Every cell of video memory, as SAVESCREEN gives them.
    std::vector<uint16_t> video_cells(int rows, int cols)
    {
        std::vector<uint16_t> cells;
        for (int i = 0; i < rows * cols; ++i)
            cells.push_back(machine_.memory().read16(0xB8000 + static_cast<uint32_t>(i * 2)));
        return cells;
    }

    pc::Machine machine_;
    int read_fd_ = -1;
    int write_fd_ = -1;
};

TEST_F(TerminalScreenTest, ShowsEveryCellAndSendsOnlyWhatChanged)
{
    TerminalScreen screen(machine_, write_fd_, "");
    // A double frame in bright white on blue, a blinking word (bright
    // background), the PC's own characters above 127 and below 32.
    put(2, 5, "\xC9\xCD\xCD\xCD\xCD\xBB", 0x1F);
    put(3, 5, "\xBA" "Hi\x01\x03" "\xBA", 0x1F);
    put(4, 5, "\xC8\xCD\xCD\xCD\xCD\xBC", 0x1F);
    put(6, 0, "blink", 0xCE);
    put(24, 70, "\xB0\xB1\xB2\xDB\xE1\xF8\xFB\x7F\xFF!", 0x70);
    set_cursor(12, 3);
    screen.refresh();
    const std::string first = take_output();

    TestTerminal terminal(25, 80);
    terminal.feed(first);
    EXPECT_EQ(terminal.cells, video_cells(25, 80));
    EXPECT_EQ(terminal.row, 12);
    EXPECT_EQ(terminal.col, 3);
    EXPECT_TRUE(terminal.cursor_visible);

    // Nothing changed: nothing is sent.
    screen.refresh();
    EXPECT_EQ(take_output(), "");

    // One word changes: only its cells go (and the cursor's place).
    put(3, 6, "Yo", 0x4E);
    screen.refresh();
    const std::string second = take_output();
    EXPECT_LT(second.size(), 60u);
    terminal.feed(second);
    EXPECT_EQ(terminal.cells, video_cells(25, 80));
}

TEST_F(TerminalScreenTest, FortyColumnsAndAHiddenCursor)
{
    pc::Regs regs;
    regs.set_ah(0x00);
    regs.set_al(0x01);  // 40x25 text
    machine_.interrupt(0x10, regs);
    regs = {};
    regs.set_ah(0x01);
    regs.cx = 0x2000;  // the cursor off
    machine_.interrupt(0x10, regs);
    TerminalScreen screen(machine_, write_fd_, "");
    put(0, 0, "forty", 0x0A, 40);
    put(24, 35, "end!!", 0x0C, 40);
    screen.refresh();
    TestTerminal terminal(25, 40);
    terminal.feed(take_output());
    EXPECT_EQ(terminal.cells, video_cells(25, 40));
    EXPECT_FALSE(terminal.cursor_visible);
}

TEST_F(TerminalScreenTest, AGraphicsModeIsSaidInOneLine)
{
    TerminalScreen screen(machine_, write_fd_, "shots");
    pc::Regs regs;
    regs.set_ah(0x00);
    regs.set_al(0x13);
    machine_.interrupt(0x10, regs);
    screen.refresh();
    const std::string out = take_output();
    EXPECT_NE(out.find("mode 13h, 320x200, 256 colours"), std::string::npos) << out;
    EXPECT_NE(out.find("shots"), std::string::npos);
    screen.refresh();
    EXPECT_EQ(take_output(), "");  // said once
}

}  // namespace
}  // namespace dosgfx
