// End-to-end runs of the built dosgfx program: what it prints, the files it
// writes, its exit status.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/png_reader.h"
#include "support/run_program.h"
#include "support/temp_folder.h"
#include "fli/fli_fixture.h"
#include "gif/gif_builder.h"

namespace {

using test_support::lines_of;

namespace fs = std::filesystem;

using Result = test_support::RunResult;
using test_support::PngImage;
using test_support::read_png;
using test_support::TempFolder;

// The program run in `dir` (the working folder by default).
Result run_dosgfx(const std::vector<std::string>& args, const fs::path& dir = fs::current_path())
{
    return test_support::run_dosgfx(args, {.dir = dir});
}


class Cli : public testing::Test {};

TEST_F(Cli, PrintsTheSum)
{
    Result r = run_dosgfx({"run", "-e", "? 1 + 2"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(lines_of(r.out), std::vector<std::string>{"3"}) << r.out;
    EXPECT_EQ(r.err, "");
}

TEST_F(Cli, SeveralStatementsAndValueKinds)
{
    Result r = run_dosgfx({"run", "-e", "x := 7; ? x * 6\n? \"a\" + 'b', .T., NIL; ?? 1.5",
                           "-e", "? x / 2, x == 7 .AND. .NOT. x > 9"});
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<std::string> lines = lines_of(r.out);
    ASSERT_EQ(lines.size(), 3u) << r.out;
    EXPECT_EQ(lines[0], "42");
    // QQOUT continues the line QOUT began.
    EXPECT_NE(lines[1].find("ab .T. NIL"), std::string::npos) << lines[1];
    EXPECT_NE(lines[1].find("1.5"), std::string::npos) << lines[1];
    EXPECT_NE(lines[2].find("3.50"), std::string::npos) << lines[2];
    EXPECT_NE(lines[2].find(".T."), std::string::npos) << lines[2];
}

TEST_F(Cli, ErrorsGiveFileLineColumnAndExitOne)
{
    struct Case {
        std::string program;
        std::string error;
    };
    std::string deep_index = "a := {1}\n? a";
    for (int i = 0; i < 1001; ++i)
        deep_index += "[1]";
    const Case cases[] = {
        {"? 1 +", "-e:1:6: syntax error: expected a value, found end of the statement"},
        {"? 1\n? (2", "-e:2:5: syntax error: expected ')', found end of the statement"},
        {"? NOSUCH(1)", "-e:1:3: unknown function NOSUCH"},
        // A runtime error ends with the line of the default error handling.
        {"? 'a' + 1", "-e:1:7: type mismatch: character + numeric\n  called from MAIN line 1\nError BASE/1081  Argument error: +"},
        {"? undefinedvar", "-e:1:3: undefined variable UNDEFINEDVAR\n  called from MAIN line 1\n"
                           "Error BASE/1003  Variable does not exist: UNDEFINEDVAR"},
        // A host error: the parameter cannot be lent in conventional memory.
        {"s := REPLICATE('x', 60000)\ns := s + s + s + s + s + s + s + s + s + s + s\n? PAL8TO6(s)",
         "-e:3:3: PAL8TO6: memory exhausted (660001 bytes wanted)\n  called from MAIN line 3\nError BASE  Memory exhausted: PAL8TO6"},
        // The 1001st element of an element is deeper than the compiler goes.
        {deep_index, "-e:2:3001: syntax error: expression too deep: more than 1000 operations inside each other"},
    };
    for (const Case& c : cases) {
        Result r = run_dosgfx({"run", "--headless", "-e", c.program});
        EXPECT_EQ(r.status, 1) << c.program;
        EXPECT_EQ(r.err, c.error + "\n") << c.program;
    }
}

TEST_F(Cli, StatementsBeforeAnErrorHaveRun)
{
    Result r = run_dosgfx({"run", "-e", "? 'first'\n? 1 + 'a'\n? 'never'"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(lines_of(r.out), std::vector<std::string>{"first"});
    EXPECT_EQ(r.err, "-e:2:5: type mismatch: numeric + character\n  called from MAIN line 2\nError BASE/1081  Argument error: +\n");
}

TEST_F(Cli, ProgramFile)
{
    TempFolder dir;
    dir.write("prog.prg",
              "* A host program\n"
              "total := 0   // running sum\n"
              "total := total + LEN(\"abcd\")   && four\n"
              "? 'total', total\n"
              "list := {1, , 'x'}\n"
              "? LEN(list), list[3]\n"
              "? SUBSTR('hello', 2, 3), UPPER(SUBSTR('hello', 4))\n");
    Result r = run_dosgfx({"run", "prog.prg"}, dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<std::string> lines = lines_of(r.out);
    ASSERT_EQ(lines.size(), 3u) << r.out;
    EXPECT_EQ(lines[0], "total          4");
    EXPECT_EQ(lines[1], "3 x");
    EXPECT_EQ(lines[2], "ell LO");

    dir.write("bad.prg", "? 1\n\n   ? SUBSTR('x', 1\n");
    r = run_dosgfx({"run", (dir.path() / "bad.prg").string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, (dir.path() / "bad.prg").string() + ":3:19: syntax error: expected ',' or ')' between arguments, found end of the statement\n");
}

TEST_F(Cli, MissingProgramFile)
{
    TempFolder dir;
    Result r = run_dosgfx({"run", "nothere.prg"}, dir.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("nothere.prg: no such file"), std::string::npos) << r.err;
}

TEST_F(Cli, ScriptedKeysReachInkey)
{
    Result r = run_dosgfx({"run", "--keys", "A,wait:0.5,Enter,\"z\",Esc,F1",
                           "-e", "? INKEY(0), INKEY(0), INKEY(0), INKEY(0), INKEY(0)"});
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<std::string> lines = lines_of(r.out);
    ASSERT_EQ(lines.size(), 1u) << r.out;
    // Host key codes: letters as their character, Enter 13, Esc 27, F1 28.
    std::vector<std::string> codes;
    std::string line = lines[0];
    for (size_t i = 0; i < line.size();) {
        size_t a = line.find_first_not_of(' ', i);
        if (a == std::string::npos)
            break;
        size_t b = line.find(' ', a);
        codes.push_back(line.substr(a, b == std::string::npos ? std::string::npos : b - a));
        i = b == std::string::npos ? line.size() : b;
    }
    EXPECT_EQ(codes, (std::vector<std::string>{"65", "13", "122", "27", "28"})) << line;
}

TEST_F(Cli, WaitingForAKeyThatCannotComeEndsTheRun)
{
    Result r = run_dosgfx({"run", "--keys", "Enter", "-e", "? INKEY(0)\n? INKEY(0)"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(lines_of(r.out), std::vector<std::string>{"13"});
    EXPECT_TRUE(r.err.starts_with("-e:2:3: INKEY: ")) << r.err;
    EXPECT_NE(r.err.find("key"), std::string::npos) << r.err;

    // Without a script and with nothing on standard input, the same.
    r = run_dosgfx({"run", "-e", "?? INKEY(0)"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.starts_with("-e:1:4: INKEY: ")) << r.err;
}

TEST_F(Cli, ScreenshotWritesThePicture)
{
    TempFolder dir;
    Result r = run_dosgfx({"run", "-e", "SCREENSHOT('blank.png'); ? 'HELLO WORLD'; SCREENSHOT('text.png')"},
                          dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
    const std::vector<uint8_t> blank = read_png(dir / "blank.png").rgb;
    const PngImage shot = read_png(dir / "text.png");
    ASSERT_TRUE(shot.valid());
    EXPECT_GE(shot.width, 640);
    EXPECT_GE(shot.height, 400);
    const std::vector<uint8_t>& text = shot.rgb;
    ASSERT_EQ(blank.size(), text.size());
    // The text shows as lit pixels that were not there before.
    size_t lit_before = 0, lit_after = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        lit_before += blank[i] > 0x80;
        lit_after += text[i] > 0x80;
    }
    EXPECT_GT(lit_after, lit_before + 100);
}

TEST_F(Cli, ScreenshotNamesAFileOnDriveCAndNothingElse)
{
    // The drive is a folder below the test's own; beside it lies a file the
    // program must not reach, and a folder of the drive holds a picture.
    TempFolder dir("cli");
    const fs::path drive = dir.path() / "drive";
    fs::create_directories(drive / "pics");
    const fs::path victim = dir.write("victim.txt", "keep me");
    std::ofstream(drive / "Old.png") << "old";
    fs::create_symlink(victim, drive / "link.png");
    const std::string program = "? SCREENSHOT('" + victim.string() +
                                "'), SCREENSHOT('..\\x.png'), SCREENSHOT('D:\\x.png'), SCREENSHOT('link.png')\n"
                                "? SCREENSHOT('pics\\shot.png'), SCREENSHOT('OLD.PNG'), SCREENSHOT('c:\\top.png')\n"
                                "? SCREENSHOT('nofolder\\x.png'), SCREENSHOT('pics')";
    Result r = run_dosgfx({"run", "--drive", drive.string(), "-e", program}, dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(lines_of(r.out), (std::vector<std::string>{".F. .F. .F. .F.", ".T. .T. .T.", ".F. .F."}));
    std::ifstream in(victim);
    std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(kept, "keep me");
    EXPECT_FALSE(fs::exists(dir.path() / "x.png"));
    EXPECT_FALSE(fs::exists(drive / "D:\\x.png"));
    EXPECT_FALSE(fs::exists(dir.path() / "D:\\x.png"));
    EXPECT_TRUE(read_png(drive / "pics" / "shot.png").valid());
    EXPECT_TRUE(read_png(drive / "Old.png").valid()) << "the file there, whatever the case of its name";
    EXPECT_TRUE(read_png(drive / "top.png").valid());
    EXPECT_FALSE(fs::exists(drive / "OLD.PNG"));
}

TEST_F(Cli, ScreenshotsOfTheCgaAndTwoColourModes)
{
    // Each mode set by a program, read back, and on the screenshot at its size.
    TempFolder dir("cli");
    struct Case {
        int mode;
        int width, height;
    };
    for (const Case c : {Case{4, 320, 200}, Case{5, 320, 200}, Case{6, 640, 200}, Case{15, 640, 350}, Case{17, 640, 480}}) {
        SCOPED_TRACE(c.mode);
        const std::string program = "VIDEOMODE(" + std::to_string(c.mode) + ")\n? VIDEOMODE()\nSCREENSHOT('m.png')";
        Result r = run_dosgfx({"run", "-e", program}, dir.path());
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(lines_of(r.out), std::vector<std::string>{std::to_string(c.mode)});
        const PngImage shot = read_png(dir.path() / "m.png");
        ASSERT_TRUE(shot.valid());
        EXPECT_EQ(shot.width, c.width);
        EXPECT_EQ(shot.height, c.height);
    }
}

TEST_F(Cli, StrToHexShowsBinaryResults)
{
    Result r = run_dosgfx({"run", "-e", "? STRTOHEX(CHR(0) + 'A' + CHR(255))"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(lines_of(r.out), std::vector<std::string>{"0041FF"});
}

TEST_F(Cli, AdapterChoiceDecidesTheVesaExtension)
{
    Result svga = run_dosgfx({"run", "-e", "? ISVESA()"});
    Result vga = run_dosgfx({"run", "--adapter", "vga", "-e", "? ISVESA()"});
    EXPECT_EQ(svga.status, 0) << svga.err;
    EXPECT_EQ(vga.status, 0) << vga.err;
    EXPECT_EQ(lines_of(svga.out), std::vector<std::string>{".T."});
    EXPECT_EQ(lines_of(vga.out), std::vector<std::string>{".F."});
    // The older ROM answers with its own version, as such cards do.
    Result versions = run_dosgfx({"run", "-e", "? VESAVER()"});
    Result old_rom = run_dosgfx({"run", "--adapter", "svga12", "-e", "? ISVESA(), VESAVER()"});
    EXPECT_EQ(lines_of(versions.out), std::vector<std::string>{"02.00"});
    EXPECT_EQ(old_rom.status, 0) << old_rom.err;
    EXPECT_EQ(lines_of(old_rom.out), std::vector<std::string>{".T. 01.02"});
}

TEST_F(Cli, DriveFolderIsDriveC)
{
    TempFolder dir;
    fs::create_directory(dir.path() / "pics");
    // The smallest GIF: 1x1, a two-colour table, LZW codes clear, 0, end.
    static const unsigned char gif[] = {
        'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0,  // header, 1x1, global table of 2
        0xFF, 0xFF, 0xFF, 0, 0, 0,                            // white, black
        0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0,                      // image 1x1 at 0,0
        2, 2, 0x44, 0x01, 0,                                  // code size 2; codes 4, 0, 5
        0x3B};
    std::ofstream(dir.path() / "pics" / "DOT.GIF", std::ios::binary)
        .write(reinterpret_cast<const char*>(gif), sizeof gif);
    // The library opens files on drive C:, names case-insensitive; only the
    // folder given is the drive.
    const char* program = "? GIFSHOW('dot.gif'), GIFSHOW('C:\\DOT.GIF'), GIFSHOW('missing.gif'), GIFSHOW('..\\pics\\dot.gif')";
    Result r = run_dosgfx({"run", "--drive", (dir.path() / "pics").string(), "-e", program});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(lines_of(r.out), std::vector<std::string>{".T. .T. .F. .F."});
    r = run_dosgfx({"run", "-e", program}, dir.path());  // the working folder by default
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(lines_of(r.out), std::vector<std::string>{".F. .F. .F. .F."});
}

TEST_F(Cli, HeadlessRunsComeOutTheSameEveryTime)
{
    // Virtual time does not follow the wall clock when headless: the
    // cursor's blink phase at the moment of the screenshot is the same in
    // every run.
    TempFolder a, b;
    std::vector<std::string> args = {"run", "--keys", "wait:0.37,Enter", "-e", "? INKEY(0)\nSCREENSHOT('s.png')"};
    Result ra = run_dosgfx(args, a.path());
    Result rb = run_dosgfx(args, b.path());
    EXPECT_EQ(ra.status, 0) << ra.err;
    EXPECT_EQ(ra.out, rb.out);
    std::ifstream fa(a.path() / "s.png", std::ios::binary), fb(b.path() / "s.png", std::ios::binary);
    std::string da((std::istreambuf_iterator<char>(fa)), {}), db((std::istreambuf_iterator<char>(fb)), {});
    EXPECT_FALSE(da.empty());
    EXPECT_EQ(da, db);
}

TEST_F(Cli, UsageErrorsExitTwo)
{
    TempFolder dir;
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const Case cases[] = {
        {{"--headless"}, "no command given"},
        {{"view", "x.gif", "--mode", "0x42"}, "--mode: 42h is not a mode the viewer shows"},
        {{"frobnicate"}, "unknown command 'frobnicate'"},
        {{"run"}, "run needs a FILE.prg or -e STATEMENTS"},
        {{"run", "-e", "? 1", "a.prg"}, "either a FILE.prg or -e"},
        {{"run", "-e"}, "option -e needs a value"},
        {{"run", "--bogus", "-e", "?"}, "unknown option --bogus"},
        {{"run", "--drive", (dir.path() / "none").string(), "-e", "?"}, "is not a folder"},
        {{"run", "--adapter", "xga", "-e", "?"}, "is not svga, svga12 or vga"},
        {{"run", "--scale", "0", "-e", "?"}, "--scale"},
        {{"run", "--scale", "2x", "-e", "?"}, "--scale"},
        {{"run", "--keys", "Enter,Bogus", "-e", "?"}, "--keys"},
        {{"run", "--headless", "--window", "-e", "?"}, "exclude each other"},
        {{"run", "--headless=yes", "-e", "?"}, "takes no value"},
        {{"view", "-e", "?", "x.gif"}, "-e belongs to the run command"},
        {{"run", "--mode", "13h", "-e", "?"}, "--mode belongs to the view command"},
        {{"view", "x.gif", "--mode", "13q"}, "not a mode number"},
        {{"view"}, "view takes one picture file"},
        {{"demo", "extra"}, "demo takes at most one switch"},
        {{"play"}, "play takes one animation file"},
        {{"play", "a.fli", "--times", "0"}, "--times"},
        {{"play", "a.fli", "--frames", "x"}, "--frames"},
        {{"check", "x.prg", "--shots", "d"}, "--shots belongs to the run, view, play and demo commands"},
        {{"view", "x.gif", "--frames", "2"}, "--frames belongs to the play command"},
        {{"play", "a.fli", "--library"}, "--library belongs to the view command"},
        {{"view", "x.gif", "--library", "--times", "2"}, "--library does not"},
    };
    for (const Case& c : cases) {
        Result r = run_dosgfx(c.args);
        std::string shown;
        for (const auto& a : c.args)
            shown += a + " ";
        EXPECT_EQ(r.status, 2) << shown << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << shown << "-> " << r.err;
        EXPECT_NE(r.err.find("Try 'dosgfx help"), std::string::npos) << shown;
    }
}

TEST_F(Cli, Help)
{
    for (const char* flag : {"--help", "-h"}) {
        Result r = run_dosgfx({flag});
        EXPECT_EQ(r.status, 0);
        EXPECT_TRUE(r.out.starts_with("usage: dosgfx")) << r.out;
        EXPECT_NE(r.out.find("--keys SCRIPT"), std::string::npos);
    }
}

TEST_F(Cli, EveryCommandHasItsOwnHelp)
{
    struct Case {
        const char* command;
        std::vector<std::string> mentions;  // what only this command's help says
    };
    const Case cases[] = {
        {"run", {"usage: dosgfx run FILE.prg", "-e 'STATEMENTS'", "SCREENSHOT"}},
        {"view", {"usage: dosgfx view FILE.gif", "--mode M", "--shot FILE.png", "FILE-1.png", "--library"}},
        {"demo", {"usage: dosgfx demo", "60"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        for (const char* flag : {"--help", "-h"}) {
            Result r = run_dosgfx({c.command, flag});
            EXPECT_EQ(r.status, 0) << r.err;
            for (const auto& text : c.mentions)
                EXPECT_NE(r.out.find(text), std::string::npos) << text << " in\n" << r.out;
            EXPECT_NE(r.out.find("--drive DIR"), std::string::npos) << "the shared options too";
        }
    }
    // One command's help is not another's.
    EXPECT_NE(run_dosgfx({"run", "--help"}).out, run_dosgfx({"view", "--help"}).out);
    EXPECT_EQ(run_dosgfx({"view", "--help"}).out.find("-e 'STATEMENTS'"), std::string::npos);
}

TEST_F(Cli, BareProgramListsTheLibrarysFunctions)
{
    Result r = run_dosgfx({});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.out.starts_with("usage: dosgfx")) << r.out;
    for (const char* name : {"VIDEOMODE", "GIFSHOWVES", "VESAVER", "SETPALETTE", "FADEIN", "ISSCREEN12"})
        EXPECT_NE(r.out.find(name), std::string::npos) << name;
    // And every name listed is one a program can call.
    const size_t list = r.out.find("Library functions");
    ASSERT_NE(list, std::string::npos) << r.out;
    std::vector<std::string> names;
    std::string word;
    for (char ch : r.out.substr(list + 17)) {
        if ((ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_') {
            word += ch;
        } else {
            if (word.size() > 2)
                names.push_back(word);
            word.clear();
        }
    }
    ASSERT_GE(names.size(), 20u);
    for (const auto& name : names) {
        Result called = run_dosgfx({"run", "--adapter", "vga", "-e", "x := " + name + "()"});
        EXPECT_EQ(called.err.find("unknown"), std::string::npos) << name << ": " << called.err;
    }
}

TEST_F(Cli, ViewReportsWhatIsWrongWithTheFile)
{
    TempFolder dir("cli");
    dir.write("notes.gif", "Just some text, longer than a header.");
    fs::create_directory(dir.path() / "folder.gif");
    ASSERT_EQ(::mkfifo((dir.path() / "pipe.gif").c_str(), 0600), 0);
    struct Case {
        const char* file;
        std::vector<std::string> extra;
        std::string message;
    };
    const Case cases[] = {
        {"missing.gif", {}, "missing.gif: no such file"},
        {"folder.gif", {}, "folder.gif is a folder, not a picture"},
        {"pipe.gif", {}, "pipe.gif is not a regular file"},
        {"notes.gif", {}, "notes.gif is not a GIF picture"},
        {"notes.gif", {"--mode", "101h"}, "notes.gif is not a GIF picture"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::vector<std::string> args = {"view", c.file, "--shot", "shot.png"};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        Result r = run_dosgfx(args, dir.path());
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // Refused before a mode was set or a screen shown.
        EXPECT_EQ(r.out.find("screenshot"), std::string::npos) << r.out;
        EXPECT_FALSE(fs::exists(dir.path() / "shot.png"));
    }
}

TEST_F(Cli, ViewWarnsOfAPictureNarrowerThanMode13h)
{
    // An 8x2 picture shown the library's older way: in mode 13h its lines do
    // not line up with the screen's, as in a VESA mode of another width.
    TempFolder dir("cli");
    static const unsigned char gif[] = {
        'G', 'I', 'F', '8', '9', 'a', 8, 0, 2, 0, 0x80, 0, 0,  // header, 8x2, global table of 2
        0xFF, 0xFF, 0xFF, 0, 0, 0,                            // white, black
        0x2C, 0, 0, 0, 0, 8, 0, 2, 0, 0,                      // image 8x2 at 0,0
        2, 4, 0x84, 0x0F, 0x13, 0x0A, 0,                      // code size 2; clear, 0 x16 in runs, end
        0x3B};
    std::ofstream(dir.path() / "narrow.gif", std::ios::binary).write(reinterpret_cast<const char*>(gif), sizeof gif);
    for (const std::vector<std::string>& extra : {std::vector<std::string>{}, std::vector<std::string>{"--mode", "13h"}}) {
        std::vector<std::string> args = {"view", "narrow.gif", "--shot", "s.png", "--library"};
        args.insert(args.end(), extra.begin(), extra.end());
        Result r = run_dosgfx(args, dir.path());
        EXPECT_NE(r.err.find("8 pixels wide"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("mode 13h (320x200)"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("will not line up"), std::string::npos) << r.err;
    }
}

TEST_F(Cli, OptionsMayComeBeforeTheCommandAndWithEquals)
{
    Result r = run_dosgfx({"--headless", "--adapter=vga", "run", "-e", "? ISVESA()"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(lines_of(r.out), std::vector<std::string>{".F."});
}

// dosgfx play, headless: a PNG of every frame shown, --times and --frames,
// and a damaged file's exit status.
TEST_F(Cli, PlayWritesAPngOfEveryFrame)
{
    using namespace flitest;
    TempFolder dir("cli");
    Header h;
    h.frames = 2;
    h.width = 64;
    h.height = 40;
    const Bytes file = animation(h, {frame({chunk(11, one_colour(1, 63, 0, 0)), chunk(15, brun_fill(64, 40, 1))}),
                                     frame({chunk(11, one_colour(2, 0, 63, 0)), chunk(15, brun_fill(64, 40, 2))}),
                                     frame({chunk(15, brun_fill(64, 40, 1))})});
    dir.write("anim.fli", std::string(file.begin(), file.end()));
    Result r = run_dosgfx({"play", "anim.fli", "--times", "2", "--shots", "shots"}, dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("5 frames shown"), std::string::npos) << r.out;
    // Frames 1, 2, ring (1), 2, ring (1): a red and a green square in turn.
    const int expected_green[] = {0, 1, 0, 1, 0};
    for (int i = 0; i < 5; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "frame-%05d.png", i);
        const PngImage shot = read_png(dir.path() / "shots" / name);
        ASSERT_TRUE(shot.valid()) << name;
        const uint8_t* top_left = shot.rgb.data();
        EXPECT_EQ(top_left[0] > 0x80, expected_green[i] == 0) << name;
        EXPECT_EQ(top_left[1] > 0x80, expected_green[i] == 1) << name;
    }
    EXPECT_FALSE(fs::exists(dir.path() / "shots" / "frame-00005.png"));

    r = run_dosgfx({"play", "anim.fli", "--frames", "1"}, dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("1 frame shown"), std::string::npos) << r.out;

    Bytes cut = file;
    cut.resize(cut.size() - 20);
    dir.write("cut.fli", std::string(cut.begin(), cut.end()));
    r = run_dosgfx({"play", "cut.fli"}, dir.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("could not be played to its end"), std::string::npos) << r.err;

    r = run_dosgfx({"play", "none.fli"}, dir.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("none.fli: no such file"), std::string::npos) << r.err;
}

TEST_F(Cli, PlayAndViewSayWhyAFileIsNotOnDriveC)
{
    using namespace flitest;
    TempFolder dir("cli");
    Header h;
    h.frames = 1;
    h.width = 16;
    h.height = 8;
    const Bytes fli = animation(h, {frame({chunk(15, brun_fill(16, 8, 1))}), frame({chunk(15, brun_fill(16, 8, 1))})});
    const std::vector<uint8_t> pixels(16 * 8, 1);
    const giftest::Bytes gif =
        giftest::GifBuilder().header(16, 8, giftest::ramp_colours(2)).picture(16, 8, pixels).trailer().bytes();
    const std::string drive = (dir.path() / "drive").string();
    fs::create_directories(dir.path() / "drive");
    fs::create_directories(dir.path() / "outside");
    fs::create_symlink("../outside", dir.path() / "drive" / "sub");
    for (const char* ext : {"fli", "gif"}) {
        const std::string bytes = ext == std::string("fli") ? std::string(fli.begin(), fli.end())
                                                            : std::string(gif.begin(), gif.end());
        const std::string command = ext == std::string("fli") ? "play" : "view";
        // A drive with a file of its own, a link to it, links out of it,
        // and a file with a device's name; beside it a folder with the same
        // file.
        const std::string anim = std::string("anim.") + ext;
        dir.write("outside/" + anim, bytes);
        dir.write("drive/" + anim, bytes);
        dir.write(std::string("drive/con.") + ext, bytes);
        fs::create_symlink(anim, dir.path() / "drive" / (std::string("inside.") + ext));
        fs::create_symlink("../outside/" + anim, dir.path() / "drive" / (std::string("out.") + ext));

        struct Case {
            std::vector<std::string> args;
            std::string error;  // "" for a file that opens
        };
        const std::string out = std::string("out.") + ext;
        const Case cases[] = {
            {{"drive/inside." + std::string(ext)}, ""},
            {{"--drive", drive, "inside." + std::string(ext)}, ""},
            {{"drive/" + out}, "drive/" + out + ": the link " + drive + "/" + out + " leads out of drive C:"},
            {{"--drive", drive, out}, "the link " + drive + "/" + out + " leads out of drive C:"},
            {{"--drive", drive, "sub/" + anim}, "the link " + drive + "/sub leads out of drive C:"},
            {{"--drive", drive, "../outside/" + anim}, "../outside/" + anim + " is outside drive C: (the folder " + drive + ")"},
            {{std::string("drive/con.") + ext}, std::string("drive/con.") + ext + " is not a file name on drive C:"},
        };
        for (const Case& c : cases) {
            std::vector<std::string> args = {command};
            args.insert(args.end(), c.args.begin(), c.args.end());
            const std::string what = command + " " + c.args.back();
            Result r = run_dosgfx(args, dir.path());
            if (c.error.empty()) {
                EXPECT_EQ(r.status, 0) << what << ": " << r.err;
                continue;
            }
            EXPECT_EQ(r.status, 1) << what;
            EXPECT_NE(r.err.find("dosgfx " + command + ": " ), std::string::npos) << what << ": " << r.err;
            EXPECT_NE(r.err.find(c.error), std::string::npos) << what << ": " << r.err;
            EXPECT_EQ(r.err.find("damaged"), std::string::npos) << what << ": " << r.err;
            EXPECT_EQ(r.out, "") << what << ": nothing is shown";
        }
    }
    // Only the two views that opened wrote their screenshots.
    EXPECT_TRUE(fs::exists(dir.path() / "inside.png"));
    for (const char* name : {"out.png", "anim.png", "con.png"})
        EXPECT_FALSE(fs::exists(dir.path() / name)) << name;
}

}  // namespace
