// A program for each group of the standard commands (tests/lang/commands):
// each NAME.prg runs on a real host, with drive C: a folder of its own, and
// its console output must be NAME.out (written from the language's
// documented behaviour of each command).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <ctime>
#include <utime.h>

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

// DIR lists the tables with their headers' record counts and dates of
// update, and their sizes (a file that is no table shows 0 and no date);
// DIR with a skeleton lists the files it matches in DOS's columns.
TEST(DirCommand, ListsTablesOrTheFilesOfASkeleton)
{
    TempDrive drive("dir");
    auto write = [&](const char* name, const std::string& bytes, int year, int month, int day) {
        std::ofstream(drive.path / name, std::ios::binary) << bytes;
        std::tm when{};
        when.tm_year = year - 1900;
        when.tm_mon = month - 1;
        when.tm_mday = day;
        when.tm_hour = 12;
        when.tm_isdst = -1;
        utimbuf times{std::mktime(&when), std::mktime(&when)};
        ASSERT_EQ(::utime((drive.path / name).c_str(), &times), 0);
    };
    // A table's first bytes: version 3, updated 93-01-02, 300 records
    // (0x012C), then the rest of a header.
    write("CUST.DBF", std::string("\x03\x5D\x01\x02\x2C\x01\x00\x00", 8) + std::string(56, ' '), 1995, 6, 7);
    write("JUNK.DBF", "not a table", 1995, 6, 7);
    write("README.TXT", "hello", 1994, 3, 4);
    write("NOTES.TXT", std::string(1234, 'x'), 1994, 3, 5);
    testing_lang::RunResult r = testing_lang::run_on_host({{"t.prg", "DIR\nDIR *.txt\n? 'end'\n"}}, {}, drive.path);
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(r.out, "Database Files    # Records    Last Update     Size\n"
                     "CUST.DBF                300    01/02/93          64\n"
                     "JUNK.DBF                  0      /  /            11\n"
                     "\n"
                     "NOTES    TXT     1234  03/05/94\n"
                     "README   TXT        5  03/04/94\n"
                     "\n"
                     "end\n");
}

// TEXT TO FILE shows its lines and writes them to the file (.PRN when the
// name has none); the file is closed at ENDTEXT and the output after it
// is the console's alone.
TEST(TextCommand, ToFileWritesTheLinesToo)
{
    TempDrive drive("text");
    testing_lang::RunResult r = testing_lang::run_on_host(
        {{"t.prg", "? 'before'\nTEXT TO FILE out\nline one\n  line two\nENDTEXT\n? 'after'\n"
                   "TEXT TO FILE \"list.txt\"\nthird\nENDT\nTEXT TO PRINTER\nprinted\nENDTEXT\n"
                   "? SET(23), SET(21)\ntext := 'a variable'\n? text\n"}},
        {}, drive.path);
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(r.out, "before\nline one\n  line two\nafter\nthird\nprinted\n.F. .F.\na variable\n");
    EXPECT_EQ(read_file(drive.path / "out.PRN"), "\r\nline one\r\n  line two\x1A");
    EXPECT_EQ(read_file(drive.path / "list.txt"), "\r\nthird\x1A");
}

}  // namespace
}  // namespace dosgfx
