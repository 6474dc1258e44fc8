// The boxes from host programs run by the dosgfx program, drawn between the
// language's @ SAY and SET COLOR: each programs/NAME.prg prints what it
// found after each call (colour and cursor shape kept, the cursor's place)
// and last the whole screen as SAVESCREEN gave it, as "SCREEN" and its
// bytes in hexadecimal; the screen is compared with the one the test builds.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "box_fixture.h"
#include "support/png_reader.h"
#include "support/run_program.h"
#include "support/temp_folder.h"

namespace dosgfx::testing {
namespace {

const std::string programs_dir = std::string(DOSGFX_SOURCE_DIR) + "/tests/textscreen/programs/";

// The arguments of a headless run; the second run of the suite (the library
// under the DOS extender) runs the program so too.
std::vector<std::string> run_arguments(const std::string& program)
{
    std::vector<std::string> args = {"run", "--headless", program};
    const char* dpmi = std::getenv("DOSGFX_TEST_DPMI");
    if (dpmi != nullptr && std::strcmp(dpmi, "1") == 0)
        args.push_back("--dpmi");
    return args;
}

int hex_digit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// The screen of the program's "SCREEN" line: character and attribute of
// each cell, in hexadecimal, row after row.
std::optional<Screen> screen_from_hex(const std::string& hex)
{
    Screen s;
    if (hex.size() != s.cells.size() * 4)
        return std::nullopt;
    for (size_t cell = 0; cell < s.cells.size(); ++cell) {
        int bytes[2];
        for (int b = 0; b < 2; ++b) {
            const int high = hex_digit(hex[cell * 4 + b * 2]);
            const int low = hex_digit(hex[cell * 4 + b * 2 + 1]);
            if (high < 0 || low < 0)
                return std::nullopt;
            bytes[b] = high << 4 | low;
        }
        s.cells[cell] = static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
    }
    return s;
}

Screen filled(uint8_t attribute)
{
    Screen s;
    for (auto& cell : s.cells)
        cell = static_cast<uint16_t>(0x20 | attribute << 8);
    return s;
}

void blank(Screen& s, int top, int left, int bottom, int right, uint8_t attribute)
{
    for (int r = top; r <= bottom; ++r)
        for (int c = left; c <= right; ++c)
            s.put(r, c, 0x20, attribute);
}

// The two strips of a box's shadow.
void shadow(Screen& s, int top, int left, int bottom, int right)
{
    s.shade(bottom + 1, left + 2, bottom + 1, right, 0x08);
    s.shade(top + 1, right + 1, bottom + 1, right + 2, 0x08);
}

// GROWBOX's frames from the centre cell outward, drawn over each other.
void growing_frames(Screen& s, int top, int left, int bottom, int right, const char* frame, uint8_t attribute)
{
    int t = top + (bottom - top) / 2, b = t;
    int l = left + (right - left) / 2, r = l;
    while (l > left || r < right || t > top || b < bottom) {
        t = std::max(t - 1, top);
        l = std::max(l - 1, left);
        b = std::min(b + 1, bottom);
        r = std::min(r + 1, right);
        s.frame(t, l, b, r, frame, attribute);
    }
}

const char double_frame[] = "\xC9\xCD\xBB\xBA\xBC\xCD\xC8\xBA";

Screen says_screen()
{
    Screen s = filled(0x17);  // W/B
    s.text(1, 2, "Before the box", 0x17);
    s.text(9, 0, std::string(80, 'x'), 0x17);
    blank(s, 3, 10, 8, 29, 0x4F);
    s.frame(3, 10, 8, 29, single_frame, 0x4F);  // W+/R, the first of the three pairs
    shadow(s, 3, 10, 8, 29);                     // over the x's: they stay, darkened
    s.text(3, 16, " Title ", 0x4F);              // w 20, 5 characters: from column 10 + 7 - 1
    s.text(10, 10, "after", 0x0E);               // GR+/N, the program's colour again
    return s;
}

Screen grow_screen()
{
    Screen s = filled(0x07);
    // Drawn at once, then again with its 40 growing frames: every cell of
    // the screen is left a frame character of one of them.
    growing_frames(s, 0, 0, 24, 79, double_frame, 0x1B);
    s.frame(0, 0, 24, 79, double_frame, 0x1B);
    s.text(0, 33, " Whole screen ", 0x1B);  // w 80, 12 characters: 0 + 34 - 1
    // One cell: the top edge's character, no growing frames; the title
    // starts left of the box; of the shadow only the right strip (the
    // row under the box, from two columns right of its left edge to its
    // right edge, is empty).
    s.put(20, 5, 0xC4, 0x4F);
    shadow(s, 20, 5, 20, 5);
    s.text(20, 4, " T ", 0x4F);
    // One row: a line growing sideways; its shadow under it and right of it.
    s.frame(21, 30, 21, 49, single_frame, 0x70);
    shadow(s, 21, 30, 21, 49);
    s.text(21, 37, " Row ", 0x70);  // w 20, 3 characters: 30 + 8 - 1
    // Animate false over text: the final frame only, the text inside kept.
    for (int r = 2; r <= 6; ++r)
        s.text(r, 2, std::string(19, 'o'), 0x1E);
    s.frame(2, 2, 6, 20, "+-+|+-+|", 0x2F);
    shadow(s, 2, 2, 6, 20);
    s.text(2, 9, " Off ", 0x2F);  // w 19, 3 characters: 2 + 8 - 1
    return s;
}

Screen edges_screen()
{
    // OTHERBOX(): blanks in 00h over the whole screen, the default frame in
    // the current colour (W+/G), no title, no shadow.
    Screen s = filled(0x00);
    s.frame(0, 0, 24, 79, single_frame, 0x2F);
    // The frame with a fill character, the shadow's right strip cut at the
    // screen's edge, the title cut to the box's width (29) with its opening
    // space left of the box and its closing one on the last column.
    blank(s, 15, 50, 21, 78, 0x70);
    s.frame(15, 50, 21, 78, single_frame, 0x70);
    shadow(s, 15, 50, 21, 78);
    s.put(15, 49, ' ', 0x70);
    s.text(15, 50, std::string("At the right edge, with a title wider than the box").substr(0, 29), 0x70);
    s.put(15, 79, ' ', 0x70);
    // On the last row: no shadow at all.
    blank(s, 2, 3, 24, 20, 0x1E);
    s.frame(2, 3, 24, 20, single_frame, 0x4E);
    s.text(2, 8, " Bottom ", 0x4E);
    // No blanking steps: the text inside stays; a NUL first byte leaves the
    // two spaces, placed as for an empty title (30 + 8 - 1).
    s.text(4, 32, "kept", 0x2F);
    s.frame(3, 30, 6, 45, single_frame, 0x1F);
    shadow(s, 3, 30, 6, 45);
    s.text(3, 37, "  ", 0x1F);
    return s;
}

struct Case {
    const char* name;
    const char* printed;  // what the program prints before its screen
    std::function<Screen()> screen;
};

TEST(BoxPrograms, SaysColoursAndBoxes)
{
    const Case cases[] = {
        {"says",
         "OTHERBOX: kept cursor at          3         23\n"
         "colour GR+/N,N/W,N/N,N/N,N/W cursor          3\n",
         says_screen},
        {"grow",
         "GROWBOX          1 kept\n"
         "GROWBOX          2 kept\n"
         "GROWBOX          3 kept\n"
         "GROWBOX          4 kept\n"
         "GROWBOX          5 kept\n",
         grow_screen},
        {"edges",
         // Without a title the cursor stands where the frame left it, inside
         // the top-left corner; with one, after its closing space (here just
         // past the last column).
         "OTHERBOX          1 kept cursor at   1  1\n"
         "OTHERBOX          2 kept cursor at  15 80\n"
         "OTHERBOX          3 kept cursor at   2 16\n"
         "OTHERBOX          4 kept cursor at   3 39\n",
         edges_screen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const test_support::RunResult r = test_support::run_dosgfx(run_arguments(programs_dir + c.name + ".prg"));
        ASSERT_EQ(r.status, 0) << r.output();
        EXPECT_EQ(r.err, "");
        const size_t screen_line = r.out.find("SCREEN ");
        ASSERT_NE(screen_line, std::string::npos) << r.out;
        EXPECT_EQ(r.out.substr(0, screen_line), c.printed);
        std::string hex = r.out.substr(screen_line + 7);
        if (!hex.empty() && hex.back() == '\n')
            hex.pop_back();
        const std::optional<Screen> actual = screen_from_hex(hex);
        ASSERT_TRUE(actual) << "not a screen of 25 x 80 cells: " << hex.size() << " digits";
        EXPECT_SCREEN(*actual, c.screen());
    }
}

// A pixel of a screenshot as 0xRRGGBB.
uint32_t pixel(const test_support::PngImage& image, int x, int y)
{
    const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)) * 3;
    return static_cast<uint32_t>(image.rgb[i] << 16 | image.rgb[i + 1] << 8 | image.rgb[i + 2]);
}

// How many of a cell's pixels (cells are 9 x 16 pixels in mode 03h) have
// the colour.
int pixels_of(const test_support::PngImage& image, int row, int col, uint32_t colour)
{
    int count = 0;
    for (int y = row * 16; y < row * 16 + 16; ++y)
        for (int x = col * 9; x < col * 9 + 9; ++x)
            count += pixel(image, x, y) == colour;
    return count;
}

// The summed brightness of a cell's pixels.
long cell_light(const test_support::PngImage& image, int row, int col)
{
    long sum = 0;
    for (int y = row * 16; y < row * 16 + 16; ++y)
        for (int x = col * 9; x < col * 9 + 9; ++x) {
            const uint32_t p = pixel(image, x, y);
            sum += (p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF);
        }
    return sum;
}

constexpr int cell_pixels = 9 * 16;
constexpr uint32_t black = 0x000000, blue = 0x0000AA, red = 0xAA0000, light_grey = 0xAAAAAA,
                   dark_grey = 0x555555, white = 0xFFFFFF, yellow = 0xFFFF55, bright_cyan = 0x55FFFF;

// The program's SCREENSHOT PNGs on drive C:, read back; each is copied to
// shots-textscreen/ in the folder the tests run in, to be looked at.
TEST(BoxPrograms, ScreenshotsOnDriveC)
{
    test_support::TempFolder drive("boxshots");
    std::vector<std::string> args = run_arguments(programs_dir + "shots.prg");
    args.insert(args.end(), {"--drive", drive.path().string()});
    const test_support::RunResult r = test_support::run_dosgfx(args);
    ASSERT_EQ(r.status, 0) << r.output();
    EXPECT_EQ(r.out, "shots .T. .T.\n");

    const auto shots = std::filesystem::current_path() / "shots-textscreen";
    std::filesystem::create_directories(shots);
    for (const char* name : {"boxes.png", "grow.png"}) {
        std::error_code ignored;
        std::filesystem::copy_file(drive / name, shots / (std::string("program-") + name),
                                   std::filesystem::copy_options::overwrite_existing, ignored);
    }

    const test_support::PngImage boxes = test_support::read_png(drive / "boxes.png");
    ASSERT_TRUE(boxes.valid());
    ASSERT_EQ(boxes.width, 720);
    ASSERT_EQ(boxes.height, 400);
    EXPECT_EQ(pixels_of(boxes, 10, 20, blue), cell_pixels) << "a blank inside the first box";
    EXPECT_GT(pixels_of(boxes, 6, 7, white), 0) << "the W written into it with @ SAY, in W+/B";
    EXPECT_EQ(pixels_of(boxes, 6, 7, blue) + pixels_of(boxes, 6, 7, white), cell_pixels);
    EXPECT_GT(pixels_of(boxes, 3, 21, white), 0) << "the title over the top edge";
    EXPECT_LT(cell_light(boxes, 13, 20), cell_light(boxes, 14, 20)) << "the shadow's row under the first box";
    EXPECT_GT(pixels_of(boxes, 13, 20, dark_grey), 0) << "its shade characters kept, in dark grey";
    EXPECT_EQ(pixels_of(boxes, 13, 20, dark_grey) + pixels_of(boxes, 13, 20, black), cell_pixels);
    EXPECT_LT(cell_light(boxes, 6, 39), cell_light(boxes, 6, 41)) << "the columns right of it";
    EXPECT_EQ(cell_light(boxes, 3, 39), cell_light(boxes, 2, 39)) << "no shadow beside the top row";
    EXPECT_GT(pixels_of(boxes, 10, 57, red), 0) << "the grown box's inner frames, in GR+/R";
    EXPECT_GT(pixels_of(boxes, 10, 57, yellow), 0);
    EXPECT_EQ(pixels_of(boxes, 15, 49, light_grey), cell_pixels) << "the cut title's opening space";
    EXPECT_EQ(pixels_of(boxes, 15, 79, light_grey), cell_pixels) << "and its closing one on the last column";
    EXPECT_LT(cell_light(boxes, 18, 79), cell_light(boxes, 18, 0)) << "the right strip cut at the screen's edge";

    const test_support::PngImage grow = test_support::read_png(drive / "grow.png");
    ASSERT_TRUE(grow.valid());
    EXPECT_GT(pixels_of(grow, 3, 5, bright_cyan), 0) << "a growing frame left on the screen";
    EXPECT_EQ(pixels_of(grow, 3, 5, bright_cyan) + pixels_of(grow, 3, 5, blue), cell_pixels);
    EXPECT_GT(pixels_of(grow, 12, 33, yellow), 0) << "text from SET COLOR GR+/R in the red box";
    EXPECT_EQ(pixels_of(grow, 12, 33, yellow) + pixels_of(grow, 12, 33, red), cell_pixels);
    EXPECT_EQ(pixels_of(grow, 16, 40, dark_grey) + pixels_of(grow, 16, 40, black), cell_pixels)
        << "the frames under the shadow in dark grey on black";
    EXPECT_GT(pixels_of(grow, 16, 40, dark_grey), 0);
}

}  // namespace
}  // namespace dosgfx::testing
