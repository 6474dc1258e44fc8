// The built `dosgfx view`, run as a user runs it: the mode it picks for the
// picture's width, the screenshot it writes (its size, and its pixels in the
// picture's colours as the 6-bit DAC shows them), and its failures.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <iterator>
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

// A picture file of `frames` images of its full size, as GifBuilder makes it
// (with a graphic control extension of `delay` before each one).
Bytes picture_file(uint16_t width, uint16_t height, int frames = 1, uint16_t delay = 0)
{
    GifBuilder g;
    g.header(width, height, ramp_colours(8));
    for (int i = 0; i < frames; ++i) {
        if (frames > 1)
            g.graphic_control(delay);
        g.picture(width, height, photo(width, height, 60 + static_cast<uint32_t>(i)));
    }
    g.trailer();
    return g.bytes();
}

void write_bytes(const fs::path& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::string read_text(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

test_support::RunResult run_in(const fs::path& dir, const std::string& args)
{
    std::vector<std::string> argv = test_support::words(args);
    argv.push_back("--headless");
    test_support::RunOptions options;
    options.dir = dir;
    return test_support::run_dosgfx(argv, options);
}

TEST(Viewer, ShowsInTheSmallestModeTheLogicalScreenFits)
{
    struct Case {
        uint16_t width, height;
        const char* extra;
        int screen_w, screen_h;
    };
    const Case cases[] = {
        {320, 200, "", 320, 200},      {320, 240, "", 640, 400},   {330, 100, "", 640, 400},
        {640, 401, "", 640, 480},      {700, 300, "", 800, 600},   {1024, 768, "", 1024, 768},
        {1200, 1000, "", 1280, 1024},  {2000, 90, "", 1280, 1024}, {320, 240, "--library", 320, 200},
        {1200, 1000, "--library", 1024, 768},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " " + c.extra);
        TempFolder folder;
        write_bytes(folder.path() / "pic.gif", picture_file(c.width, c.height));
        const test_support::RunResult r = run_in(folder.path(), std::string("view pic.gif --shot s.png ") + c.extra);
        EXPECT_EQ(r.status, 0) << r.output();
        const test_support::PngImage png = read_png(folder.path() / "s.png");
        const int scale = png.width == 2 * c.screen_w ? 2 : 1;
        EXPECT_EQ(png.width, c.screen_w * scale);
        EXPECT_EQ(png.height, c.screen_h * scale);
    }
}

TEST(Viewer, ScreenshotNamesNeverReplaceAFile)
{
    // Headless with no --shot: the first of NAME.png, NAME-1.png... that is
    // free; the picture itself, an earlier screenshot and a link to nothing
    // are all taken.
    TempFolder folder;
    const Bytes gif = picture_file(32, 20);
    write_bytes(folder.path() / "pic.gif", gif);
    write_bytes(folder.path() / "pic.png", Bytes{'o', 'l', 'd'});
    fs::create_symlink("nowhere.png", folder.path() / "pic-1.png");
    test_support::RunResult r = run_in(folder.path(), "view pic.gif");
    EXPECT_EQ(r.status, 0) << r.output();
    EXPECT_NE(r.out.find("written to pic-2.png"), std::string::npos) << r.out;
    EXPECT_EQ(read_text(folder.path() / "pic.png"), "old");
    EXPECT_FALSE(fs::exists(folder.path() / "nowhere.png"));
    EXPECT_TRUE(read_png(folder.path() / "pic-2.png").valid());

    // A GIF named .png is not written over by its own screenshot.
    write_bytes(folder.path() / "shot.png", gif);
    r = run_in(folder.path(), "view shot.png");
    EXPECT_EQ(r.status, 0) << r.output();
    EXPECT_NE(r.out.find("written to shot-1.png"), std::string::npos) << r.out;
    EXPECT_EQ(read_text(folder.path() / "shot.png"), std::string(gif.begin(), gif.end()));
}

TEST(Viewer, ExitsOneWhenThePictureOrTheShotFails)
{
    TempFolder folder;
    write_bytes(folder.path() / "pic.gif", picture_file(64, 40));
    const Bytes whole = picture_file(64, 40);
    write_bytes(folder.path() / "cut.gif", Bytes(whole.begin(), whole.begin() + static_cast<long>(whole.size() / 2)));
    struct Case {
        const char* args;
        const char* message;  // on the error stream
        bool shot_written;
    };
    const Case cases[] = {
        {"view pic.gif --shot missing/s.png", "cannot write the screenshot missing/s.png", false},
        {"view pic.gif --shot .", "cannot write the screenshot .", false},
        {"view cut.gif --shot s.png", "ends before its image 1 is complete: shown as far as it goes", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        fs::remove(folder.path() / "s.png");
        const test_support::RunResult r = run_in(folder.path(), c.args);
        EXPECT_EQ(r.status, 1) << r.output();
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(fs::exists(folder.path() / "s.png"), c.shot_written);
    }
}

TEST(Viewer, PlaysAnAnimation)
{
    TempFolder folder;
    write_bytes(folder.path() / "anim.gif", picture_file(40, 30, 3, 10));
    struct Case {
        const char* extra;
        int images;
    };
    for (const Case& c : {Case{"", 3}, Case{"--times 2", 6}}) {
        SCOPED_TRACE(c.extra);
        const fs::path shots = folder.path() / (std::string("shots") + std::to_string(c.images));
        const test_support::RunResult r =
            run_in(folder.path(), "view anim.gif --shot s.png --shots " + shots.string() + " " + c.extra);
        EXPECT_EQ(r.status, 0) << r.output();
        EXPECT_NE(r.out.find(std::to_string(c.images) + " images shown"), std::string::npos) << r.out;
        int pngs = 0;
        for (const auto& entry : fs::directory_iterator(shots))
            pngs += read_png(entry.path()).valid() ? 1 : 0;
        EXPECT_EQ(pngs, c.images);
    }
    // A key ends it (the viewer's own wait for a key then does not come).
    const test_support::RunResult r = run_in(folder.path(), "view anim.gif --shot s.png --keys Enter");
    EXPECT_EQ(r.status, 0) << r.output();
    EXPECT_NE(r.out.find("1 image shown, ended by a key"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace giftest
