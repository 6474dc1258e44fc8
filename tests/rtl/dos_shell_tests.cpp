// The virtual DOS's command interpreter behind RUN: each command's output
// (taken through its own `>` redirection), its effect on the drive's
// folder, the interactive prompt at the keyboard, and no way out of the
// drive for any command.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "builtin_cases.h"
#include "host/host_fixture.h"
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
    test_support::TempFolder root_folder{"shell-drive"};
    test_support::TempFolder outside_folder{"shell-outside"};
    const fs::path drive = root_folder.path();
    const fs::path outside = outside_folder.path();
};

class DosShellTest : public Folders, public HostTest {
protected:
    DosShellTest() : HostTest(config_for(drive)) {}
    static HostConfig config_for(const fs::path& drive)
    {
        HostConfig config;
        config.drive_c = drive;
        return config;
    }
    void SetUp() override
    {
        root_folder.write("readme.txt", "Line one\r\nLine two\r\n\x1A" "after the end");
        root_folder.write("data/a.dat", "aaaa");
        root_folder.write("data/b.dat", "bb");
        outside_folder.write("secret.txt", "outside");
        fs::create_symlink(outside / "secret.txt", drive / "out.lnk");
        fs::create_directory_symlink(outside, drive / "away");
    }
    void run(const std::string& command) { host.call("__RUN", {Value::string(command)}); }
    // What a command writes, through a redirection of its own.
    std::string output_of(const std::string& command)
    {
        run(command + " > \\shell.out");
        std::string text = contents(drive / "shell.out");
        fs::remove(drive / "shell.out");
        return text;
    }
};

TEST_F(DosShellTest, CommandsAnswerAsDosDoes)
{
    struct Case {
        const char* command;
        const char* output;
    };
    const Case cases[] = {
        {"echo Hello, world", "Hello, world\r\n"},
        {"ECHO", "ECHO is on\r\n"},
        {"type readme.txt", "Line one\r\nLine two\r\n"},  // up to the end-of-file mark
        {"type none.txt", "File not found - NONE.TXT\r\n"},
        {"type", "Required parameter missing\r\n"},
        {"ver", "\r\nDOS 6.22\r\n"},
        {"cd", "C:\\\r\n"},
        {"cd none", "Invalid directory\r\n"},
        {"frobnicate", "Bad command or file name\r\n"},
        {"d:", "Invalid drive specification\r\n"},
        {"set", "COMSPEC=C:\\COMMAND.COM\r\nPATH=C:\\DOS;C:\\\r\nPROMPT=$P$G\r\nTEMP=C:\\TEMP\r\n"},
        {"ren none.txt x.txt", "Duplicate file name or file not found\r\n"},
        {"md data", "Unable to create directory\r\n"},
        {"rd none", "Invalid path, not directory,\r\nor directory not empty\r\n"},
        {"del none.txt", "File not found\r\n"},
        {"copy data\\*.dat data", "File cannot be copied onto itself\r\nFile cannot be copied onto itself\r\n"
                                  "        0 file(s) copied\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        EXPECT_EQ(output_of(c.command), c.output);
    }
    // SET changes the environment the prompt and later SETs see.
    run("set FRUIT=apple");
    EXPECT_EQ(output_of("set"), "COMSPEC=C:\\COMMAND.COM\r\nFRUIT=apple\r\nPATH=C:\\DOS;C:\\\r\nPROMPT=$P$G\r\nTEMP=C:\\TEMP\r\n");
    EXPECT_EQ(host.call("GETENV", {S("fruit")}), S("apple"));  // GETENV sees what SET set
    run("set fruit=");
    EXPECT_EQ(output_of("set").find("FRUIT"), std::string::npos);
}

TEST_F(DosShellTest, DirListsTheFolder)
{
    const std::string listing = output_of("dir data");
    EXPECT_NE(listing.find(" Volume in drive C has no label\r\n Directory of  C:\\DATA\r\n"), std::string::npos)
        << listing;
    // Name and extension in their columns, the size right-aligned.
    EXPECT_NE(listing.find("\r\nA        DAT         4 "), std::string::npos) << listing;
    EXPECT_NE(listing.find("\r\nB        DAT         2 "), std::string::npos) << listing;
    EXPECT_NE(listing.find("        2 file(s)              6 bytes\r\n"), std::string::npos) << listing;
    const std::string root = output_of("dir");
    EXPECT_NE(root.find("\r\nDATA         <DIR>     "), std::string::npos) << root;
    EXPECT_EQ(root.find("OUT"), std::string::npos) << root;    // the link out of the drive
    EXPECT_EQ(root.find("AWAY"), std::string::npos) << root;
    EXPECT_NE(output_of("dir *.none").find("File not found"), std::string::npos);
    EXPECT_NE(output_of("dir /w data").find("A.DAT           B.DAT"), std::string::npos);
}

TEST_F(DosShellTest, CommandsChangeTheFolderAndRedirectionsJoin)
{
    run("md work");
    EXPECT_TRUE(fs::is_directory(drive / "work"));
    EXPECT_EQ(output_of("copy data\\*.dat work"), "DATA\\A.DAT\r\nDATA\\B.DAT\r\n        2 file(s) copied\r\n");
    EXPECT_EQ(contents(drive / "work" / "A.DAT"), "aaaa");
    run("copy data\\a.dat joined.dat");
    EXPECT_EQ(contents(drive / "joined.dat"), "aaaa");
    run("ren joined.dat renamed.dat");
    EXPECT_TRUE(fs::exists(drive / "renamed.dat"));
    run("cd work");
    EXPECT_EQ(output_of("cd"), "C:\\WORK\r\n");
    run("del *.dat");
    EXPECT_TRUE(fs::is_empty(drive / "work"));
    run("cd..");
    run("rd work");
    EXPECT_FALSE(fs::exists(drive / "work"));
    // >> adds to a file, < answers a question from a file.
    run("echo one > log.txt");
    run("echo two >> log.txt");
    EXPECT_EQ(contents(drive / "log.txt"), "one\r\ntwo\r\n");
    root_folder.write("answer.txt", "\r\n");
    run("time < answer.txt > asked.txt");
    EXPECT_EQ(contents(drive / "asked.txt"), "Current time is 08:00:00\r\nEnter new time: \r\n");
    EXPECT_EQ(output_of("type < none.txt"), "");
    EXPECT_EQ(output_of("echo x >"), "");  // a redirection without a file
    EXPECT_EQ(host.usage().open_files, 0u);
}

TEST_F(DosShellTest, NoCommandReachesOutsideTheDrive)
{
    const char* const commands[] = {
        "type ..\\secret.txt",   "type out.lnk",          "type away\\secret.txt", "copy out.lnk copied.txt",
        "copy readme.txt away",  "copy readme.txt ..\\x", "del away\\secret.txt",  "del ..\\*.*",
        "ren out.lnk ..\\x.txt", "md ..\\made",           "md away\\made",         "cd ..",
        "cd away",               "rd away",               "echo x > ..\\x.txt",    "echo x > away\\x.txt",
        "type < away\\secret.txt", "dir away",            "dir ..",                "secret",
    };
    for (const char* command : commands)
        run(command);
    EXPECT_EQ(contents(outside / "secret.txt"), "outside");
    size_t outside_entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(outside))
        ++outside_entries;
    EXPECT_EQ(outside_entries, 1u);
    EXPECT_FALSE(fs::exists(drive / "copied.txt"));
    EXPECT_FALSE(fs::exists(drive.parent_path() / "x.txt"));
    EXPECT_FALSE(fs::exists(drive.parent_path() / "made"));
    EXPECT_EQ(output_of("cd"), "C:\\\r\n");
}

TEST_F(DosShellTest, TheInterpreterReadsLinesAtThePromptUntilExit)
{
    machine.keyboard().add_source(test_support::text_at(0, "echo hi\rcd dataX\b\rbadcmd\x1b" "exit\r"));
    run("");
    EXPECT_EQ(screen_row(1).substr(0, 12), "C:\\>echo hi ");
    EXPECT_EQ(screen_row(2).substr(0, 3), "hi ");
    EXPECT_EQ(screen_row(4).substr(0, 12), "C:\\>cd data ");
    // Esc starts the line again: what was typed before it counts for nothing.
    EXPECT_EQ(screen_row(6).substr(0, 15), "C:\\DATA>badcmd\\");
    EXPECT_EQ(screen_row(7).substr(0, 5), "exit ");
    EXPECT_EQ(impl().drive.current_folder(), "DATA");
}

}  // namespace
}  // namespace hosttest
