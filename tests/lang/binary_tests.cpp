// The language through the built dosgfx program: a real program of the kind
// users write, driven by scripted keys; several files and the command
// line's arguments; and the bounds a program cannot pass (its values'
// memory, its size).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/temp_folder.h"

namespace dosgfx {
namespace {

using test_support::lines_of;

namespace fs = std::filesystem;
using Result = test_support::RunResult;

class TempDir : public test_support::TempFolder {
public:
    TempDir() : TempFolder("lang") {}
};

Result run_dosgfx(const std::vector<std::string>& args, const fs::path& dir = fs::current_path())
{
    return test_support::run_dosgfx(args, {.dir = dir});
}


const fs::path lang_dir = fs::path(DOSGFX_SOURCE_DIR) / "tests" / "lang";

class Binary : public testing::Test {
protected:
    void SetUp() override
    {
#ifndef DOSGFX_BINARY
        GTEST_SKIP() << "the dosgfx program is not built";
#endif
    }
};

TEST_F(Binary, MenuDrivenByKeys)
{
    // Factorials, then down to the sort, then down to the recovery, then up
    // three times (wrapping round to Quit) and Enter.
    Result r = run_dosgfx({"run", "--headless", "--keys", "Enter,Down,Enter,Down,Enter,Up,Up,Up,Enter",
                           (lang_dir / "menu" / "menu.prg").string()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(lines_of(r.out), (std::vector<std::string>{
                                   "factorials: 1 2 6 24 120 720 5040 40320 362880 3628800",
                                   "by age: Adams(35) Jones(35) Smith(42) Brown(51)",
                                   "recovered: division by zero refused",
                                   "inside: Shadowed",
                                   "title at the end: Main menu",
                               }))
        << r.out << r.err;
    // Esc leaves at once.
    r = run_dosgfx({"run", "--headless", "--keys", "Esc", (lang_dir / "menu" / "menu.prg").string()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(lines_of(r.out), (std::vector<std::string>{"title at the end: Main menu"}));
}

TEST_F(Binary, FilesArgumentsAndHeaders)
{
    TempDir dir;
    dir.write("defs.ch", "#define GREETING 'hello from a header'\n");
    dir.write("main.prg", "#include \"defs.ch\"\nPROCEDURE Main(a, b)\n   ? GREETING, a, b\n   ? Helper()\nRETURN\n");
    dir.write("more.prg", "FUNCTION Helper()\nRETURN 'from the second file'\n");
    Result r = run_dosgfx({"run", "main.prg", "more.prg", "--", "one", "--two"}, dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(lines_of(r.out), (std::vector<std::string>{"hello from a header one --two", "from the second file"}));
}

struct BoundCase {
    std::vector<std::string> args;
    std::string error;  // the start of what is printed
};

TEST_F(Binary, BoundsAProgramCannotPass)
{
    TempDir dir;
    // Doubling a string until the budget of its values is spent.
    dir.write("hex.prg", "s := 'ab'\nDO WHILE .T.\n   s := STRTOHEX(s)\nENDDO\n");
    // Many copies of a large string held in arrays: the arrays count too.
    dir.write("arrays.prg", "s := SPACE(1000000)\na := {}\nDO WHILE .T.\n   AADD(a, ARRAY(100000))\nENDDO\n");
    const BoundCase cases[] = {
        {{"run", "hex.prg"}, "hex.prg:3:9: STRTOHEX: memory exhausted"},
        {{"run", "--memory", "8", "arrays.prg"}, "arrays.prg:4:12: ARRAY: memory exhausted"},
        {{"run", "/dev/zero"}, "dosgfx run: cannot read /dev/zero: too large for a program"},
        {{"run", "--memory", "0", "hex.prg"}, "dosgfx: --memory: '0' is not a number of megabytes"},
    };
    for (const BoundCase& c : cases) {
        Result r = run_dosgfx(c.args, dir.path());
        EXPECT_NE(r.status, 0) << c.args.back();
        EXPECT_TRUE(r.err.starts_with(c.error)) << r.err;
    }
}

}  // namespace
}  // namespace dosgfx
