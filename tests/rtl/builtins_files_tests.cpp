// The program's file functions on drive C:, a temporary folder: what they
// do to the folder's real contents, the DOS error each failure leaves in
// FERROR, the current folder, and every way out of the drive refused by
// every function that takes a name.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "builtin_cases.h"
#include "host/host_fixture.h"
#include "rtl/builtins.h"
#include "support/temp_folder.h"

namespace hosttest {
namespace {

using namespace dosgfx;
namespace fs = std::filesystem;

std::string contents(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class Folders {
public:
    test_support::TempFolder root_folder{"files-drive"};
    test_support::TempFolder outside_folder{"files-outside"};
    const fs::path drive = root_folder.path();
    const fs::path outside = outside_folder.path();
};

class FileFunctions : public Folders, public HostTest {
protected:
    FileFunctions() : HostTest(config_for(drive)) {}
    static HostConfig config_for(const fs::path& drive)
    {
        HostConfig config;
        config.drive_c = drive;
        return config;
    }
    void SetUp() override
    {
        root_folder.write("Notes.TXT", "first line\r\nsecond\r\n");
        root_folder.write("data/Values.dat", "0123456789");
        outside_folder.write("secret.txt", "outside");
        fs::create_symlink(outside / "secret.txt", drive / "out.txt");
        fs::create_directory_symlink(outside, drive / "away");
        fs::create_symlink(drive / "data" / "Values.dat", drive / "in.lnk");
    }
    Value call(const char* name, std::vector<Value> args = {}) { return host.call(name, args); }
    int ferror() { return static_cast<int>(call("FERROR").as_double()); }
};

TEST_F(FileFunctions, WritesReadsAndSeeksChangeTheFileItself)
{
    const Value handle = call("FCREATE", {S("made.bin")});
    ASSERT_GE(handle.as_double(), 5);
    EXPECT_EQ(ferror(), 0);
    EXPECT_EQ(call("FWRITE", {handle, S("abcdefgh")}), I(8));
    EXPECT_EQ(call("FWRITE", {handle, S("ijkl"), I(2)}), I(2));  // only as many as asked
    EXPECT_EQ(call("FSEEK", {handle, I(2)}), I(2));
    // A read by reference fills the buffer in place and never past it.
    std::vector<Value> args = {handle, S("....."), I(3)};
    EXPECT_EQ(host.call("FREAD", args), I(3));
    EXPECT_EQ(args[1], S("cde.."));
    // A write after a read goes where the read stopped, not where the
    // read-ahead did.
    EXPECT_EQ(call("FWRITE", {handle, S("XY")}), I(2));
    EXPECT_EQ(call("FSEEK", {handle, I(-1), I(2)}), I(9));
    EXPECT_EQ(call("FREADSTR", {handle, I(10)}), S("j"));
    EXPECT_EQ(call("FSEEK", {handle, I(0), I(1)}), I(10));
    EXPECT_EQ(call("FCLOSE", {handle}), Value::logical(true));
    EXPECT_EQ(contents(drive / "made.bin"), "abcdeXYhij");

    // FCREATE empties a file that is there; MEMOWRIT ends a file with the
    // end-of-file mark and MEMOREAD drops it.
    EXPECT_EQ(call("FCLOSE", {call("FCREATE", {S("MADE.BIN")})}), Value::logical(true));
    EXPECT_EQ(contents(drive / "made.bin"), "");
    EXPECT_EQ(call("MEMOWRIT", {S("memo.txt"), S("a\r\nb")}), Value::logical(true));
    EXPECT_EQ(contents(drive / "memo.txt"), "a\r\nb\x1A");
    EXPECT_EQ(call("MEMOREAD", {S("MEMO.TXT")}), S("a\r\nb"));
    EXPECT_EQ(call("MEMOREAD", {S("notes.txt")}), S("first line\r\nsecond\r\n"));

    // FREADSTR stops at a zero byte.
    root_folder.write("zero.bin", std::string("ab\0cd", 5));
    const Value zero = call("FOPEN", {S("zero.bin")});
    EXPECT_EQ(call("FREADSTR", {zero, I(5)}), S("ab"));
    call("FCLOSE", {zero});

    // Renames and erases, inside the drive.
    EXPECT_EQ(call("FRENAME", {S("memo.txt"), S("data\\moved.txt")}), I(0));
    EXPECT_TRUE(fs::exists(drive / "data" / "moved.txt"));
    EXPECT_FALSE(fs::exists(drive / "memo.txt"));
    EXPECT_EQ(call("FERASE", {S("DATA\\MOVED.TXT")}), I(0));
    EXPECT_FALSE(fs::exists(drive / "data" / "moved.txt"));
    EXPECT_EQ(host.usage().open_files, 0u);
}

TEST_F(FileFunctions, FailuresGiveTheirDosErrors)
{
    const Value reading = call("FOPEN", {S("notes.txt")});
    fs::permissions(drive / "data" / "Values.dat", fs::perms::owner_read);
    struct Case {
        const char* what;
        std::function<Value()> call;
        Value result;
        int error;
    };
    const Case cases[] = {
        {"missing file", [&] { return call("FOPEN", {S("none.txt")}); }, I(-1), 2},
        {"missing folder", [&] { return call("FOPEN", {S("nofolder\\x.txt")}); }, I(-1), 3},
        {"another drive", [&] { return call("FOPEN", {S("d:x.txt")}); }, I(-1), 15},
        {"bad access code", [&] { return call("FOPEN", {S("notes.txt"), I(3)}); }, I(-1), 12},
        {"a folder", [&] { return call("FOPEN", {S("data")}); }, I(-1), 5},
        {"bad handle", [&] { return call("FCLOSE", {I(99)}); }, Value::logical(false), 6},
        {"write to a read handle", [&] { return call("FWRITE", {reading, S("x")}); }, I(0), 5},
        {"read past the buffer", [&] { return call("FREAD", {reading, S("ab"), I(3)}); }, I(0), 0},
        {"create over a read-only file", [&] { return call("FCREATE", {S("data\\values.dat")}); }, I(-1), 5},
        {"erase a read-only file", [&] { return call("FERASE", {S("data\\values.dat")}); }, I(-1), 5},
        {"erase a missing file", [&] { return call("FERASE", {S("none.txt")}); }, I(-1), 2},
        {"rename onto a file", [&] { return call("FRENAME", {S("notes.txt"), S("in.lnk")}); }, I(-1), 5},
        {"rename a missing file", [&] { return call("FRENAME", {S("none"), S("other")}); }, I(-1), 2},
        {"seek from nowhere", [&] { return call("FSEEK", {reading, I(-5)}); }, I(0), 25},
        {"change to a missing folder", [&] { return call("DIRCHANGE", {S("none")}); }, I(3), 3},
        {"make a folder that is there", [&] { return call("DIRMAKE", {S("data")}); }, I(5), 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.call(), c.result);
        EXPECT_EQ(ferror(), c.error);
    }
    EXPECT_EQ(contents(drive / "data" / "Values.dat"), "0123456789");
    EXPECT_EQ(contents(drive / "Notes.TXT"), "first line\r\nsecond\r\n");
    call("FCLOSE", {reading});
    fs::permissions(drive / "data" / "Values.dat", fs::perms::owner_all);
}

TEST_F(FileFunctions, NoNameReachesOutsideTheDrive)
{
    const char* const ways_out[] = {"..\\secret.txt", "data\\..\\..\\secret.txt", "out.txt", "away\\secret.txt",
                                    "/etc/passwd",    "d:\\secret.txt"};
    for (const char* name : ways_out) {
        SCOPED_TRACE(name);
        EXPECT_EQ(call("FOPEN", {S(name)}), I(-1));
        EXPECT_EQ(call("FILE", {S(name)}), Value::logical(false));
        EXPECT_EQ(call("MEMOREAD", {S(name)}), S(""));
        EXPECT_EQ(call("FCREATE", {S(name)}), I(-1));
        EXPECT_EQ(call("MEMOWRIT", {S(name), S("x")}), Value::logical(false));
        EXPECT_EQ(call("FRENAME", {S("notes.txt"), S(name)}), I(-1));
        EXPECT_EQ(call("DIRECTORY", {S(name)}).as_array().size(), 0u);
        EXPECT_NE(call("DIRCHANGE", {S(name)}), I(0));
        EXPECT_EQ(call("CURDIR"), S(""));
    }
    // Erasing the link removes the link, never what it points to.
    EXPECT_EQ(call("FERASE", {S("away\\secret.txt")}), I(-1));
    EXPECT_EQ(call("FERASE", {S("out.txt")}), I(0));
    EXPECT_FALSE(fs::is_symlink(drive / "out.txt"));
    EXPECT_EQ(contents(outside / "secret.txt"), "outside");
    for (const char* name : {"..\\made", "away\\made", "d:\\made", "data\\..\\..\\made"})
        EXPECT_NE(call("DIRMAKE", {S(name)}), I(0)) << name;
    size_t outside_files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(outside))
        ++outside_files;
    EXPECT_EQ(outside_files, 1u);
    EXPECT_TRUE(fs::exists(drive / "Notes.TXT"));
}

TEST_F(FileFunctions, DirectoryListsTheFolderAsItIs)
{
    fs::create_directory(drive / "empty");
    fs::last_write_time(drive / "Notes.TXT", fs::file_time_type::clock::now());
    const Value all = call("DIRECTORY", {S("*.*"), S("D")});
    std::vector<std::string> rows;
    for (const Value& row : all.as_array()) {
        const Array& r = row.as_array();
        ASSERT_EQ(r.size(), 5u);
        rows.push_back(r[0].as_string() + " " + std::to_string(static_cast<int>(r[1].as_double())) + " " +
                       r[4].as_string());
        EXPECT_TRUE(r[2].is_date());
        EXPECT_EQ(r[3].as_string().size(), 8u);  // hh:mm:ss
    }
    // Names upper case in name order; the link inside counts as the file it
    // reaches, the links out of the drive not at all.
    const std::vector<std::string> expected = {"DATA 0 D", "EMPTY 0 D", "IN.LNK 10 A", "NOTES.TXT 20 A"};
    EXPECT_EQ(rows, expected);
    // The newest file's date is today's, as DATE() gives it.
    EXPECT_EQ(all.as_array()[3].as_array()[2], call("DATE"));

    // Without "D" no folders; a folder's pattern; a trailing backslash is
    // every file of it; a read-only file shows R.
    EXPECT_EQ(call("DIRECTORY").as_array().size(), 2u);
    fs::permissions(drive / "data" / "Values.dat", fs::perms::owner_read);
    const Value data = call("DIRECTORY", {S("data\\")});
    ASSERT_EQ(data.as_array().size(), 1u);
    EXPECT_EQ(data.as_array()[0].as_array()[4], S("RA"));
    EXPECT_EQ(call("DIRECTORY", {S("DATA\\*.DAT")}).as_array().size(), 1u);
    EXPECT_EQ(call("DIRECTORY", {S("*.none")}).as_array().size(), 0u);
    fs::permissions(drive / "data" / "Values.dat", fs::perms::owner_all);

    // ADIR fills the arrays it is given as far as they go.
    Value names = Value::array(Array(1));
    Value sizes = Value::array(Array(3));
    EXPECT_EQ(call("ADIR", {S("*.*"), names, sizes}), I(2));
    EXPECT_EQ(names.as_array()[0], S("IN.LNK"));
    EXPECT_EQ(sizes.as_array()[1], I(20));
    EXPECT_TRUE(sizes.as_array()[2].is_nil());
    Value attributes = Value::array(Array(4));
    EXPECT_EQ(call("ADIR", {S("*.*"), Value(), Value(), Value(), Value(), attributes}), I(4));
    EXPECT_EQ(attributes.as_array()[0], S("D"));
}

TEST_F(FileFunctions, TheCurrentFolderMovesInsideTheDriveOnly)
{
    EXPECT_EQ(call("DIRMAKE", {S("data\\deeper")}), I(0));
    EXPECT_EQ(call("DIRCHANGE", {S("data\\deeper")}), I(0));
    EXPECT_EQ(call("CURDIR"), S("DATA\\DEEPER"));
    EXPECT_EQ(call("DIRREMOVE", {S("\\data\\deeper")}), I(16));  // the current folder stays
    // Relative names start from the current folder; ".." steps up at the
    // start of a name only; a backslash starts at the root.
    EXPECT_EQ(call("FILE", {S("..\\values.dat")}), Value::logical(true));
    EXPECT_EQ(call("FILE", {S("\\notes.txt")}), Value::logical(true));
    EXPECT_EQ(call("FILE", {S("..\\..\\notes.txt")}), Value::logical(true));
    EXPECT_EQ(call("FILE", {S("..\\..\\..\\notes.txt")}), Value::logical(false));
    EXPECT_EQ(call("FILE", {S("x\\..\\..\\values.dat")}), Value::logical(false));
    EXPECT_EQ(call("MEMOWRIT", {S("here.txt"), S("h")}), Value::logical(true));
    EXPECT_TRUE(fs::exists(drive / "data" / "deeper" / "here.txt"));
    EXPECT_EQ(call("DIRECTORY").as_array().size(), 1u);
    EXPECT_EQ(call("DIRCHANGE", {S("..\\..\\..")}), I(3));
    EXPECT_EQ(call("CURDIR"), S("DATA\\DEEPER"));
    EXPECT_EQ(call("DIRCHANGE", {S("..")}), I(0));
    EXPECT_EQ(call("CURDIR"), S("DATA"));
    EXPECT_EQ(call("FERASE", {S("deeper\\here.txt")}), I(0));
    EXPECT_EQ(call("DIRREMOVE", {S("deeper")}), I(0));
    EXPECT_FALSE(fs::exists(drive / "data" / "deeper"));
    EXPECT_EQ(call("DIRCHANGE", {S("\\")}), I(0));
    EXPECT_EQ(call("CURDIR"), S(""));
    EXPECT_EQ(call("CURDIR", {S("D")}), S(""));
}

TEST_F(FileFunctions, TheEndOfAProgramClosesWhatItLeftOpen)
{
    call("FOPEN", {S("notes.txt")});
    call("FCREATE", {S("new.txt")});
    EXPECT_EQ(host.usage().open_files, 2u);
    host.end_program();
    EXPECT_EQ(host.usage().open_files, 0u);
}

TEST(MemoLines, LinesOfAMemo)
{
    pc::Machine machine;
    Host host(machine);
    register_builtins(host);
    const std::string fox = "The quick brown fox jumps over the lazy dog";
    const std::string hard = "one\r\n\r\nthree\r\n";
    const std::string soft = std::string("soft") + '\x8D' + "\nreturn";
    const std::string tabs = "a\tb";
    const CallCase cases[] = {
        {"MLCOUNT", {S(fox), I(10)}, I(5)},
        {"MEMOLINE", {S(fox), I(10), I(1)}, S("The quick ")},
        {"MEMOLINE", {S(fox), I(10), I(3)}, S("jumps over")},  // its blank cut off at the width
        {"MLPOS", {S(fox), I(10), I(4)}, I(32)},
        {"MEMOLINE", {S(fox), I(10), I(6)}, S("")},
        {"MLPOS", {S(fox), I(10), I(6)}, I(43)},  // just past the end: the length
        {"MLPOS", {S(fox), I(10), I(9)}, I(0)},
        {"MEMOLINE", {S("abcdefghij"), I(4), I(2)}, S("efgh")},  // a long word breaks at the width
        {"MLCOUNT", {S(hard), I(20)}, I(3)},                      // no line after the last return
        {"MEMOLINE", {S(hard), I(5), I(2)}, S("     ")},
        {"MLPOS", {S(hard), I(20), I(3)}, I(8)},
        {"MLCOUNT", {S(soft), I(20)}, I(1)},                      // wrapping ignores a soft return
        {"MLCOUNT", {S(soft), I(20), I(4), Value::logical(false)}, I(2)},
        {"MEMOLINE", {S(soft), I(20), I(1)}, S("softreturn          ")},
        {"MEMOLINE", {S(tabs), I(8), I(1), I(4)}, S("a   b   ")},
        {"MLCOUNT", {S("abcdefgh"), I(3), I(4), Value::logical(false)}, I(3)},
        {"MLCOUNT", {S("")}, I(0)},
        {"MEMOLINE", {S("short")}, S("short" + std::string(74, ' '))},
    };
    expect_calls(host, cases);
}

}  // namespace
}  // namespace hosttest
