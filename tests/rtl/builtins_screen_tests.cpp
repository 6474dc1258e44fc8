// The screen built-ins the @ ... SAY, @ ... CLEAR and CLS commands call:
// DEVPOS, DEVOUT, DISPOUT and SCROLL.
#include "builtin_cases.h"
#include "host/host_fixture.h"

namespace hosttest {
namespace {

using namespace dosgfx;

class ScreenBuiltins : public HostTest {
protected:
    // Every cell differs from its neighbours: the character at (r, c) is
    // 'A' + (r + c) % 26, in colour 0x1F.
    void fill_screen()
    {
        for (int r = 0; r < 25; ++r) {
            std::string text;
            for (int c = 0; c < 80; ++c)
                text += static_cast<char>('A' + (r + c) % 26);
            impl().terminal.write_at(r, 0, text, 0x1F);
        }
    }
    static char pattern(int r, int c) { return static_cast<char>('A' + (r + c) % 26); }
    static std::string pattern_row(int r, int c, int count)
    {
        std::string text;
        for (int i = 0; i < count; ++i)
            text += pattern(r, c + i);
        return text;
    }
};

TEST_F(ScreenBuiltins, SayWritesAtThePositionInItsColour)
{
    host.call("DEVPOS", {I(3), I(5)});
    host.call("DEVOUT", {S("Name:")});
    EXPECT_EQ(screen_row(3, 5, 5), "Name:");
    EXPECT_EQ(screen_attr(3, 5), 0x07);  // the Standard colour
    EXPECT_EQ(host.call("COL", {}), I(10));
    host.call("DEVOUT", {I(42), S("GR+/B,W/R")});  // a number as ? shows it, the colour's first pair
    EXPECT_EQ(screen_row(3, 10, 10), "        42");
    EXPECT_EQ(screen_attr(3, 19), 0x1E);
    host.call("DISPOUT", {N(1.5, 2)});
    EXPECT_EQ(screen_row(3, 20, 13), "         1.50");
    host.call("DEVPOS", {I(4), I(78)});
    host.call("DEVOUT", {S("a\r\nbc")});  // no control character acts; clipped at the edge
    EXPECT_EQ(screen_char(4, 78), 'a');
    EXPECT_EQ(screen_char(4, 79), '\r');
    EXPECT_EQ(screen_row(5, 0, 3), "   ");
    EXPECT_EQ(host.call("COL", {}), I(83));
    host.call("DEVOUT", {L(true)});  // off the screen: nothing written
    host.call("DEVPOS", {I(6), I(0)});
    host.call("DEVOUT", {Value::date(2451545)});
    EXPECT_EQ(screen_row(6, 0, 8), "01/01/00");
    host.call("DEVPOS", {I(7), I(0)});
    host.call("DEVOUTPICT", {N(1234.5, 1), S("@E 9,999.99"), S("N/W")});
    EXPECT_EQ(screen_row(7, 0, 9), "1.234,50 ");
    EXPECT_EQ(screen_attr(7, 0), 0x70);
}

// COLORSELECT chooses the slot output writes in until another or a new
// SETCOLOR; a slot past the setting's is refused.
TEST_F(ScreenBuiltins, ColorSelectChoosesTheSlotOutputWritesIn)
{
    host.call("SETCOLOR", {S("W/B,GR+/R,,,N/BG")});
    struct Case {
        const char* what;
        std::vector<Value> select;  // COLORSELECT's arguments; none: SETCOLOR again
        uint8_t attribute;
    };
    const Case cases[] = {
        {"enhanced", {I(1)}, 0x4E},     {"a slot past the setting", {I(9)}, 0x4E},
        {"not a number", {S("0")}, 0x4E}, {"unselected", {I(4)}, 0x30},
        {"standard", {I(0)}, 0x17},     {"enhanced again", {I(1)}, 0x4E},
    };
    int col = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(host.call("COLORSELECT", c.select), Value());
        host.call("DEVPOS", {I(2), I(col)});
        host.call("DEVOUT", {S("x")});
        host.call("QQOUT", {S("y")});
        EXPECT_EQ(screen_attr(2, col), c.attribute);
        EXPECT_EQ(screen_attr(2, col + 1), c.attribute);
        col += 2;
    }
    host.call("SETCOLOR", {S("W/B,GR+/R")});
    host.call("DEVOUT", {S("z")});
    EXPECT_EQ(screen_attr(2, col), 0x17);  // a new setting selects Standard
}

TEST_F(ScreenBuiltins, ScrollMovesARectangleAndBlanksWhatItUncovers)
{
    struct Case {
        const char* what;
        std::vector<Value> args;
        int rows_up, cols_left;  // the move; both 0: cleared
    };
    const Case cases[] = {
        {"up one", {I(1), I(2), I(4), I(6), I(1)}, 1, 0},
        {"down two", {I(1), I(2), I(4), I(6), I(-2)}, -2, 0},
        {"left one", {I(1), I(2), I(4), I(6), I(0), I(1)}, 0, 1},
        {"right and up", {I(1), I(2), I(4), I(6), I(1), I(-3)}, 1, -3},
        {"cleared", {I(1), I(2), I(4), I(6)}, 0, 0},
        {"more than its height", {I(1), I(2), I(4), I(6), I(99)}, 99, 0},
        {"reversed corners", {I(4), I(6), I(1), I(2), I(1)}, 1, 0},
    };
    host.call("SETCOLOR", {S("W/B")});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fill_screen();
        host.call("SCROLL", c.args);
        for (int r = 0; r < 25; ++r) {
            for (int col = 0; col < 80; ++col) {
                bool inside = r >= 1 && r <= 4 && col >= 2 && col <= 6;
                int from_r = r + c.rows_up;
                int from_c = col + c.cols_left;
                bool cleared = (c.rows_up == 0 && c.cols_left == 0) || from_r < 1 || from_r > 4 || from_c < 2 ||
                               from_c > 6;
                char expected = !inside ? pattern(r, col) : cleared ? ' ' : pattern(from_r, from_c);
                ASSERT_EQ(static_cast<char>(screen_char(r, col)), expected) << r << "," << col;
                ASSERT_EQ(screen_attr(r, col), inside && cleared ? 0x17 : 0x1F) << r << "," << col;
            }
        }
    }
}

TEST_F(ScreenBuiltins, ClearTheScreenAndPartsOfIt)
{
    fill_screen();
    host.call("SCROLL", {I(20), I(70)});  // @ 20, 70 CLEAR: to the bottom right corner
    EXPECT_EQ(screen_row(19, 70, 10), pattern_row(19, 70, 10));
    EXPECT_EQ(screen_row(20, 69, 11), pattern_row(20, 69, 1) + std::string(10, ' '));
    EXPECT_EQ(screen_row(24, 70, 10), std::string(10, ' '));
    host.call("SCROLL", {I(-5), I(-5), I(200), I(200), I(1)});  // clipped to the screen
    EXPECT_EQ(static_cast<char>(screen_char(0, 0)), pattern(1, 0));
    host.call("SCROLL", {});  // CLS
    EXPECT_EQ(host.call("SAVESCREEN", {}).as_string(), [] {
        std::string blank;
        for (int i = 0; i < 25 * 80; ++i)
            blank += " \x07";
        return blank;
    }());
    host.call("SCROLL", {I(30), I(0), I(40), I(10)});  // all off the screen: nothing
}

TEST_F(ScreenBuiltins, BadArguments)
{
    // Answered with NIL and nothing drawn, as the language answers them.
    const std::string before = host.call("SAVESCREEN", {}).as_string();
    EXPECT_EQ(host.call("SCROLL", {S("0")}), nil);
    EXPECT_EQ(host.call("DISPBOX", {I(1), I(1), I(2)}), nil);
    EXPECT_EQ(host.call("SAVESCREEN", {}).as_string(), before);
}

}  // namespace
}  // namespace hosttest
