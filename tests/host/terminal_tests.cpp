// The text terminal: rectangles saved and restored, boxes with frames and
// the host's default, clipping at the edges, the console writer with its
// control characters and scrolling, the echo of QOUT lines, the cursor.
#include <limits>
#include <sstream>

#include "host/real_mode.h"
#include "host_fixture.h"
#include "pc/speaker.h"

namespace hosttest {
namespace {

using namespace dosgfx;

// The echo stream, in a base ahead of HostTest: the host ends its last echo
// line as it is destroyed, so the stream must outlive it.
struct EchoStream {
    std::ostringstream echo;
};

class TerminalTest : protected EchoStream, public HostTest {
protected:
    TerminalTest() : HostTest(echo_config(&echo)) {}
    static HostConfig echo_config(std::ostringstream* out)
    {
        HostConfig config;
        config.echo_console = true;
        config.echo_stream = out;
        return config;
    }
    void fill_screen()
    {
        for (int r = 0; r < 25; ++r)
            for (int c = 0; c < 80; ++c)
                machine.memory().write16(0xB8000 + 2u * (r * 80u + c),
                                         static_cast<uint16_t>(('A' + (r + c) % 26) | ((r % 16) << 8)));
    }
};

TEST_F(TerminalTest, ScreenSizeFollowsTheVideoMode)
{
    EXPECT_EQ(host_screen_max_row(), 24);
    EXPECT_EQ(host_screen_max_col(), 79);
    RealRegs regs;
    regs.ax = 0x0012;  // 640x480 16 colours: 30 rows
    real_interrupt(0x10, &regs, &regs);
    EXPECT_EQ(host_screen_max_row(), 29);
    EXPECT_EQ(host_screen_max_col(), 79);
    regs.ax = 0x0013;
    real_interrupt(0x10, &regs, &regs);
    EXPECT_EQ(host_screen_max_col(), 39);
}

TEST_F(TerminalTest, RectangleSizes)
{
    struct Case {
        int top, left, bottom, right;
        uint16_t size;
    };
    const Case cases[] = {
        {0, 0, 24, 79, 4000},  {5, 5, 5, 5, 2},      {2, 3, 4, 7, 30},
        {4, 7, 2, 3, 30},      // reversed corners are swapped
        {20, 70, 30, 90, 100},  // clipped: rows 20-24, columns 70-79
        {-5, -5, 1, 1, 8},     {30, 0, 40, 5, 0},    {0, 80, 5, 90, 0},  // wholly off the screen
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.top << "," << c.left << "," << c.bottom << "," << c.right);
        EXPECT_EQ(host_rect_size(c.top, c.left, c.bottom, c.right), c.size);
    }
}

TEST_F(TerminalTest, RectanglesRoundTrip)
{
    struct Case {
        int top, left, bottom, right;
    };
    const Case cases[] = {{0, 0, 24, 79}, {3, 4, 10, 20}, {10, 20, 3, 4}, {22, 75, 27, 85}, {-2, -3, 1, 2}, {7, 7, 7, 7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.top << "," << c.left << "," << c.bottom << "," << c.right);
        fill_screen();
        uint16_t size = host_rect_size(c.top, c.left, c.bottom, c.right);
        FarPtr buffer = host_fixed_alloc(size);
        host_rect_save(c.top, c.left, c.bottom, c.right, buffer);
        // Row-major, character then attribute: the first cell is the clipped
        // rectangle's top-left one.
        int top = std::max(std::min(c.top, c.bottom), 0);
        int left = std::max(std::min(c.left, c.right), 0);
        EXPECT_EQ(far_read8(buffer, 0), screen_char(top, left));
        EXPECT_EQ(far_read8(buffer, 1), screen_attr(top, left));
        std::string before = host.call("SAVESCREEN", {}).as_string();
        // Wipe the screen, write the rectangle back, compare with what was there.
        machine.memory().fill(0xB8000, 0, 4000);
        host_rect_restore(c.top, c.left, c.bottom, c.right, buffer);
        std::string after = host.call("SAVESCREEN", {}).as_string();
        for (int r = 0; r < 25; ++r)
            for (int col = 0; col < 80; ++col) {
                bool inside = r >= top && r <= std::max(c.top, c.bottom) && col >= left && col <= std::max(c.left, c.right);
                size_t at = 2u * (r * 80u + col);
                if (inside)
                    EXPECT_EQ(after.substr(at, 2), before.substr(at, 2)) << r << "," << col;
                else
                    EXPECT_EQ(after.substr(at, 2), std::string(2, '\0')) << r << "," << col;
            }
        host_fixed_free(buffer);
    }
}

TEST_F(TerminalTest, ASmallBufferFaultsInsteadOfOverflowing)
{
    FarPtr buffer = host_fixed_alloc(10);
    EXPECT_THROW(host_rect_save(0, 0, 0, 9, buffer), FarPointerFault);  // needs 20 bytes
    EXPECT_THROW(host_rect_restore(0, 0, 0, 9, buffer), FarPointerFault);
    host_fixed_free(buffer);
}

TEST_F(TerminalTest, SaveScreenAndRestScreen)
{
    fill_screen();
    Value whole = host.call("SAVESCREEN", {});
    EXPECT_EQ(whole.as_string().size(), 4000u);
    Value part = host.call("SAVESCREEN", {Value::integer(1), Value::integer(2), Value::integer(2), Value::integer(4)});
    ASSERT_EQ(part.as_string().size(), 12u);
    EXPECT_EQ(static_cast<uint8_t>(part.as_string()[0]), screen_char(1, 2));
    // A short string is padded with zero bytes; a non-string does nothing.
    host.call("RESTSCREEN", {Value::integer(0), Value::integer(0), Value::integer(0), Value::integer(3),
                             Value::string("a\x07" "b\x07")});
    EXPECT_EQ(screen_row(0, 0, 4), std::string("ab\0\0", 4));
    EXPECT_EQ(screen_attr(0, 2), 0);
    host.call("RESTSCREEN", {Value::integer(0), Value::integer(0), Value::integer(0), Value::integer(3), Value::integer(5)});
    EXPECT_EQ(screen_char(0, 0), 'a');
}

TEST_F(TerminalTest, DefaultFrameIsSingleLines)
{
    host.call("SETCOLOR", {Value::string("W+/B")});
    host_box(2, 10, 5, 20, nullptr);
    EXPECT_EQ(screen_char(2, 10), 0xDA);  // top-left
    EXPECT_EQ(screen_char(2, 15), 0xC4);  // top
    EXPECT_EQ(screen_char(2, 20), 0xBF);  // top-right
    EXPECT_EQ(screen_char(3, 20), 0xB3);  // right
    EXPECT_EQ(screen_char(5, 20), 0xD9);  // bottom-right
    EXPECT_EQ(screen_char(5, 15), 0xC4);  // bottom
    EXPECT_EQ(screen_char(5, 10), 0xC0);  // bottom-left
    EXPECT_EQ(screen_char(4, 10), 0xB3);  // left
    EXPECT_EQ(screen_attr(2, 10), 0x1F);  // in the current colour
    EXPECT_EQ(screen_char(3, 15), ' ');   // no fill without a 9th character: as booted
    EXPECT_EQ(host.call("ROW", {}), Value::integer(3));  // position at (top + 1, left + 1)
    EXPECT_EQ(host.call("COL", {}), Value::integer(11));
}

struct FrameCase {
    const char* name;
    const char* frame;
    int top, left, bottom, right;
    // Expected rows, from row `top` and column `left`, `right - left + 1` wide.
    std::vector<std::string> rows;
};

TEST_F(TerminalTest, FramesAndTheirShapes)
{
    const FrameCase cases[] = {
        {"eight characters", "12345678", 1, 1, 3, 4, {"1223", "8..4", "7665"}},
        {"nine fill the inside", "123456789", 1, 1, 3, 4, {"1223", "8994", "7665"}},
        {"fewer repeat the last", "ab", 1, 1, 3, 3, {"abb", "b.b", "bbb"}},
        {"empty is nine spaces", "", 1, 1, 3, 3, {"   ", "   ", "   "}},
        {"one row is the top character", "12345678", 2, 2, 2, 5, {"2222"}},
        {"one column is the right character", "12345678", 1, 3, 3, 3, {"4", "4", "4"}},
        {"one cell", "12345678", 4, 4, 4, 4, {"2"}},
        {"reversed corners", "12345678", 3, 4, 1, 1, {"1223", "8..4", "7665"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        machine.memory().fill(0xB8000, '.', 4000);
        host_box(c.top, c.left, c.bottom, c.right, c.frame);
        int top = std::min(c.top, c.bottom);
        int left = std::min(c.left, c.right);
        for (size_t i = 0; i < c.rows.size(); ++i)
            EXPECT_EQ(screen_row(top + static_cast<int>(i), left, static_cast<int>(c.rows[i].size())), c.rows[i]);
        // Nothing outside the box.
        EXPECT_EQ(screen_char(top - 1 < 0 ? 24 : top - 1, left), '.');
        EXPECT_EQ(host.call("ROW", {}), Value::integer(top + 1));
        EXPECT_EQ(host.call("COL", {}), Value::integer(left + 1));
    }
}

TEST_F(TerminalTest, BoxesAreClippedAtTheEdges)
{
    machine.memory().fill(0xB8000, '.', 4000);
    host_box(22, 76, 27, 85, "123456789");
    EXPECT_EQ(screen_row(22, 76, 4), "1222");  // the top edge runs off the right
    EXPECT_EQ(screen_row(23, 76, 4), "8999");
    EXPECT_EQ(screen_row(24, 76, 4), "8999");
    // Nothing wrapped into the next row's start or below.
    EXPECT_EQ(screen_row(23, 0, 3), "...");
    EXPECT_EQ(screen_row(0, 0, 3), "...");
    // A box reaching past the top-left corner.
    host_box(-3, -3, 2, 2, nullptr);
    EXPECT_EQ(screen_char(2, 0), 0xC4);
    EXPECT_EQ(screen_char(2, 2), 0xD9);
    EXPECT_EQ(screen_char(0, 2), 0xB3);
    // Wholly off the screen: nothing, and no time spent on the far corners.
    host_box(-30000, -30000, -20000, 30000, "123456789");
    host_box(100, 100, 30000, 30000, nullptr);
    EXPECT_EQ(screen_row(10, 0, 80), std::string(80, '.'));
    // Edges at the ends of what an int holds (DISPBOX takes any number):
    // nothing drawn, and the position beside the corner stays off the
    // screen on the same side instead of wrapping round.
    const int most = std::numeric_limits<int>::max();
    const int least = std::numeric_limits<int>::min();
    std::string before = host.call("SAVESCREEN", {}).as_string();
    host.call("DISPBOX", {Value::integer(0), Value::integer(most), Value::integer(5), Value::integer(most)});
    EXPECT_EQ(host.call("ROW", {}), Value::integer(1));
    EXPECT_GT(host.call("COL", {}).as_double(), 79);
    host.call("DISPBOX", {Value::integer(least), Value::integer(least), Value::integer(least), Value::integer(least)});
    EXPECT_LT(host.call("ROW", {}).as_double(), 0);
    EXPECT_LT(host.call("COL", {}).as_double(), 0);
    EXPECT_EQ(host.call("SAVESCREEN", {}).as_string(), before);
}

TEST_F(TerminalTest, DispBoxTakesFrameNumbersAndColours)
{
    host.call("DISPBOX", {Value::integer(1), Value::integer(1), Value::integer(3), Value::integer(3), Value::integer(2),
                          Value::string("GR+/R,W/N")});
    EXPECT_EQ(screen_char(1, 1), 0xC9);  // double frame
    EXPECT_EQ(screen_char(2, 1), 0xBA);
    EXPECT_EQ(screen_attr(1, 1), 0x4E);  // the first pair of the colour
    host.call("DISPBOX", {Value::integer(5), Value::integer(5), Value::integer(6), Value::integer(6), Value::nil(),
                          Value::integer(0x2F)});
    EXPECT_EQ(screen_char(5, 5), 0xDA);
    EXPECT_EQ(screen_attr(5, 5), 0x2F);
    EXPECT_EQ(host.call("SETCOLOR", {}), Value::string("W/N,N/W,N/N,N/N,N/W"));  // unchanged
}

TEST_F(TerminalTest, WriteIsClippedAndMovesTheColumn)
{
    machine.memory().fill(0xB8000, '.', 4000);
    host_pos_set(5, 77);
    host_write("abcdef", 6);
    EXPECT_EQ(screen_row(5, 76, 4), ".abc");
    EXPECT_EQ(screen_row(6, 0, 3), "...");  // no wrap
    EXPECT_EQ(host.call("COL", {}), Value::integer(83));
    host_pos_set(7, -2);
    host_write("xyz\n", 4);  // no control characters: \n is a glyph
    EXPECT_EQ(screen_row(7, 0, 3), "z\n.");
    host_pos_set(-1, 0);
    host_write("gone", 4);
    EXPECT_EQ(screen_row(0, 0, 4), "....");
}

TEST_F(TerminalTest, PositionMovesTheBiosCursorWhileOnTheScreen)
{
    host_pos_set(10, 20);
    EXPECT_EQ(machine.memory().read16(0x450), 0x0A14);
    host_pos_set(40, 5);  // off the screen: the BIOS cursor stays
    EXPECT_EQ(machine.memory().read16(0x450), 0x0A14);
    EXPECT_EQ(host.call("ROW", {}), Value::integer(40));
    // A mode set moves the BIOS cursor home; the terminal follows it.
    RealRegs regs;
    regs.ax = 0x0003;
    real_interrupt(0x10, &regs, &regs);
    EXPECT_EQ(host.call("ROW", {}), Value::integer(0));
    EXPECT_EQ(host.call("COL", {}), Value::integer(0));
}

TEST_F(TerminalTest, CursorShapes)
{
    uint16_t shape = 99;
    host_cursor_get(&shape);
    EXPECT_EQ(shape, 1);  // the host's normal cursor
    struct Case {
        uint16_t shape;
        uint16_t bios_cx;  // what int 10h AH=03h reports afterwards
    };
    const Case cases[] = {{0, 0x2000}, {1, 0x0D0E}, {2, 0x080F}, {3, 0x000F}, {4, 0x0007}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shape);
        host_cursor_set(c.shape);
        host_cursor_get(&shape);
        EXPECT_EQ(shape, c.shape);
        RealRegs regs;
        regs.ax = 0x0300;
        real_interrupt(0x10, &regs, &regs);
        EXPECT_EQ(regs.cx, c.bios_cx);
    }
}

TEST_F(TerminalTest, QoutStartsANewLineAndSeparatesValuesWithASpace)
{
    host_pos_set(3, 5);
    host.call("QOUT", {Value::string("a"), Value::integer(12), Value::logical(true), Value::nil()});
    EXPECT_EQ(screen_row(4, 0, 20), "a         12 .T. NIL");
    host.call("QQOUT", {Value::string("+"), Value::number(1.5, 1)});
    EXPECT_EQ(screen_row(4, 20, 15), "+          1.5 ");
    EXPECT_EQ(host.call("ROW", {}), Value::integer(4));
    EXPECT_EQ(host.call("COL", {}), Value::integer(34));
}

TEST_F(TerminalTest, ConsoleControlCharacters)
{
    struct Case {
        const char* name;
        std::string text;
        std::string row0;  // first 8 cells of row 0
        std::string row1;
        int row, col;      // position afterwards
    };
    const Case cases[] = {
        {"CR to column 0", "abc\rX", "Xbc.....", "........", 0, 1},
        {"LF to the next row, column 0", "ab\ncd", "ab......", "cd......", 1, 2},
        {"BS steps back and blanks", "abc\b\bX", "aX .....", "........", 0, 2},
        {"BS at column 0 goes to the row above", "ab\n\bZ", "ab......", "........", 1, 0},
        {"BS in the top-left corner does nothing", "\b\bq", "q.......", "........", 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        machine.memory().fill(0xB8000, '.', 4000);
        host_pos_set(0, 0);
        host.call("QQOUT", {Value::string(c.text)});
        EXPECT_EQ(screen_row(0, 0, 8), c.row0);
        EXPECT_EQ(screen_row(1, 0, 8), c.row1);
        EXPECT_EQ(host.call("ROW", {}), Value::integer(c.row));
        EXPECT_EQ(host.call("COL", {}), Value::integer(c.col));
    }
    // A BS at column 0 blanks the last cell of the row above.
    machine.memory().fill(0xB8000, '.', 4000);
    host_pos_set(1, 0);
    host.call("QQOUT", {Value::string("\b")});
    EXPECT_EQ(screen_char(0, 79), ' ');
    EXPECT_EQ(screen_char(0, 78), '.');
}

TEST_F(TerminalTest, ConsoleBellSoundsATone)
{
    host.call("QQOUT", {Value::string("\a")});
    const auto& tones = machine.speaker().events();
    ASSERT_EQ(tones.size(), 1u);
    EXPECT_NEAR(tones[0].frequency_hz, 800, 1);
    EXPECT_EQ(screen_char(0, 0), ' ');  // nothing written
    EXPECT_EQ(host.call("COL", {}), Value::integer(0));
}

TEST_F(TerminalTest, TextWrapsAtTheRightEdge)
{
    host_pos_set(2, 78);
    host.call("QQOUT", {Value::string("wxyz")});
    EXPECT_EQ(screen_row(2, 78, 2), "wx");
    EXPECT_EQ(screen_row(3, 0, 2), "yz");
}

TEST_F(TerminalTest, QoutScrollsPastTheLastRow)
{
    host.call("SETCOLOR", {Value::string("W/B")});
    host_pos_set(0, 0);
    for (int i = 1; i <= 30; ++i)
        host.call("QOUT", {Value::string("line " + std::to_string(i))});
    // 30 new lines on 25 rows: line 30 is on the last row, and the first
    // line still shown is line 6.
    EXPECT_EQ(screen_row(24, 0, 8), "line 30 ");
    EXPECT_EQ(screen_row(0, 0, 7), "line 6 ");
    EXPECT_EQ(screen_row(23, 0, 7), "line 29");
    // The rows scrolled in are blanks in the current colour.
    EXPECT_EQ(screen_char(24, 40), ' ');
    EXPECT_EQ(screen_attr(24, 40), 0x17);
    EXPECT_EQ(host.call("ROW", {}), Value::integer(24));
}

TEST_F(TerminalTest, WritingTheLastCellScrollsAtOnce)
{
    host_pos_set(24, 79);
    host.call("QQOUT", {Value::string("!")});
    EXPECT_EQ(screen_char(23, 79), '!');
    EXPECT_EQ(host.call("ROW", {}), Value::integer(24));
    EXPECT_EQ(host.call("COL", {}), Value::integer(0));
}

TEST_F(TerminalTest, EachConsoleLineIsEchoed)
{
    host.call("QOUT", {Value::string("first"), Value::integer(1)});
    host.call("QQOUT", {Value::string(" more")});
    host.call("QOUT", {});
    host.call("QOUT", {Value::string("two\nlines")});
    host.call("QQOUT", {Value::string("\r")});
    host.flush_console();
    EXPECT_EQ(echo.str(), "first          1 more\n\ntwo\nlines\n");
}

TEST_F(TerminalTest, MonochromeTextBuffer)
{
    RealRegs regs;
    regs.ax = 0x0007;
    real_interrupt(0x10, &regs, &regs);
    host_pos_set(0, 0);
    host_write("M", 1);
    EXPECT_EQ(machine.memory().read8(0xB0000), 'M');
}

}  // namespace
}  // namespace hosttest
