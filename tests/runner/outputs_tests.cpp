// The files the program writes lose nothing: a write that fails (here a
// file size limit, as a full disk does) leaves the old file whole and no
// temporary file behind, and says so; a target that is not a regular file is
// refused and left as it was; DOS device names, wildcards and zero bytes are
// no file names on drive C:.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

using test_support::RunResult;
using test_support::TempFolder;

std::string contents(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The names in a folder, sorted.
std::vector<std::string> names_in(const fs::path& dir)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// dosgfx in `dir` with files limited to `blocks` of 512 bytes: a write past
// that fails (EFBIG) as one on a full disk does (ENOSPC).
RunResult run_limited(const fs::path& dir, int blocks, const std::vector<std::string>& args)
{
    std::string command = "trap '' XFSZ; ulimit -f " + std::to_string(blocks) + "; exec \"$0\"";
    for (size_t i = 0; i < args.size(); ++i)
        command += " \"$" + std::to_string(i + 1) + "\"";
    std::vector<std::string> sh_args = {"-c", command, DOSGFX_BINARY};
    sh_args.insert(sh_args.end(), args.begin(), args.end());
    return test_support::run_program("/bin/sh", sh_args, {.dir = dir});
}

const std::string old_bytes(20000, 'o');  // more than the limit lets through

TEST(Outputs, AFailedWriteKeepsTheOldFileAndSaysSo)
{
    const std::string gif = (fs::path(DOSGFX_SOURCE_DIR) / "assets" / "harley.gif").string();
    struct Case {
        const char* name;
        std::vector<std::string> args;  // "old" is the target
        int status;                     // -1: not checked here
        const char* said;               // on stdout or stderr
    };
    const Case cases[] = {
        {"SCREENSHOT", {"run", "-e", "? SCREENSHOT('old')"}, 0, ".F."},
        {"demo --wav", {"demo", "--wav", "old"}, 1, "cannot write old: cannot write: File too large"},
        {"run --wav", {"run", "--wav", "old", "-e", "TONE(440, 36)"}, 1, "cannot write old"},
        {"view --shot", {"view", gif, "--headless", "--shot", "old"}, -1, "cannot write the screenshot old"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder dir("outputs");
        std::ofstream(dir.path() / "old", std::ios::binary) << old_bytes;
        const RunResult r = run_limited(dir.path(), 8, c.args);
        if (c.status >= 0) {
            EXPECT_EQ(r.status, c.status) << r.output();
        }
        EXPECT_NE(r.status, -1) << r.output();
        EXPECT_NE(r.output().find(c.said), std::string::npos) << r.output();
        EXPECT_TRUE(contents(dir.path() / "old") == old_bytes) << "the old file changed";
        EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"old"}) << "no temporary file left";
    }
}

TEST(Outputs, AWriteThatFitsReplacesTheFileAndKeepsItsMode)
{
    TempFolder dir("outputs");
    std::ofstream(dir.path() / "tone.wav", std::ios::binary) << old_bytes;
    ::chmod((dir.path() / "tone.wav").c_str(), 0640);
    const RunResult r = test_support::run_dosgfx({"run", "--wav", "tone.wav", "-e", "TONE(440, 18)"}, {.dir = dir.path()});
    EXPECT_EQ(r.status, 0) << r.output();
    EXPECT_NE(r.out.find("dosgfx run: the speaker's tones written to tone.wav"), std::string::npos) << r.out;
    const std::string wav = contents(dir.path() / "tone.wav");
    ASSERT_GT(wav.size(), 44u + 44100);  // a second of a tone, 16-bit
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    EXPECT_EQ(fs::status(dir.path() / "tone.wav").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"tone.wav"});
}

TEST(Outputs, ATargetThatIsNotARegularFileIsRefusedAndLeftAlone)
{
    const std::string gif = (fs::path(DOSGFX_SOURCE_DIR) / "assets" / "harley.gif").string();
    struct Kind {
        const char* name;
        void (*make)(const fs::path&);
        bool (*still)(const fs::path&);
    };
    const Kind kinds[] = {
        {"folder", [](const fs::path& p) { fs::create_directory(p); },
         [](const fs::path& p) { return fs::is_directory(fs::symlink_status(p)); }},
        {"fifo", [](const fs::path& p) { ::mkfifo(p.c_str(), 0600); },
         [](const fs::path& p) { return fs::is_fifo(fs::symlink_status(p)); }},
        {"link", [](const fs::path& p) { fs::create_symlink("elsewhere", p); },
         [](const fs::path& p) { return fs::is_symlink(fs::symlink_status(p)); }},
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        TempFolder dir("outputs");
        std::ofstream(dir.path() / "elsewhere") << "kept";
        kind.make(dir.path() / "t");
        const std::vector<std::vector<std::string>> commands = {
            {"run", "--wav", "t", "-e", "TONE(440, 1)"},
            {"view", gif, "--headless", "--shot", "t"},
            {"run", "-e", "? SCREENSHOT('t')"},
        };
        for (const auto& args : commands) {
            // On drive C: a link that stays inside stands for its target
            // (host/drive.h), so SCREENSHOT through it writes the target.
            if (args[1] == "-e" && std::string(kind.name) == "link")
                continue;
            SCOPED_TRACE(args.front() + " " + args[1]);
            const RunResult r = test_support::run_dosgfx(args, {.dir = dir.path(), .timeout_seconds = 30});
            EXPECT_FALSE(r.timed_out);
            if (args[1] == "-e") {
                EXPECT_EQ(test_support::lines_of(r.out), std::vector<std::string>{".F."});
            } else {
                EXPECT_NE(r.status, 0) << r.output();
            }
            EXPECT_TRUE(kind.still(dir.path() / "t"));
            EXPECT_TRUE(contents(dir.path() / "elsewhere") == "kept") << "the link's target changed";
        }
    }
}

TEST(Names, DeviceNamesWildcardsAndZeroBytesAreNoFileNamesOnDriveC)
{
    TempFolder dir("names");
    fs::copy_file(fs::path(DOSGFX_SOURCE_DIR) / "assets" / "harley.gif", dir.path() / "harley.gif");
    struct Case {
        const char* name;  // an expression of the host language
        bool made;
    };
    const Case cases[] = {
        {"'NUL'", false},          {"'con'", false},       {"'CON.PNG'", false},   {"'lpt1.txt'", false},
        {"'com4'", false},         {"'Aux.x'", false},     {"'prn'", false},       {"'*.png'", false},
        {"'a?.png'", false},       {"'a' + CHR(0) + 'b'", false},
        {"'nul1.png'", true},      {"'con_.png'", true},   {"'com5.png'", true},   {"'lpt.png'", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RunResult r = test_support::run_dosgfx({"run", "-e", std::string("? SCREENSHOT(") + c.name + ")"},
                                                     {.dir = dir.path()});
        EXPECT_EQ(r.status, 0) << r.output();
        EXPECT_EQ(test_support::lines_of(r.out), std::vector<std::string>{c.made ? ".T." : ".F."});
    }
    const std::vector<std::string> expected = {"com5.png", "con_.png", "harley.gif", "lpt.png", "nul1.png"};
    EXPECT_EQ(names_in(dir.path()), expected);

    // Reading: a name cut at a zero byte is not the file before it.
    const RunResult r = test_support::run_dosgfx(
        {"run", "-e", "? GIFSHOW('harley.gif' + CHR(0) + 'x'), FILE('harley.gif' + CHR(0)), GIFSHOW('NUL'), "
                      "GIFSHOW('harley.gif')"},
        {.dir = dir.path()});
    EXPECT_EQ(test_support::lines_of(r.out), std::vector<std::string>{".F. .F. .F. .T."}) << r.output();
}

}  // namespace
