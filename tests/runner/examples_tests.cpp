// The programs in examples/ run as the README shows them, headless, with
// the keys a user would press.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/png_reader.h"
#include "support/run_program.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

using test_support::RunResult;
using test_support::TempFolder;

const fs::path source = DOSGFX_SOURCE_DIR;

RunResult run_example(const std::vector<std::string>& args, const fs::path& dir = fs::current_path())
{
    return test_support::run_dosgfx(args, {.dir = dir});
}

TEST(Examples, TheReportAddsUpAndSortsByAmount)
{
    const RunResult r = run_example({"run", (source / "examples" / "report.prg").string()});
    ASSERT_EQ(r.status, 0) << r.output();
    // Worked by hand: 71,361.40 in 54 orders, East 31.3 % (6 of 20 blocks).
    const std::vector<std::string> expected = {
        "Sales by region",
        "============================================================",
        "Region      Orders       Amount   Share",
        "------------------------------------------------------------",
        "East            15     22310.75  ######               31.3%",
        "North           12     18450.00  #####                25.9%",
        "Centre          11     14999.90  ####                 21.0%",
        "South            9      9120.50  ###                  12.8%",
        "West             7      6480.25  ##                    9.1%",
        "------------------------------------------------------------",
        "Total           54     71361.40",
        "Average order: 1321.51",
    };
    EXPECT_EQ(test_support::lines_of(r.out), expected);
}

TEST(Examples, TheMenuMovesTheBarAndOpensABoxForAChoice)
{
    struct Case {
        const char* keys;
        const char* last;
    };
    const Case cases[] = {
        {"Down,Down,Enter,wait:1,Enter,Esc", "Chosen last: Reports"},
        {"Up,Enter", "Chosen last: Quit"},  // the bar wraps round to the last item, Quit
        {"Esc", "Chosen last: Customers"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        const RunResult r =
            run_example({"run", (source / "examples" / "menu.prg").string(), "--headless", "--keys", c.keys});
        ASSERT_EQ(r.status, 0) << r.output();
        const std::vector<std::string> lines = test_support::lines_of(r.out);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), c.last);
    }
}

TEST(Examples, TheSlideShowShowsEachPictureAndSaysWhatItCannot)
{
    const std::string drive = (source / "assets").string();
    RunResult r = run_example({"run", (source / "examples" / "slides.prg").string(), "--drive", drive});
    ASSERT_EQ(r.status, 0) << r.output();
    EXPECT_EQ(test_support::lines_of(r.out), std::vector<std::string>{"Shown:          1 slides"});
    r = run_example({"run", (source / "examples" / "slides.prg").string(), "--drive", drive, "--", "harley.gif",
                     "nope.gif"});
    EXPECT_EQ(test_support::lines_of(r.out), std::vector<std::string>{"Cannot show nope.gif"});
    r = run_example({"run", (source / "examples" / "slides.prg").string(), "--drive", drive, "--adapter", "vga"});
    EXPECT_EQ(test_support::lines_of(r.out),
              std::vector<std::string>{"The slide show needs a VESA BIOS (not --adapter vga)."});
}

TEST(Examples, TheBallPlaysTheAnimationTheScriptMakes)
{
    if (test_support::run_program("/bin/sh", {"-c", "command -v python3"}).status != 0)
        GTEST_SKIP() << "python3 is not installed";
    TempFolder dir("examples");
    const RunResult made = test_support::run_program(
        "/usr/bin/env", {"python3", (source / "scripts" / "make-fli.py").string(), (dir.path() / "ball.fli").string()});
    ASSERT_EQ(made.status, 0) << made.output();
    RunResult r = run_example({"run", (source / "examples" / "ball.prg").string(), "--drive", dir.path().string()});
    ASSERT_EQ(r.status, 0) << r.output();
    EXPECT_EQ(test_support::lines_of(r.out), std::vector<std::string>{"ball.fli played twice"});
    // The frames themselves: the ball is in the sky of the sixth frame.
    r = run_example({"play", "ball.fli", "--shots", "shots"}, dir.path());
    ASSERT_EQ(r.status, 0) << r.output();
    const test_support::PngImage shot = test_support::read_png(dir.path() / "shots" / "frame-00005.png");
    ASSERT_TRUE(shot.valid());
    EXPECT_EQ(shot.width, 320);
    EXPECT_EQ(shot.height, 200);
    bool yellow = false;
    for (size_t i = 0; i + 2 < shot.rgb.size(); i += 3)
        yellow = yellow || (shot.rgb[i] > 0xF0 && shot.rgb[i + 1] > 0xB0 && shot.rgb[i + 2] < 0x10);
    EXPECT_TRUE(yellow) << "the ball";
    // Without the file: said, not a crash.
    fs::remove(dir.path() / "ball.fli");
    r = run_example({"run", (source / "examples" / "ball.prg").string(), "--drive", dir.path().string()});
    EXPECT_EQ(test_support::lines_of(r.out),
              std::vector<std::string>{"ball.fli could not be played (made by scripts/make-fli.py?)"});
}

}  // namespace
