// The program as it is installed and first met: found files wherever it is
// installed, a clear word when one is missing, and the install step itself.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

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

}  // namespace
