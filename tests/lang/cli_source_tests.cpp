// The command line's view of a program's source: `run --preprocess`, `check`
// with every error of every file, and how a file's bytes are read
// (--encoding, and the guess between UTF-8 and code page 437).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "lang/source_text.h"
#include "support/run_program.h"
#include "support/temp_folder.h"

namespace dosgfx {
namespace {

using test_support::lines_of;
using Result = test_support::RunResult;

class SourceCli : public testing::Test {
protected:
    void SetUp() override
    {
#ifndef DOSGFX_BINARY
        GTEST_SKIP() << "the dosgfx program is not built";
#endif
    }
    Result run(const std::vector<std::string>& args) { return test_support::run_dosgfx(args, {.dir = dir_.path()}); }
    test_support::TempFolder dir_{"source-cli"};
};

TEST_F(SourceCli, PreprocessPrintsWhatTheCommandsBecame)
{
    dir_.write("own.ch", "#command SHOW <x> [TWICE] => Shown( <x> )\n");
    dir_.write("p.prg", "#include \"own.ch\"\n#stdout compiling p\n#define N 3\nSHOW N TWICE\n@ 1, 2 SAY \"x\"\n");
    Result r = run({"run", "--preprocess", "p.prg"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(lines_of(r.out),
              (std::vector<std::string>{"compiling p", "Shown( 3 )", "DevPos( 1, 2 )", "DevOut( \"x\" )"}));
}

TEST_F(SourceCli, CheckListsEveryErrorOfEveryFile)
{
    dir_.write("a.prg", "PROCEDURE Main\n   x := (1 +\n   ? 'fine'\n   y := )\n   Helper()\nRETURN\n");
    // b.prg's line 8 is a fault of the text itself (a string without its end):
    // the lines after it are checked all the same.
    dir_.write("b.prg", "FUNCTION Helper\n   IF .T.\n      z := * 2\n   ENDIF\nRETURN 1\n\nFUNCTION Other\n   w := \"open\n"
                        "   v := 1 +* 2\nRETURN\n");
    dir_.write("good.prg", "PROCEDURE Main\n   ? Helper2()\nRETURN\n\nFUNCTION Helper2\nRETURN 2\n");
    Result r = run({"check", "a.prg", "b.prg"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    std::vector<std::string> lines = lines_of(r.err);
    ASSERT_EQ(lines.size(), 5u) << r.err;
    EXPECT_TRUE(lines[0].starts_with("a.prg:2:")) << lines[0];
    EXPECT_TRUE(lines[1].starts_with("a.prg:4:")) << lines[1];
    EXPECT_TRUE(lines[2].starts_with("b.prg:3:")) << lines[2];
    EXPECT_TRUE(lines[3].starts_with("b.prg:8:9: syntax error: unterminated string")) << lines[3];
    EXPECT_TRUE(lines[4].starts_with("b.prg:9:")) << lines[4];
    // A sound program: nothing said, and nothing run.
    r = run({"check", "good.prg"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out + r.err, "");
    // A call of what nothing defines is left to the modules linked later;
    // with --link it is the program's error, after the files'.
    dir_.write("lonely.prg", "PROCEDURE Main\n   Nowhere()\nRETURN\n");
    r = run({"check", "lonely.prg"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out + r.err, "");
    r = run({"check", "--link", "lonely.prg"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("lonely.prg:2:"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("NOWHERE"), std::string::npos) << r.err;
    // Running it still needs the routine.
    r = run({"run", "--headless", "lonely.prg"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("NOWHERE"), std::string::npos) << r.err;
}

// #include looks next to the including file, then in each -I folder in
// order; a header's name is matched without regard to case, as DOS does.
TEST_F(SourceCli, IncludeFoldersAndNamesInAnyCase)
{
    std::filesystem::create_directories(dir_.path() / "inc");
    std::filesystem::create_directories(dir_.path() / "more");
    std::filesystem::create_directories(dir_.path() / "src");
    dir_.write("inc/app.ch", "#define WHERE \"inc\"\n");
    dir_.write("more/app.ch", "#define WHERE \"more\"\n");
    dir_.write("more/Other.CH", "#define OTHER 7\n");
    dir_.write("src/p.prg", "#include \"APP.CH\"\n#include \"other.ch\"\n? WHERE, OTHER\n");
    Result r = run({"run", "--headless", "-I", "inc", "--include", "more", "src/p.prg"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "inc          7\n");
    r = run({"check", "-I", "more", "src/p.prg"});
    EXPECT_EQ(r.status, 0) << r.err;
    // Without the folders the header is not found, and the message says so.
    r = run({"check", "src/p.prg"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("cannot open the header APP.CH"), std::string::npos) << r.err;
    // A header next to the file comes before the -I folders.
    dir_.write("src/app.ch", "#define WHERE \"src\"\n");
    r = run({"run", "--headless", "-I", "inc", "-I", "more", "src/p.prg"});
    EXPECT_EQ(r.out, "src          7\n") << r.err;
    r = run({"view", "-I", "inc", "x.gif"});
    EXPECT_EQ(r.status, 2);
}

struct EncodingCase {
    const char* name;
    std::string source;        // the file's bytes: ? "TEXT"
    std::vector<std::string> args;  // before the file name
    std::string out_or_error;  // the output's bytes, or the start of the error
    bool fails;
};

TEST_F(SourceCli, EncodingsOfTheSource)
{
    const EncodingCase cases[] = {
        // UTF-8: e-acute and a double horizontal line become their CP437 bytes.
        {"utf8_guessed", "? \"caf\xC3\xA9 \xE2\x95\x90\"\n", {}, "caf\x82 \xCD\n", false},
        // The same bytes taken as they are.
        {"cp437_forced", "? LEN(\"\xC3\xA9\")\n", {"--encoding", "cp437"}, "         2\n", false},
        // Bytes that are not UTF-8 (a CP437 box corner and line) stay as they are.
        {"cp437_guessed", "? \"\xC9\xCD\xBB\"\n", {}, "\xC9\xCD\xBB\n", false},
        {"no_cp437_form", "?\n? \"\xE2\x82\xAC\"\n", {},
         "e.prg:2:4: syntax error: the character U+20AC has no form in code page 437", true},
        {"utf8_forced_on_cp437", "? \"\xC9\xCD\"\n", {"--encoding", "utf-8"},
         "e.prg:1:4: syntax error: the byte C9h is not UTF-8", true},
    };
    for (const EncodingCase& c : cases) {
        dir_.write("e.prg", c.source);
        std::vector<std::string> args = {"run", "--headless"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.push_back("e.prg");
        Result r = run(args);
        if (c.fails) {
            EXPECT_EQ(r.status, 1) << c.name;
            EXPECT_TRUE(r.err.starts_with(c.out_or_error)) << c.name << ": " << r.err;
        } else {
            EXPECT_EQ(r.status, 0) << c.name << ": " << r.err;
            EXPECT_EQ(r.out, c.out_or_error) << c.name;
        }
    }
    Result r = run({"run", "--encoding", "latin1", "e.prg"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("--encoding: 'latin1' is not cp437 or utf-8"), std::string::npos) << r.err;
}

// Every character code page 437 shows maps back to its byte.
TEST(SourceText, EveryCp437CharacterRoundTrips)
{
    const uint32_t samples[][2] = {{0x00C7, 0x80}, {0x2591, 0xB0}, {0x2550, 0xCD}, {0x03B1, 0xE0},
                                   {0x00A0, 0xFF}, {0x263A, 0x01}, {0x2302, 0x7F}, {0x00DF, 0xE1}};
    for (const auto& s : samples)
        EXPECT_EQ(lang::cp437_byte(s[0]), std::optional<uint8_t>(static_cast<uint8_t>(s[1]))) << s[0];
    EXPECT_EQ(lang::cp437_byte(0x20AC), std::nullopt);
    EXPECT_TRUE(lang::looks_like_utf8("\xC3\xA9"));
    EXPECT_FALSE(lang::looks_like_utf8("plain"));
    EXPECT_FALSE(lang::looks_like_utf8("\xC9\xCD"));
    EXPECT_FALSE(lang::looks_like_utf8("\xED\xA0\x80"));  // a surrogate
    EXPECT_FALSE(lang::looks_like_utf8("\xC0\xAF"));      // an overlong form
}

}  // namespace
}  // namespace dosgfx
