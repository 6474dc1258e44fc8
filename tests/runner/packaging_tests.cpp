// The program as it is installed and first met: found files wherever it is
// installed, a clear word when one is missing, and the install step itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "fli/fli_fixture.h"
#include "support/run_program.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

using test_support::RunResult;
using test_support::TempFolder;

// A copy of the built program at PREFIX/bin/dosgfx, with or without its
// picture in PREFIX/share/dosgfx, as an install would leave it.
fs::path installed_copy(const TempFolder& dir, bool with_picture)
{
    const fs::path bin = dir.path() / "prefix" / "bin";
    fs::create_directories(bin);
    fs::copy_file(DOSGFX_BINARY, bin / "dosgfx");
    if (with_picture) {
        fs::create_directories(dir.path() / "prefix" / "share" / "dosgfx");
        fs::copy_file(fs::path(DOSGFX_SOURCE_DIR) / "assets" / "harley.gif",
                      dir.path() / "prefix" / "share" / "dosgfx" / "harley.gif");
    }
    fs::create_directories(dir.path() / "elsewhere");
    return bin / "dosgfx";
}

TEST(Installed, TheDemoFindsItsPictureBesideTheProgram)
{
    TempFolder dir("installed");
    const fs::path program = installed_copy(dir, true);
    RunResult r = test_support::run_program(program.string(), {"demo", "--shots", "shots"},
                                            {.dir = dir.path() / "elsewhere"});
    EXPECT_EQ(r.status, 0) << r.output();
    // The picture shown: the second wait's screen is the picture, not black.
    EXPECT_TRUE(fs::exists(dir.path() / "elsewhere" / "shots" / "wait-02.png")) << r.output();
    EXPECT_GT(fs::file_size(dir.path() / "elsewhere" / "shots" / "wait-02.png"), 20000u);
}

TEST(Installed, AMissingPictureIsSaidAndFails)
{
    TempFolder dir("installed");
    const fs::path program = installed_copy(dir, false);
    RunResult r = test_support::run_program(program.string(), {"demo"}, {.dir = dir.path() / "elsewhere"});
    EXPECT_EQ(r.status, 1) << r.output();
    EXPECT_NE(r.err.find("the demonstration's picture is missing: " +
                         (dir.path() / "prefix" / "share" / "dosgfx" / "harley.gif").string() + ": no such file"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(r.out, "");  // nothing was shown
    // A --drive without the picture is what the user asked for: it runs,
    // and says the screen stays black.
    r = test_support::run_program(program.string(), {"demo", "--drive", "."}, {.dir = dir.path() / "elsewhere"});
    EXPECT_EQ(r.status, 0) << r.output();
    EXPECT_NE(r.err.find("warning: the demonstration's picture is missing: ./harley.gif: no such file"),
              std::string::npos)
        << r.err;
}

TEST(Installed, CmakeInstallPutsTheProgramItsPictureAndItsManualInPlace)
{
    TempFolder dir("install");
    RunResult r = test_support::run_program(
        "/bin/sh", {"-c", "DESTDIR=" + (dir.path() / "stage").string() + " cmake --install " DOSGFX_BUILD_FOLDER
                          " --prefix /opt/dg 2>&1"});
    ASSERT_EQ(r.status, 0) << r.output();
    for (const char* file : {"bin/dosgfx", "share/dosgfx/harley.gif", "share/man/man1/dosgfx.1"})
        EXPECT_TRUE(fs::is_regular_file(dir.path() / "stage" / "opt" / "dg" / file)) << file << "\n" << r.out;
}

TEST(MissingFiles, EveryCommandSaysItTheSameWay)
{
    TempFolder dir("missing");
    fs::create_directories(dir.path() / "folder");
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const Case cases[] = {
        {{"view", "nope.gif"}, "dosgfx view: nope.gif: no such file"},
        {{"play", "nope.fli"}, "dosgfx play: nope.fli: no such file"},
        {{"run", "nope.prg"}, "dosgfx run: nope.prg: no such file"},
        {{"play", "folder"}, "dosgfx play: folder is a folder, not a file"},
        {{"run", "folder"}, "dosgfx run: folder is a folder, not a file"},
    };
    for (const Case& c : cases) {
        RunResult r = test_support::run_dosgfx(c.args, {.dir = dir.path()});
        EXPECT_EQ(r.status, 1) << c.message;
        EXPECT_EQ(r.err, c.message + "\n");
    }
}

TEST(CommandLine, VersionHelpAndWhereAUsageErrorPoints)
{
    RunResult r = test_support::run_dosgfx({"--version"});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.out.starts_with("dosgfx ")) << r.out;
    EXPECT_EQ(r.out.find_first_of("0123456789"), 7u) << r.out;
    // `help COMMAND` is that command's --help; `help` alone the program's.
    for (const char* command : {"run", "check", "view", "play", "demo"}) {
        SCOPED_TRACE(command);
        const RunResult help = test_support::run_dosgfx({"help", command});
        EXPECT_EQ(help.status, 0);
        EXPECT_EQ(help.out, test_support::run_dosgfx({command, "--help"}).out);
        EXPECT_TRUE(help.out.starts_with(std::string("usage: dosgfx ") + command)) << help.out;
    }
    EXPECT_EQ(test_support::run_dosgfx({"help"}).out, test_support::run_dosgfx({"--help"}).out);
    struct Case {
        std::vector<std::string> args;
        const char* hint;
    };
    const Case cases[] = {
        {{"run"}, "Try 'dosgfx help run'."},
        {{"view", "--mode"}, "Try 'dosgfx help view'."},
        {{"--headless", "play", "a.fli", "--times", "0"}, "Try 'dosgfx help play'."},
        {{"frobnicate"}, "Try 'dosgfx help'."},
        {{"--bogus"}, "Try 'dosgfx help'."},
        {{"help", "nope"}, "Try 'dosgfx help'."},
        {{"help", "run", "view"}, "Try 'dosgfx help run'."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.front());
        r = test_support::run_dosgfx(c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_TRUE(r.err.ends_with(std::string(c.hint) + "\n")) << r.err;
    }
}

TEST(CommandLine, TheClockReadsBackTheTimeGiven)
{
    // Every second of a minute, and the edges of the day.
    std::vector<std::string> times;
    for (int s = 0; s < 60; ++s)
        times.push_back("12:34:" + std::string(s < 10 ? "0" : "") + std::to_string(s));
    times.insert(times.end(), {"00:00:00", "00:00:01", "08:00:00", "23:59:58", "23:59:59"});
    for (const std::string& t : times) {
        const RunResult r = test_support::run_dosgfx({"run", "--time", t, "-e", "? TIME()"});
        EXPECT_EQ(test_support::lines_of(r.out), std::vector<std::string>{t}) << r.output();
    }
}

TEST(CommandLine, PlaySaysItWaitsOnTheLastFrame)
{
    using namespace flitest;
    TempFolder dir("play");
    Header h;
    h.frames = 1;
    h.width = 64;
    h.height = 40;
    const Bytes file = animation(h, {frame({chunk(11, one_colour(1, 63, 0, 0)), chunk(15, brun_fill(64, 40, 1))}),
                                     frame({chunk(15, brun_fill(64, 40, 1))})});
    dir.write("anim.fli", std::string(file.begin(), file.end()));
    // A key can come: the play says what it waits for, then takes the key.
    RunResult r = test_support::run_dosgfx({"play", "anim.fli", "--keys", "wait:5,Enter"}, {.dir = dir.path()});
    EXPECT_EQ(r.status, 0) << r.output();
    EXPECT_NE(r.out.find("dosgfx play: the last frame stays until a key is pressed"), std::string::npos) << r.out;
    // None can: no wait, and nothing said of one.
    r = test_support::run_dosgfx({"play", "anim.fli"}, {.dir = dir.path()});
    EXPECT_EQ(r.status, 0) << r.output();
    EXPECT_EQ(r.out.find("until a key"), std::string::npos) << r.out;
}

TEST(CommandLine, ADisplayThatDoesNotAnswerIsSaidOnce)
{
    // A display named in the environment that nothing serves: headless, with
    // one line on stderr saying so.
    const RunResult r = test_support::run_program(
        "/usr/bin/env", {"DISPLAY=:97", "DOSGFX_SDL2_LIBRARY=libdosgfx-no-such-library.so", DOSGFX_BINARY, "run", "-e",
                         "? 1"},
        {.keep_display = true});
    EXPECT_EQ(r.status, 0) << r.output();
    EXPECT_EQ(test_support::lines_of(r.out), std::vector<std::string>{"1"});
    EXPECT_TRUE(r.err.starts_with("dosgfx: no window: cannot load SDL2 (libdosgfx-no-such-library.so)")) << r.err;
    EXPECT_TRUE(r.err.ends_with("; running headless\n")) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
}

}  // namespace
