// Boxes as a person sees them in text mode 03h: each test writes its
// screenshots as PNG files under shots-textscreen/ in the folder the tests
// run in, and checks what the picture must show.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "box_fixture.h"
#include "pc/display.h"
#include "pc/png.h"

namespace dosgfx::testing {
namespace {

pc::Image screen(BoxFixture& f)
{
    return pc::render_display(f.machine().vga(), f.machine().clock().now());
}

void save(const pc::Image& image, const std::string& name)
{
    const auto dir = std::filesystem::current_path() / "shots-textscreen";
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(pc::write_png(image, (dir / name).string())) << name;
}

// A desktop to put boxes on: the light shade character in white on cyan.
Screen desktop()
{
    Screen s;
    for (auto& cell : s.cells)
        cell = 0xB0 | 0x3F << 8;
    return s;
}

// The summed brightness of a cell's pixels (cells are 9 x 16 pixels).
long cell_light(const pc::Image& image, int row, int col)
{
    long sum = 0;
    for (int y = row * 16; y < row * 16 + 16; ++y)
        for (int x = col * 9; x < col * 9 + 9; ++x) {
            const uint32_t p = image.pixel(x, y);
            sum += (p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF);
        }
    return sum;
}

TEST(BoxScreenshot, BoxesWithShadowsAndTitles)
{
    BoxFixture f;
    f.show(desktop());
    f.call("OTHERBOX", {num(2), num(4), num(11), num(38), str("Other box"), nil(), logical(true), str("W+/B"),
                        num(10), num(1), num(0x1F)});
    f.call("GROWBOX", {num(5), num(44), num(16), num(74), str("Grown box"),
                       str("\xC9\xCD\xBB\xBA\xBC\xCD\xC8\xBA"), logical(true), str("GR+/R, W/N")});
    f.call("OTHERBOX", {num(15), num(50), num(21), num(78), str("At the right edge, with a title wider than the box"),
                        str("\xDA\xC4\xBF\xB3\xD9\xC4\xC0\xB3 "), logical(true), str("N/W"), num(3), num(0), num(0x70)});
    const pc::Image image = screen(f);
    ASSERT_TRUE(image.valid());
    ASSERT_EQ(image.width, 720);
    ASSERT_EQ(image.height, 400);
    save(image, "boxes.png");

    // Shadow cells keep their shade character but are darker than the
    // desktop; the box insides are blank in their fill colour.
    EXPECT_LT(cell_light(image, 12, 20), cell_light(image, 13, 20)) << "the row under the first box";
    EXPECT_LT(cell_light(image, 6, 39), cell_light(image, 6, 41)) << "the columns right of it";
    EXPECT_EQ(cell_light(image, 1, 39), cell_light(image, 0, 0)) << "no shadow above the right strip";
    EXPECT_EQ(image.pixel(9 * 10 + 4, 16 * 6 + 8), 0x0000AAu) << "a blue blank inside the first box";
    EXPECT_LT(cell_light(image, 18, 79), cell_light(image, 18, 0)) << "the right strip cut at the screen's edge";
    EXPECT_EQ(image.pixel(9 * 49 + 4, 16 * 15 + 8), 0xAAAAAAu) << "the cut title's opening space, left of the box";
}

TEST(BoxScreenshot, HalfWayThroughTheBlanking)
{
    BoxFixture f;
    f.show(desktop());
    StepWatch watch(f);
    f.call("OTHERBOX", {num(3), num(10), num(20), num(69), nil(), nil(), logical(true), nil(), num(6), num(1), num(0x4F)});
    ASSERT_EQ(watch.seen().size(), 5u);
    // After three of six steps: every column with (index mod 6) < 3
    // blanked, in stripes, since 6 divides the width of 60.
    f.show(watch.seen()[2].screen);
    f.call_with({}, [] { host_cursor_set(0); });  // hidden, as while the box is drawn
    const pc::Image half = screen(f);
    save(half, "otherbox-half.png");
    EXPECT_EQ(half.pixel(9 * 10 + 4, 16 * 4 + 8), 0xAA0000u) << "column 10 blanked in red";
    EXPECT_EQ(cell_light(half, 4, 13), cell_light(half, 0, 0)) << "column 13 not yet";
}

}  // namespace
}  // namespace dosgfx::testing
