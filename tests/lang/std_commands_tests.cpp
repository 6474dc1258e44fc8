// A program for each group of the standard commands (tests/lang/commands):
// each NAME.prg runs on a real host, with drive C: a folder of its own, and
// its console output must be NAME.out (written from the language's
// documented behaviour of each command).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "lang_fixture.h"

namespace dosgfx {
namespace {

namespace fs = std::filesystem;

const fs::path commands_dir = fs::path(DOSGFX_SOURCE_DIR) / "tests" / "lang" / "commands";

std::string read_file(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A fresh folder for drive C:, removed afterwards.
struct TempDrive {
    fs::path path;
    explicit TempDrive(const std::string& name)
    {
        path = fs::temp_directory_path() / ("dosgfx-commands-" + name + "-" + std::to_string(::getpid()));
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~TempDrive() { fs::remove_all(path); }
};

std::vector<std::string> command_programs()
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(commands_dir))
        if (entry.path().extension() == ".prg")
            names.push_back(entry.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

class StandardCommands : public testing::TestWithParam<std::string> {};

TEST_P(StandardCommands, PrintWhatTheDocumentationSays)
{
    const std::string& name = GetParam();
    TempDrive drive(name);
    testing_lang::RunResult r =
        testing_lang::run_on_host({{name + ".prg", read_file(commands_dir / (name + ".prg"))}}, {}, drive.path);
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(r.out, read_file(commands_dir / (name + ".out")));
}

INSTANTIATE_TEST_SUITE_P(Programs, StandardCommands, testing::ValuesIn(command_programs()),
                         [](const auto& case_info) { return case_info.param; });

// SAVE TO writes the memory file's own layout: a 32-byte header a variable
// (name, type with bit 7, length, decimals), the value, Ctrl-Z at the end.
TEST(MemoryFile, HasTheLayoutOfTheFormat)
{
    TempDrive drive("layout");
    testing_lang::RunResult r = testing_lang::run_on_host(
        {{"t.prg", "PRIVATE cA := \"hi\", nB := 2.5, lC := .T.\nSAVE TO vars\n"}}, {}, drive.path);
    ASSERT_EQ(r.error, "");
    std::string bytes = read_file(drive.path / "vars.mem");
    std::string expected;
    auto header = [&](const char* name, char type, int length, int decimals) {
        std::string h(32, '\0');
        h.replace(0, std::string(name).size(), name);
        h[11] = static_cast<char>(type | 0x80);
        h[16] = static_cast<char>(length);
        h[17] = static_cast<char>(decimals);
        expected += h;
    };
    header("CA", 'C', 3, 0);
    expected += std::string("hi\0", 3);
    header("NB", 'N', 12, 1);
    double d = 2.5;
    expected.append(reinterpret_cast<const char*>(&d), 8);
    header("LC", 'L', 1, 0);
    expected += '\x01';
    expected += '\x1A';
    EXPECT_EQ(bytes, expected);
}

// RESTORE FROM a file that is not there is the open error BASE/2005, which
// ends the program by default; an error block that lets it go (.F.) leaves
// the variables as they were. A damaged file gives the variables before
// the damage.
TEST(MemoryFile, MissingOrDamagedFilesLoseNothing)
{
    TempDrive drive("damaged");
    std::string good(32, '\0');
    good.replace(0, 1, "A");
    good[11] = static_cast<char>('L' | 0x80);
    good[16] = 1;
    good += '\x01';
    std::string cut(20, 'x');  // a header cut short
    std::ofstream(drive.path / "cut.mem", std::ios::binary) << good << cut;
    testing_lang::RunResult r = testing_lang::run_on_host(
        {{"t.prg", "PRIVATE keep := 1\nERRORBLOCK({|e| .F.})\nRESTORE FROM nothere\n? keep\nRESTORE FROM cut\n"
                   "? a, TYPE(\"keep\")\n"}},
        {}, drive.path);
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(r.out, "         1\n.T. U\n");
    r = testing_lang::run_on_host({{"t.prg", "? 1\nRESTORE FROM nothere\n? 2\n"}}, {}, drive.path);
    EXPECT_EQ(r.out, "         1\n");
    EXPECT_EQ(r.error, "t.prg:2:1: __MRESTORE: Open error: nothere.mem\n  called from T line 2\n"
                       "Error BASE/2005  Open error: nothere.mem (DOS Error 2)");
}

}  // namespace
}  // namespace dosgfx
