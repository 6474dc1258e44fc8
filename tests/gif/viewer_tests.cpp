// The built `dosgfx view`, run as a user runs it: the mode it picks for the
// picture's width, the screenshot it writes (its size, and its pixels in the
// picture's colours as the 6-bit DAC shows them), and its failures.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "gif_builder.h"
#include "gif_fixture.h"
#include "pictures.h"
#include "support/png_reader.h"
#include "support/run_program.h"

namespace giftest {
namespace {

// The viewer, headless, with its arguments written as one line.
test_support::RunResult run(const std::string& args)
{
    std::vector<std::string> argv = test_support::words(args);
    argv.push_back("--headless");
    return test_support::run_dosgfx(argv);
}

using test_support::read_png;

// The colour the screen shows for an 8-bit table entry: 6 bits in the DAC,
// scaled back to 8.
uint8_t shown(uint8_t component)
{
    const auto v = static_cast<uint8_t>(component >> 2);
    return static_cast<uint8_t>((v << 2) | (v >> 4));
}

struct ViewCase {
    uint16_t width, height;
    const char* extra;  // more arguments
};

TEST(Viewer, PicksTheModeByWidthAndWritesTheScreen)
{
    const ViewCase cases[] = {
        {320, 200, ""},            // mode 13h
        {200, 100, ""},            // narrower: still 13h, the screen 320x200
        {640, 480, ""},            // VBE 101h
        {640, 400, ""},            // VBE 100h
        {800, 600, ""},            // VBE 103h
        {640, 480, "--mode 0x101"},
        {320, 200, "--mode 13h"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " " + c.extra);
        TempFolder folder;
        const Bytes colours = ramp_colours(8);
        const auto pixels = photo(c.width, c.height, 50);
        GifBuilder g;
        g.header(c.width, c.height, colours);
        g.picture(c.width, c.height, pixels).trailer();
        {
            std::ofstream out(folder.path() / "pic.gif", std::ios::binary);
            out.write(reinterpret_cast<const char*>(g.bytes().data()), static_cast<std::streamsize>(g.size()));
        }
        const fs::path shot = folder.path() / "shot.png";
        const test_support::RunResult r = run("view " + (folder.path() / "pic.gif").string() + " --shot " + shot.string() + " " + c.extra);
        EXPECT_EQ(r.status, 0) << r.output();
        const test_support::PngImage png = read_png(shot);
        const int screen_w = c.width <= 320 ? 320 : c.width;
        const int screen_h = c.width <= 320 ? 200 : c.height;
        // Mode 13h may come out as the CRTC scans it, each pixel doubled.
        const int scale = png.width == 2 * screen_w ? 2 : 1;
        ASSERT_EQ(png.width, screen_w * scale);
        ASSERT_EQ(png.height, screen_h * scale);
        // Where the picture's lines are the screen's, every pixel shows its
        // table colour.
        if (c.width == screen_w) {
            for (size_t i = 0; i < pixels.size(); i += 97) {
                const uint8_t index = pixels[i];
                const size_t x = i % c.width, y = i / c.width;
                const size_t at = 3 * (y * static_cast<size_t>(scale) * static_cast<size_t>(png.width) + x * static_cast<size_t>(scale));
                ASSERT_EQ(png.rgb[at], shown(colours[3 * index])) << i;
                ASSERT_EQ(png.rgb[at + 1], shown(colours[3 * index + 1])) << i;
                ASSERT_EQ(png.rgb[at + 2], shown(colours[3 * index + 2])) << i;
            }
        }
    }
}

TEST(Viewer, Failures)
{
    TempFolder folder;
    GifBuilder g;
    g.header(640, 480, ramp_colours(8));
    g.picture(640, 480, photo(640, 480, 51)).trailer();
    {
        std::ofstream out(folder.path() / "pic.gif", std::ios::binary);
        out.write(reinterpret_cast<const char*>(g.bytes().data()), static_cast<std::streamsize>(g.size()));
    }
    const std::string pic = (folder.path() / "pic.gif").string();
    const std::string shot = " --shot " + (folder.path() / "s.png").string();

    test_support::RunResult r = run("view " + (folder.path() / "missing.gif").string() + shot);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output().find("missing.gif: no such file"), std::string::npos) << r.output();

    r = run("view " + pic + " --adapter vga" + shot);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output().find("VESA"), std::string::npos) << r.output();

    // A file shorter than a header: shown in the mode given, false, exit 1.
    {
        std::ofstream out(folder.path() / "text.gif");
        out << "GIF89a";
    }
    r = run("view " + (folder.path() / "text.gif").string() + " --mode 13h" + shot);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output().find("could not be shown"), std::string::npos) << r.output();
}

}  // namespace
}  // namespace giftest
