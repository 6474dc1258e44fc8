// End-to-end runs of the built dosgfx program: what it prints, the files it
// writes, its exit status.
#include <gtest/gtest.h>

#include "process_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <png.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>


namespace {

namespace fs = std::filesystem;

using namespace dosgfx::testing_process;

class Cli : public testing::Test {
protected:
    void SetUp() override
    {
#ifndef DOSGFX_BINARY
        GTEST_SKIP() << "the dosgfx program is not built";
#endif
    }
};

TEST_F(Cli, PrintsTheSum)
{
    Result r = run_dosgfx({"run", "-e", "? 1 + 2"});
    EXPECT_EQ(r.status, 0) << r.err;
    // Numbers can be printed with blanks in front, so the tests compare trimmed lines and not the
    // raw output.
    EXPECT_EQ(lines_of(r.out), std::vector<std::string>{"3"}) << r.out;
    EXPECT_EQ(r.err, "");
}

TEST_F(Cli, SeveralStatementsAndValueKinds)
{
    // Statements are separated by semicolons or newlines, and the second -e goes on in the same
    // program: it still sees x as 7, giving 3.50 and .T. on the third line.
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
    // `error` is the whole of the error output but for its last newline, so an extra or missing
    // line fails too.
    struct Case {
        std::string program;
        std::string error;
    };
    // 50000 additions, far beyond the limit of 1000. The first '+' is in column 4 and each later
    // one two columns on, so the 1000th is in column 2 + 2 * 1000 = 2002, the column the message
    // must give.
    std::string long_sum = "? 1";
    for (int i = 0; i < 50000; ++i)
        long_sum += "+1";
    // An error at the end of a statement points one column past its last character: `? 1 +` is 5
    // long, so column 6. An error in an operation points at the operator. Errors found while the
    // program runs add a "called from" line, while those found in compiling have none. In the
    // memory case 11 strings of 60000 make 660000 bytes, and one more is wanted.
    const Case cases[] = {
        {"? 1 +", "-e:1:6: syntax error: expected a value, found end of the statement"},
        {"? 1\n? (2", "-e:2:5: syntax error: expected ')', found end of the statement"},
        {"? NOSUCH(1)", "-e:1:3: unknown function NOSUCH"},
        {"x := 1\n? 1 / (x - 1)", "-e:2:5: division by zero\n  called from MAIN line 2"},
        {"? 'a' + 1", "-e:1:7: type mismatch: character + numeric\n  called from MAIN line 1"},
        {"? undefinedvar", "-e:1:3: undefined variable UNDEFINEDVAR\n  called from MAIN line 1"},
        // A host error: the parameter cannot be lent in conventional memory.
        {"s := REPLICATE('x', 60000)\ns := s + s + s + s + s + s + s + s + s + s + s\n? PAL8TO6(s)",
         "-e:3:3: PAL8TO6: memory exhausted (660001 bytes wanted)\n  called from MAIN line 3"},
        // The 1000th '+' would make the tree deeper than the compiler goes.
        {long_sum, "-e:1:2002: syntax error: expression too long: more than 1000 operations deep"},
    };
    for (const Case& c : cases) {
        // The status is 1 for compile and run-time errors alike; 2 is kept for a wrong command
        // line.
        Result r = run_dosgfx({"run", "--headless", "-e", c.program});
        EXPECT_EQ(r.status, 1) << c.program;
        EXPECT_EQ(r.err, c.error + "\n") << c.program;
    }
}

TEST_F(Cli, StatementsBeforeAnErrorHaveRun)
{
    // The statements are all valid, so the program compiles and runs up to the division. What was
    // printed before it must still reach the output, and the third statement must not run.
    Result r = run_dosgfx({"run", "-e", "? 'first'\n? 1 / 0\n? 'never'"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(lines_of(r.out), std::vector<std::string>{"first"});
    EXPECT_EQ(r.err, "-e:2:5: division by zero\n  called from MAIN line 2\n");
}

TEST_F(Cli, ProgramFile)
{
    TempDir dir;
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
    TempDir dir;
    Result r = run_dosgfx({"run", "nothere.prg"}, dir.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("cannot read nothere.prg"), std::string::npos) << r.err;
}

TEST_F(Cli, ScriptedKeysReachInkey)
{
    // Six items but five keys: the wait only lets time pass. A quoted item is typed as its
    // characters, so "z" gives 122.
    Result r = run_dosgfx({"run", "--keys", "A,wait:0.5,Enter,\"z\",Esc,F1",
                           "-e", "? INKEY(0), INKEY(0), INKEY(0), INKEY(0), INKEY(0)"});
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<std::string> lines = lines_of(r.out);
    ASSERT_EQ(lines.size(), 1u) << r.out;
    // Host key codes: letters as their character, Enter 13, Esc 27, F1 28.
    std::vector<std::string> codes;
    std::string line = lines[0];
    // Splits the line at runs of blanks, since the numbers may be padded. After the last number
    // `b` is npos, and setting `i` to the line's length ends the loop.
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
    // INKEY(0) waits without limit. The script holds one key, so the second call can never be
    // answered. The run must end with an error at that call, not hang, and keep the 13 already
    // printed.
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

// Width, height and RGB bytes of a PNG file; false when it is not one.
bool read_png(const fs::path& path, int* width, int* height, std::vector<uint8_t>* rgb)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return false;
    image.format = PNG_FORMAT_RGB;
    rgb->resize(PNG_IMAGE_SIZE(image));
    bool ok = png_image_finish_read(&image, nullptr, rgb->data(), 0, nullptr) != 0;
    *width = static_cast<int>(image.width);
    *height = static_cast<int>(image.height);
    png_image_free(&image);
    return ok;
}

TEST_F(Cli, ScreenshotWritesThePicture)
{
    TempDir dir;
    Result r = run_dosgfx({"run", "-e", "SCREENSHOT('blank.png'); ? 'HELLO WORLD'; SCREENSHOT('text.png')"},
                          dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
    int w = 0, h = 0;
    std::vector<uint8_t> blank, text;
    ASSERT_TRUE(read_png(dir.path() / "blank.png", &w, &h, &blank));
    EXPECT_GE(w, 640);
    EXPECT_GE(h, 400);
    ASSERT_TRUE(read_png(dir.path() / "text.png", &w, &h, &text));
    ASSERT_EQ(blank.size(), text.size());
    // The text shows as lit pixels that were not there before.
    size_t lit_before = 0, lit_after = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        lit_before += blank[i] > 0x80;
        lit_after += text[i] > 0x80;
    }
    EXPECT_GT(lit_after, lit_before + 100);
}

TEST_F(Cli, StrToHexShowsBinaryResults)
{
    // A zero byte at the start and FFh at the end: the string must keep its full length, not stop
    // at the zero, for all three bytes to appear.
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
}

TEST_F(Cli, DriveFolderIsDriveC)
{
    TempDir dir;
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
    TempDir a, b;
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
    TempDir dir;
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const Case cases[] = {
        {{}, "no command given"},
        {{"frobnicate"}, "unknown command 'frobnicate'"},
        {{"run"}, "run needs a FILE.prg or -e STATEMENTS"},
        {{"run", "-e", "? 1", "a.prg"}, "either a FILE.prg or -e"},
        {{"run", "-e"}, "option -e needs a value"},
        {{"run", "--bogus", "-e", "?"}, "unknown option --bogus"},
        {{"run", "--drive", (dir.path() / "none").string(), "-e", "?"}, "is not a folder"},
        {{"run", "--adapter", "xga", "-e", "?"}, "neither svga nor vga"},
        {{"run", "--scale", "0", "-e", "?"}, "--scale"},
        {{"run", "--scale", "2x", "-e", "?"}, "--scale"},
        {{"run", "--keys", "Enter,Bogus", "-e", "?"}, "--keys"},
        {{"run", "--headless", "--window", "-e", "?"}, "exclude each other"},
        {{"run", "--headless=yes", "-e", "?"}, "takes no value"},
        {{"view", "-e", "?", "x.gif"}, "-e belongs to the run command"},
        {{"run", "--mode", "13h", "-e", "?"}, "--mode belongs to the view command"},
        {{"view", "x.gif", "--mode", "13q"}, "not a mode number"},
        {{"view"}, "view takes one picture file"},
        {{"demo", "extra"}, "demo takes no file"},
    };
    for (const Case& c : cases) {
        Result r = run_dosgfx(c.args);
        std::string shown;
        for (const auto& a : c.args)
            shown += a + " ";
        EXPECT_EQ(r.status, 2) << shown << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << shown << "-> " << r.err;
        EXPECT_NE(r.err.find("--help"), std::string::npos) << shown;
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
    Result r = run_dosgfx({"run", "--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.out.starts_with("usage: dosgfx"));
}

TEST_F(Cli, OptionsMayComeBeforeTheCommandAndWithEquals)
{
    // Two things in one run: options stand before the command, and the adapter's value is joined
    // with '='. The .F. proves that the value was used, as the default adapter answers .T.
    Result r = run_dosgfx({"--headless", "--adapter=vga", "run", "-e", "? ISVESA()"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(lines_of(r.out), std::vector<std::string>{".F."});
}

}  // namespace
