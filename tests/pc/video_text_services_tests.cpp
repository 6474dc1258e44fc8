// The video BIOS's character services (int 10h AH = 06h-0Ah, 0Eh, 13h) as a
// DOS program calls them: the cells they leave in the text buffer, the cursor
// in the data area, and in graphics modes the glyph pixels they draw.
#include <gtest/gtest.h>

#include <string>

#include "pc/display.h"
#include "pc/png.h"
#include "vga_fixture.h"

namespace {

using pc_test::VgaParts;

constexpr uint32_t text_buffer = 0xB8000;

uint16_t cell(VgaParts& pc, unsigned row, unsigned col, unsigned page = 0)
{
    return pc.memory.read16(text_buffer + page * 0x1000u + (row * 80u + col) * 2u);
}

std::string row_text(VgaParts& pc, unsigned row, unsigned col, unsigned count)
{
    std::string text;
    for (unsigned c = col; c < col + count; ++c)
        text += static_cast<char>(cell(pc, row, c) & 0xFF);
    return text;
}

uint16_t cursor(VgaParts& pc, unsigned page = 0)
{
    return pc.bda16(static_cast<uint16_t>(0x50 + page * 2));
}

void set_cursor(VgaParts& pc, uint8_t row, uint8_t col, uint8_t page = 0)
{
    pc.int10(0x0200, static_cast<uint16_t>(page << 8), 0, static_cast<uint16_t>(row << 8 | col));
}

void teletype(VgaParts& pc, const std::string& text, uint8_t colour = 0)
{
    for (char c : text)
        pc.int10(static_cast<uint16_t>(0x0E00 | static_cast<uint8_t>(c)), colour);
}

TEST(TextServices, TeletypeWritesMovesWrapsAndScrolls)
{
    VgaParts pc;
    pc.memory.write8(text_buffer + 1, 0x1E);  // the attribute of cell (0, 0)
    teletype(pc, "AB\bC\a");
    EXPECT_EQ(row_text(pc, 0, 0, 3), "AC ");
    EXPECT_EQ(cell(pc, 0, 0), 0x1E41) << "teletype keeps the attribute";
    EXPECT_EQ(cursor(pc), 0x0002) << "the bell writes nothing";
    teletype(pc, "\r\nD");
    EXPECT_EQ(cell(pc, 1, 0) & 0xFF, 'D');
    EXPECT_EQ(cursor(pc), 0x0101);
    EXPECT_EQ(pc.vga.crtc().cursor_location(), 81) << "the hardware cursor follows";

    // The end of a line goes on at the next; the end of the last line
    // scrolls the page up, the new line in the attribute under the cursor.
    set_cursor(pc, 24, 78);
    pc.memory.write8(text_buffer + 24 * 80 * 2 + 1, 0x4F);  // where the cursor comes to
    teletype(pc, "xy");
    EXPECT_EQ(cursor(pc), 0x1800);
    EXPECT_EQ(row_text(pc, 23, 78, 2), "xy");
    EXPECT_EQ(row_text(pc, 0, 0, 2), "D ") << "row 1 moved up to row 0";
    EXPECT_EQ(cell(pc, 24, 0), 0x4F20);
    EXPECT_EQ(cell(pc, 24, 79), 0x4F20);
    teletype(pc, "\n");
    EXPECT_EQ(row_text(pc, 22, 78, 2), "xy") << "a line feed on the last line scrolls too";
}

TEST(TextServices, WriteCharactersRepeatsWithOrWithoutTheAttribute)
{
    VgaParts pc;
    set_cursor(pc, 2, 78);
    pc.int10(0x0958, 0x001E, 4);  // 'X' in yellow on blue, 4 times
    EXPECT_EQ(cell(pc, 2, 78), 0x1E58);
    EXPECT_EQ(cell(pc, 2, 79), 0x1E58);
    EXPECT_EQ(cell(pc, 3, 0), 0x1E58) << "on into the next line";
    EXPECT_EQ(cell(pc, 3, 1), 0x1E58);
    EXPECT_EQ(cell(pc, 3, 2), 0x0720);
    EXPECT_EQ(cursor(pc), 0x024E) << "the cursor stays";
    pc.int10(0x0A59, 0x0070, 2);  // 'Y', attributes kept
    EXPECT_EQ(cell(pc, 2, 78), 0x1E59);
    EXPECT_EQ(cell(pc, 2, 79), 0x1E59);
    EXPECT_EQ(pc.int10(0x0800).ax, 0x1E59) << "read back at the cursor";
    // Never past the page's last cell.
    set_cursor(pc, 24, 79);
    pc.int10(0x095A, 0x0007, 1000);
    EXPECT_EQ(cell(pc, 24, 79), 0x075A);
    EXPECT_EQ(pc.memory.read16(text_buffer + 0x1000), 0x0720) << "page 1 untouched";
    // Another page, by BH.
    set_cursor(pc, 0, 0, 1);
    pc.int10(0x0951, 0x0107, 1);
    EXPECT_EQ(cell(pc, 0, 0, 1), 0x0751);
    EXPECT_EQ(pc.int10(0x0800, 0x0100).ax, 0x0751);
}

TEST(TextServices, ScrollWindowsUpAndDown)
{
    VgaParts pc;
    for (uint8_t row = 0; row < 25; ++row) {
        set_cursor(pc, row, 0);
        pc.int10(static_cast<uint16_t>(0x0900 | ('a' + row)), 0x0007, 80);
    }
    // Rows 2-5, columns 10-19, up by one: the new bottom line in 1Fh.
    pc.int10(0x0601, 0x1F00, 0x020A, 0x0513);
    EXPECT_EQ(row_text(pc, 2, 9, 12), "cddddddddddc");
    EXPECT_EQ(row_text(pc, 4, 10, 10), "ffffffffff");
    EXPECT_EQ(cell(pc, 5, 10), 0x1F20);
    EXPECT_EQ(cell(pc, 5, 20), 0x0766) << "outside the window nothing moves";
    // Down by two.
    pc.int10(0x0702, 0x2E00, 0x020A, 0x0513);
    EXPECT_EQ(cell(pc, 2, 10), 0x2E20);
    EXPECT_EQ(cell(pc, 3, 10), 0x2E20);
    EXPECT_EQ(row_text(pc, 4, 10, 1), "d");
    EXPECT_EQ(row_text(pc, 5, 10, 1), "e");
    // AL = 0 clears the window; a window past the screen is cut at its edge.
    pc.int10(0x0600, 0x7000, 0x1800, 0xFFFF);
    for (unsigned col : {0u, 40u, 79u})
        EXPECT_EQ(cell(pc, 24, col), 0x7020);
    EXPECT_EQ(cell(pc, 23, 0), 0x0778);
    // More lines than the window has also clears it.
    pc.int10(0x0650, 0x1700, 0x0000, 0x004F);
    EXPECT_EQ(cell(pc, 0, 79), 0x1720);
    // A window whose corners are the wrong way round does nothing.
    pc.int10(0x0601, 0x4400, 0x0505, 0x0101);
    EXPECT_EQ(cell(pc, 3, 3), 0x0764);
}

TEST(TextServices, WriteStringInItsFourForms)
{
    VgaParts pc;
    constexpr uint16_t segment = 0x3000;
    const std::string plain = "Hi\r\nyou";
    pc.memory.write_block(pc::linear(segment, 0), plain.data(), plain.size());
    const uint8_t pairs[] = {'O', 0x1F, 'K', 0x2F};
    pc.memory.write_block(pc::linear(segment, 0x100), pairs, sizeof pairs);
    auto write_string = [&](uint8_t form, uint16_t offset, uint16_t count, uint8_t row, uint8_t col, uint8_t attr) {
        pc::Regs r;
        r.ax = static_cast<uint16_t>(0x1300 | form);
        r.bx = attr;
        r.cx = count;
        r.dx = static_cast<uint16_t>(row << 8 | col);
        r.es = segment;
        r.bp = offset;
        return pc.int10(r);
    };
    set_cursor(pc, 20, 0);
    write_string(0, 0, static_cast<uint16_t>(plain.size()), 3, 5, 0x4E);
    EXPECT_EQ(cell(pc, 3, 5), 0x4E48);
    EXPECT_EQ(cell(pc, 3, 6), 0x4E69);
    EXPECT_EQ(cell(pc, 4, 0), 0x4E79) << "CR LF act as in teletype";
    EXPECT_EQ(cursor(pc), 0x1400) << "form 0 puts the cursor back";
    write_string(1, 0, 2, 6, 0, 0x07);
    EXPECT_EQ(cursor(pc), 0x0602) << "form 1 leaves it after the string";
    write_string(2, 0x100, 2, 7, 0, 0x00);
    EXPECT_EQ(cell(pc, 7, 0), 0x1F4F);
    EXPECT_EQ(cell(pc, 7, 1), 0x2F4B);
    EXPECT_EQ(cursor(pc), 0x0602);
    write_string(3, 0x100, 2, 8, 78, 0x00);
    EXPECT_EQ(cell(pc, 8, 79), 0x2F4B);
    EXPECT_EQ(cursor(pc), 0x0900);
    // A start off the screen, or a form that does not exist, writes nothing.
    write_string(1, 0, 2, 30, 0, 0x07);
    write_string(4, 0, 2, 10, 0, 0x07);
    EXPECT_EQ(cursor(pc), 0x0900);
    EXPECT_EQ(cell(pc, 10, 0), 0x0720);
}

// A glyph of the graphics font (vector 43h) as pixels of `colour` on 0.
::testing::AssertionResult shows_glyph(VgaParts& pc, unsigned left, unsigned top, uint8_t ch, uint8_t colour)
{
    const uint32_t font = pc::linear(pc.memory.read16(0x43 * 4 + 2), pc.memory.read16(0x43 * 4));
    const unsigned height = pc.bda16(0x85);
    for (unsigned y = 0; y < height; ++y) {
        const uint8_t bits = pc.memory.read8(font + ch * height + y);
        for (unsigned x = 0; x < 8; ++x) {
            const uint8_t want = (bits & (0x80 >> x)) ? colour : 0;
            const uint8_t got = pc.int10(0x0D00, 0, static_cast<uint16_t>(left + x), static_cast<uint16_t>(top + y)).al();
            if (got != want)
                return ::testing::AssertionFailure() << "pixel (" << left + x << ", " << top + y << ") is " << int(got)
                                                     << ", not " << int(want);
        }
    }
    return ::testing::AssertionSuccess();
}

TEST(TextServices, InGraphicsModesCharactersAreGlyphsInTheColourGiven)
{
    struct Case {
        uint8_t mode;
        uint8_t colour;
    };
    for (const Case c : {Case{0x13, 0x2C}, Case{0x12, 0x0E}, Case{0x04, 0x02}, Case{0x06, 0x01}, Case{0x11, 0x01},
                         Case{0x0D, 0x0C}}) {
        SCOPED_TRACE(int(c.mode));
        VgaParts pc;
        pc.set_mode(c.mode);
        const unsigned height = pc.bda16(0x85);
        set_cursor(pc, 2, 3);
        pc.int10(0x0941, c.colour, 2);  // "AA"
        EXPECT_TRUE(shows_glyph(pc, 24, 2 * height, 'A', c.colour));
        EXPECT_TRUE(shows_glyph(pc, 32, 2 * height, 'A', c.colour));
        EXPECT_EQ(pc.int10(0x0800).al(), 'A') << "read back by its glyph";
        teletype(pc, "\r\nZ", c.colour);
        EXPECT_TRUE(shows_glyph(pc, 0, 3 * height, 'Z', c.colour));
        EXPECT_EQ(cursor(pc), 0x0301);
        // Scrolling moves the pixels: row 3 goes up to row 2.
        pc.int10(0x0601, 0x0000, 0x0000, 0x184F);
        EXPECT_TRUE(shows_glyph(pc, 0, 2 * height, 'Z', c.colour));
        EXPECT_TRUE(shows_glyph(pc, 24, 1 * height, 'A', c.colour));
    }
}

TEST(TextServices, AScreenOfTextInMode04h)
{
    // For a look: text in the three colours of CGA palette 1.
    VgaParts pc;
    pc.set_mode(0x04);
    const char* lines[] = {"MODE 04h  320x200  4 colours", "cyan", "magenta", "white"};
    for (uint8_t i = 0; i < 4; ++i) {
        set_cursor(pc, static_cast<uint8_t>(2 + 2 * i), 2);
        teletype(pc, lines[i], static_cast<uint8_t>(i == 0 ? 3 : i));
    }
    for (uint16_t x = 0; x < 320; ++x)
        pc.int10(static_cast<uint16_t>(0x0C00 | (1 + x % 3)), 0, x, 150 + x % 40);
    pc::Image image = pc::render_display(pc.vga, pc.clock.now());
    EXPECT_TRUE(pc::write_png(image, "vga-mode04h-text.png"));
    EXPECT_TRUE(shows_glyph(pc, 16, 16, 'M', 3));
    EXPECT_TRUE(shows_glyph(pc, 16, 48, 'm', 2));
}

}  // namespace
