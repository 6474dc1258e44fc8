// A table that does not open goes through the error system: the Error
// object's facts (EG_OPEN, DBFNTX/1001, the file, the DOS error, canDefault
// and canRetry), a block's .T. trying it again with tries counted, a .F.
// going on without it, and the default block: NETERR() for a table another
// holds; for a missing one the question Quit, Retry or Default while a key
// can answer it, else the end of the program with Clipper's line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/temp_folder.h"

namespace {

using test_support::RunResult;
using test_support::TempFolder;

RunResult run_prg(const TempFolder& dir, const std::string& source, const std::string& keys = "")
{
    dir.write("t.prg", source);
    test_support::RunOptions options;
    options.dir = dir.path();
    std::vector<std::string> args = {"run", "--headless", "--drive", dir.path().string()};
    if (!keys.empty()) {
        args.push_back("--keys");
        args.push_back(keys);
    }
    args.push_back((dir / "t.prg").string());
    return test_support::run_dosgfx(args, options);
}

TEST(DbOpenErrors, TheBlockRetriesOrLetsGo)
{
    TempFolder dir("db");
    RunResult r = run_prg(dir, R"prg(
LOCAL n := 0, e
DBCREATE("T", {{"A","N",3,0}})
ERRORBLOCK({|x| e := x, n++, n < 3})
USE nosuch
? n, e:tries, e:genCode, e:subCode, e:subSystem, e:description, e:filename, e:osCode
? e:canDefault, e:canRetry, e:canSubstitute, USED()
// Held by another use: DOS error 32; the block lets it go.
USE t EXCLUSIVE
SELECT 2
ERRORBLOCK({|x| e := x, .F.})
USE t SHARED
? e:osCode, NETERR(), USED()
)prg");
    EXPECT_EQ(r.status, 0) << r.output();
    EXPECT_EQ(r.out, "         3          3         21       1001 DBFNTX Open error nosuch.DBF          2\n"
                     ".T. .T. .F. .F.\n"
                     "        32 .F. .F.\n");
}

TEST(DbOpenErrors, TheDefaultBlockSetsNeterrOrEnds)
{
    TempFolder dir("db");
    RunResult r = run_prg(dir, R"prg(
DBCREATE("T", {{"A","N",3,0}})
USE t EXCLUSIVE
SELECT 2
USE t SHARED
? "held", NETERR(), USED()
USE nosuch
? "not here"
)prg");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "held .T. .F.\n");
    EXPECT_NE(r.err.find("Error DBFNTX/1001  Open error: nosuch.DBF (DOS Error 2)"), std::string::npos) << r.err;
}

// With keys to answer: R tries again, D goes on without it (for USE and
// RESTORE FROM alike), Esc asks again, Q ends the program.
TEST(DbOpenErrors, TheDefaultBlockAsksWhenAKeyCanAnswer)
{
    TempFolder dir("db");
    RunResult r = run_prg(dir, R"prg(
USE nosuch
? "went on", USED()
RESTORE FROM nothing
? "and on"
USE nosuch
? "never"
)prg",
                          "R,D,Esc,Right,Right,Enter,Q");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "went on .F.\nand on\n");
    EXPECT_NE(r.err.find("t.prg:6:1: DBUSEAREA: DBFNTX/1001 Open error: nosuch.DBF"), std::string::npos) << r.err;
}

}  // namespace
