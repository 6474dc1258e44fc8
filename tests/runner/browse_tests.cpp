// TBrowse, TBColumn, TBROWSEDB and DBEDIT with scripted keys: the rows the
// window shows as the browse moves and scrolls, headings, footings and
// separators, colours, frozen columns and panning, how much each
// stabilize() reads, browses of a table and DBEDIT's user function.
//
// The programs of browse/ print the screen's cells after each step; their
// expected .out files were written from the documented behaviour and
// checked against the other compatible compiler running the same programs.
// Three are ours alone, as that compiler's plain console keeps neither the
// cursor nor @ ... SAY in its screen and reads keys from its standard
// input: columns.out's cursor places, redraw.out's marks, dbedit_modes.out.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/temp_folder.h"

namespace {

using test_support::lines_of;
using test_support::run_statements;

std::string file_text(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(Browse, ScreensAsDocumented)
{
    const std::string folder = std::string(DOSGFX_SOURCE_DIR) + "/tests/runner/browse/";
    const std::string dump = file_text(folder + "screen_dump.prg");
    for (const char* name : {"columns", "separators", "panning", "stabilize", "redraw", "methods", "table", "dbedit_keys", "dbedit_modes", "dbedit_filter"}) {
        test_support::TempFolder dir("browse");
        dir.write("t.prg", file_text(folder + name + ".prg") + dump);
        test_support::RunOptions options;
        options.dir = dir.path();
        const auto r = test_support::run_dosgfx({"run", "--headless", "--drive", dir.path().string(), (dir / "t.prg").string()}, options);
        ASSERT_EQ(r.status, 0) << name << "\n" << r.output();
        EXPECT_EQ(r.out, file_text(folder + name + ".out")) << name;
    }
}

// A browse of six fruits in a window of three rows under a heading; after
// the keys it prints the current element, rowPos, hitTop, hitBottom and
// the window's rows as text (the 8-wide column centred in the 11 columns
// of the window: from column 3).
const std::string browse_program =
    "LOCAL a := {'Apple', 'Banana', 'Cherry', 'Date', 'Elder', 'Fig'}, n := 1, o, k, r, s, i, t, w\n"
    "o := TBROWSENEW(2, 2, 6, 12)\n"
    "o:headSep := '-'\n"
    "o:skipBlock := {|x| Skipper(@n, x, LEN(a))}\n"
    "o:goTopBlock := {|| n := 1}\n"
    "o:goBottomBlock := {|| n := LEN(a)}\n"
    "o:addColumn(TBCOLUMNNEW('Fruit', {|| PADR(a[n], 8)}))\n"
    "DO WHILE .T.\n"
    "   o:forceStable()\n"
    "   k := INKEY(0)\n"
    "   DO CASE\n"
    "   CASE k == 27 ; EXIT\n"
    "   CASE k == 24 ; o:down()\n"
    "   CASE k == 5 ; o:up()\n"
    "   CASE k == 3 ; o:pageDown()\n"
    "   CASE k == 1 ; o:goTop()\n"
    "   CASE k == 6 ; o:goBottom()\n"
    "   ENDCASE\n"
    "ENDDO\n"
    "w := {}\n"
    "FOR r := 2 TO 6\n"
    "   s := SAVESCREEN(r, 3, r, 10) ; t := ''\n"
    "   FOR i := 1 TO LEN(s) STEP 2 ; t += SUBSTR(s, i, 1) ; NEXT\n"
    "   AADD(w, '[' + t + '] ' + STR(ASC(SUBSTR(s, 2, 1)), 10))\n"
    "NEXT\n"
    "? a[n], o:rowPos, o:hitTop, o:hitBottom\n"
    "AEVAL(w, {|x| QOUT(x)})\n"
    "FUNCTION Skipper(n, x, nLen)\n"
    "   LOCAL nOld := n\n"
    "   n := MAX(1, MIN(nLen, n + x))\n"
    "   RETURN n - nOld\n";

TEST(Browse, MovesAndScrollsOverTheRows)
{
    struct Case {
        const char* keys;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"Esc", {"Apple          1 .F. .F.", "[Fruit   ]          7", "[--------]          7", "[Apple   ]        112",
                 "[Banana  ]          7", "[Cherry  ]          7"}},
        {"Up,Esc", {"Apple          1 .T. .F.", "[Fruit   ]          7", "[--------]          7", "[Apple   ]        112",
                    "[Banana  ]          7", "[Cherry  ]          7"}},
        // Down past the window's last row scrolls it.
        {"Down,Down,Down,Esc", {"Date          3 .F. .F.", "[Fruit   ]          7", "[--------]          7",
                                "[Banana  ]          7", "[Cherry  ]          7", "[Date    ]        112"}},
        {"End,Down,Esc", {"Fig          3 .F. .T.", "[Fruit   ]          7", "[--------]          7",
                          "[Date    ]          7", "[Elder   ]          7", "[Fig     ]        112"}},
        {"PgDn,Home,Esc", {"Apple          1 .F. .F.", "[Fruit   ]          7", "[--------]          7",
                           "[Apple   ]        112", "[Banana  ]          7", "[Cherry  ]          7"}},
    };
    for (const Case& c : cases) {
        const auto r = run_statements(browse_program, {"--keys", c.keys});
        ASSERT_EQ(r.status, 0) << c.keys << "\n" << r.output();
        EXPECT_EQ(lines_of(r.out), c.lines) << c.keys;
    }
}

}  // namespace

namespace {

// Odd windows, columns and values: a window with no room for a row is the
// limit error; a window far off the screen, a value that is no column, a
// colour number past colorSpec and a row past the window are held to what
// exists; DBEDIT with no table in use gives NIL and draws nothing.
TEST(Browse, OddWindowsAndValuesStayInBounds)
{
    const std::string program =
        "LOCAL o, n := 1, e, c\n"
        "o := TBROWSENEW(5, 5, 2, 20)\n"
        "o:addColumn(TBCOLUMNNEW('H', {|| 'x'}))\n"
        "ERRORBLOCK({|x| BREAK(x)})\n"
        "BEGIN SEQUENCE\n"
        "   o:forceStable()\n"
        "RECOVER USING e\n"
        "   ? 'limit:', e:genCode, e:description\n"
        "END SEQUENCE\n"
        "o := TBROWSENEW(-3, -10, 40, 200000)\n"
        "o:skipBlock := {|x| Skipper(@n, x, 100)}\n"
        "o:goTopBlock := {|| n := 1}\n"
        "o:goBottomBlock := {|| n := 100}\n"
        "o:addColumn(TBCOLUMNNEW('Num', {|| n}))\n"
        "o:addColumn('not a column')\n"
        "c := TBCOLUMNNEW('Col', {|| 'v' + LTRIM(STR(n))})\n"
        "c:defColor := {99, -1, 'x'}\n"
        "o:addColumn(c)\n"
        "o:colorSpec := 'garbage,,W+/R'\n"
        "o:rowPos := 500\n"
        "o:forceStable()\n"
        "? o:rowPos, o:rowCount, o:colCount, o:nRight\n"
        "o:pageDown() ; o:forceStable() ; o:down() ; o:forceStable() ; o:goBottom() ; o:forceStable()\n"
        "? n, o:rowPos, o:hitBottom\n"
        "o:colPos := 99 ; o:forceStable()\n"
        "? o:colPos, o:leftVisible, o:rightVisible\n"
        "o := TBROWSENEW(0, 10, 3, 2)\n"
        "o:addColumn(TBCOLUMNNEW('A', {|| 'a'}))\n"
        "o:forceStable()\n"
        "? o:rowCount, o:leftVisible\n"
        "? DBEDIT()\n"
        "FUNCTION Skipper(n, x, nLen)\n"
        "   LOCAL nOld := n\n"
        "   n := MAX(1, MIN(nLen, n + x))\n"
        "   RETURN n - nOld\n";
    const auto r = run_statements(program);
    ASSERT_EQ(r.status, 0) << r.output();
    EXPECT_EQ(lines_of(r.out), (std::vector<std::string>{"limit:         31 Limit error",
                                                         "43         43          3      32767",
                                                         "100         43 .F.", "99          1          3",
                                                         "3          1", "NIL"}));
}

}  // namespace

namespace {

// DBEDIT's keys as a user presses them (a key script with pauses, so that
// the user function's idle call comes between them): each key's code and
// where it leaves the record and the column. Five 8-wide columns in a
// 31-wide window show three at a time.
TEST(Browse, DbEditKeysFromTheKeyboard)
{
    test_support::TempFolder dir("dbedit");
    dir.write("k.prg",
              "LOCAL i\n"
              "DBCREATE('wide', {{'A','C',8,0}, {'B','C',8,0}, {'C','C',8,0}, {'D','C',8,0}, {'E','C',8,0}})\n"
              "USE wide\n"
              "FOR i := 1 TO 30\n"
              "   APPEND BLANK\n"
              "   REPLACE A WITH 'a' + LTRIM(STR(i))\n"
              "NEXT\n"
              "GO TOP\n"
              "DBEDIT(0, 0, 6, 30, , {|m, c| Log(m, c)})\n"
              "FUNCTION Log(m, c)\n"
              "   OUTSTD(STR(m, 2) + STR(c, 2) + STR(RECNO(), 3) + STR(LASTKEY(), 4) + CHR(10))\n"
              "   RETURN IIF(m == 4, 0, 1)\n");
    std::string keys = "wait:1";
    for (const char* key : {"Ctrl+PgDn", "Ctrl+PgUp", "PgDn", "PgUp", "Ctrl+Right", "Ctrl+Left", "Ctrl+End", "Ctrl+Home",
                            "End", "Home", "x"})
        keys += std::string(",") + key + ",wait:1";
    test_support::RunOptions options;
    options.dir = dir.path();
    const auto r = test_support::run_dosgfx(
        {"run", "--headless", "--drive", dir.path().string(), "--keys", keys, (dir / "k.prg").string()}, options);
    ASSERT_EQ(r.status, 0) << r.output();
    // mode, column, record, key: idle calls after each key, DE_EXCEPT (4) for x.
    EXPECT_EQ(lines_of(r.out), (std::vector<std::string>{
                                   "0 1  1   0",   // the start
                                   "0 1 30  30",   // Ctrl+PgDn: the last record
                                   "0 1  1  31",   // Ctrl+PgUp: the first
                                   "0 1  6   3",   // PgDn: a window (five rows) down
                                   "0 1  1  18",   // PgUp
                                   "0 2  1   2",   // Ctrl+Right: columns 2-4 shown, column 1 gone
                                   "0 2  1  26",   // Ctrl+Left: columns 1-3, the cursor stays
                                   "0 5  1  23",   // Ctrl+End: the last column
                                   "0 1  1  29",   // Ctrl+Home: the first
                                   "0 3  1   6",   // End: the rightmost shown
                                   "0 1  1   1",   // Home: the leftmost shown
                                   "4 1  1 120",   // x: to the user function, which ends
                               }));
}

}  // namespace

namespace {

// DBEDIT is a wait state: a key with a SETKEY block runs the block, whether
// it came while DBEDIT waited or was typed ahead while it drew, and never
// reaches the browse.
TEST(Browse, DbEditRunsSetKeyBlocks)
{
    test_support::TempFolder dir("dbedit");
    dir.write("s.prg",
              "DBCREATE('one', {{'A', 'C', 4, 0}})\n"
              "USE one\n"
              "APPEND BLANK\n"
              "SETKEY(-1, {|| OUTSTD('F2' + CHR(10))})\n"
              "DBEDIT()\n"
              "OUTSTD('back ' + LTRIM(STR(LASTKEY())) + CHR(10))\n");
    test_support::RunOptions options;
    options.dir = dir.path();
    const auto r = test_support::run_dosgfx({"run", "--headless", "--drive", dir.path().string(), "--keys",
                                             "F2,wait:1,F2,wait:1,Esc", (dir / "s.prg").string()},
                                            options);
    ASSERT_EQ(r.status, 0) << r.output();
    EXPECT_EQ(lines_of(r.out), (std::vector<std::string>{"F2", "F2", "back 27"}));
}

}  // namespace
