// The library's own procedures as a program calls them: the message
// catalogue in both languages, the colour conversions, the scroller.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/temp_folder.h"

namespace {

using test_support::run_statements;
using test_support::RunResult;

// What `? EXPR` prints for each expression, one a line, without the empty
// first line.
std::string printed(const std::string& statements, const std::vector<std::string>& options = {})
{
    RunResult r = run_statements(statements, options);
    EXPECT_EQ(r.status, 0) << statements << "\n" << r.output();
    std::string out = r.out;
    if (out.starts_with("\n"))
        out.erase(0, 1);
    return out;
}

TEST(MessageCatalogue, EnglishUntilAnotherLanguageIsChosen)
{
    EXPECT_EQ(printed("? MESSAGE(1)\n? MESSAGE(4)\n? MESSAGE(0) == \"\"\n? MESSAGE(99) == \"\"\n? MESSAGE(\"1\") == \"\""),
              "Press any key to continue\nYes\n.T.\n.T.\n.T.\n");
    EXPECT_EQ(printed("SETSPANISH()\n? MESSAGE(1)\n? MESSAGE(4)\n? MSGLANG()\nSETENGLISH()\n? MESSAGE(4)"),
              "Pulse una tecla para continuar\nSi\n         2\nYes\n");
}

TEST(ColourConversions, TextToAttributeAndBack)
{
    const struct {
        const char* text;
        int attribute;
    } to_number[] = {
        {"W/N", 0x07},   {"W+/B", 0x1F},  {"N/W", 0x70},     {"GR+/RB", 0x5E}, {"BG/R", 0x43},
        {"w+/b", 0x1F},  {"+W/B", 0x1F},  {"W/B*", 0x97},    {"R", 0x04},      {"/B", 0x17},
        {"", 0x07},      {"G/N, W/B", 0x02}, {"XYZ/B", 0x17}, {"U/N", 0x01},   {"I/N", 0x00},
    };
    for (const auto& c : to_number) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(printed(std::string("? COLORTONUM(\"") + c.text + "\")"),
                  std::string(10 - std::to_string(c.attribute).size(), ' ') + std::to_string(c.attribute) + "\n");
    }
    const struct {
        int attribute;
        const char* text;
    } to_text[] = {{0x07, "W/N"}, {0x1F, "W+/B"}, {0x70, "N/W"}, {0x9E, "GR+/B*"}, {0x100 + 0x4A, "G+/R"}, {-1, "W+/W*"}};
    for (const auto& c : to_text) {
        SCOPED_TRACE(c.attribute);
        EXPECT_EQ(printed("? NUMTOCOLOR(" + std::to_string(c.attribute) + ")"), std::string(c.text) + "\n");
    }
    // Every attribute comes back from its own text.
    EXPECT_EQ(printed("n := 0\nFOR i := 0 TO 255\n  IF COLORTONUM(NUMTOCOLOR(i)) != i\n    n++\n  ENDIF\nNEXT\n? n"),
              "         0\n");
}

TEST(MessageScroller, MovesLeftAStepAtATimeUntilAKey)
{
    // Ten steps with no key: the text has come in ten columns from the
    // right edge; the row is blanked afterwards and the result is 0.
    EXPECT_EQ(printed("? SCROLLMSG(3, \"hello\", \"W+/B\", 10)\n? SAVESCREEN(3, 0, 3, 79) == REPLICATE(\" \" + CHR(7), 80)"),
              "         0\n.T.\n");
    // A key ends it and is its result (Enter, 13).
    EXPECT_EQ(printed("? SCROLLMSG(3, \"hello\")", {"--keys", "wait:1,Enter"}), "        13\n");
    // A row off the screen or a missing text does nothing.
    EXPECT_EQ(printed("? SCROLLMSG(25, \"x\")\n? SCROLLMSG(2)"), "         0\n         0\n");
}

}  // namespace

namespace {

TEST(DosShell, PutsTheScreenAsideRunsTheInterpreterAndBringsItBack)
{
    // A program of the drive run from the interpreter keeps what the screen
    // showed then (its top rows' characters) for the test to read.
    test_support::TempFolder drive("dosshell");
    drive.write("peek.prg",
                "LOCAL s := SAVESCREEN(0, 0, 2, 79), t := '', i\n"
                "FOR i := 1 TO LEN(s) STEP 2\n  t += SUBSTR(s, i, 1)\nNEXT\n"
                "MEMOWRIT('screen.txt', t)\n");
    test_support::RunOptions options;
    options.dir = drive.path();
    const RunResult r = run_statements(
        "SETCOLOR('GR+/B'); CLS; @ 5, 5 SAY 'mine'; SETPOS(7, 3); s := SAVESCREEN(0, 0, 24, 79); DOSSHELL(); "
        "? SAVESCREEN(0, 0, 24, 79) == s, ROW(), COL(), SETCOLOR()",
        {"--keys", "\"peek\",Enter,\"exit\",Enter"}, options);
    ASSERT_EQ(r.status, 0) << r.output();
    std::ifstream in(drive.path() / "screen.txt", std::ios::binary);
    const std::string seen((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(seen.size(), 241u) << seen;  // with MEMOWRIT's end-of-file mark
    EXPECT_EQ(seen.substr(0, 24), "Type EXIT to return     ");
    EXPECT_EQ(seen.substr(80, 10), "C:\\>peek  ");
    EXPECT_NE(r.out.find(".T.          7          3 GR+/B"), std::string::npos) << r.out;
}

}  // namespace
