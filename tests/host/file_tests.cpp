// File services on the C: drive, a temporary folder: DOS names, open modes,
// short reads, seeks, and names that try to leave the folder.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

#include "host/drive.h"
#include "host_fixture.h"
#include "support/temp_folder.h"

namespace hosttest {
namespace {

using namespace dosgfx;
namespace fs = std::filesystem;

void write_file(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// The drive's folder and one beside it, removed after each test.
class Folder {
public:
    test_support::TempFolder root_folder{"host-drive"};
    test_support::TempFolder outside_folder{"host-outside"};
    const fs::path root = root_folder.path();
    const fs::path outside = outside_folder.path();
};

class FileTest : public Folder, public HostTest {
protected:
    FileTest() : HostTest(config_for(root)) {}
    static HostConfig config_for(const fs::path& root)
    {
        HostConfig config;
        config.drive_c = root / "drive";
        return config;
    }
    void SetUp() override
    {
        drive = root / "drive";
        write_file(drive / "Harley.GIF", "GIF89a-and-then-some");
        write_file(drive / "pics" / "Small.gif", "0123456789");
        write_file(root / "secret.txt", "outside the drive");
        write_file(outside / "other.txt", "elsewhere");
        fs::create_symlink(outside / "other.txt", drive / "link.txt");
        fs::create_symlink(drive / "pics" / "Small.gif", drive / "inner.lnk");
        fs::create_directory_symlink(outside, drive / "out");
    }
    fs::path drive;
};

TEST_F(FileTest, DosNamesResolveInsideTheFolderWithoutRegardToCase)
{
    struct Case {
        const char* name;
        bool opens;
    };
    const Case cases[] = {
        {"HARLEY.GIF", true},
        {"harley.gif", true},
        {"c:harley.gif", true},
        {"C:\\HARLEY.GIF", true},
        {"\\harley.gif", true},  // the root of drive C:
        {"pics\\small.GIF", true},
        {"PICS/SMALL.GIF", true},
        {"c:\\pics\\\\.\\small.gif", true},
        {"inner.lnk", true},     // a link that stays inside
        {"missing.gif", false},
        {"pics", false},         // a folder is not a file
        {"", false},
        {"c:", false},
        // Ways out of the folder:
        {"..\\secret.txt", false},
        {"pics\\..\\..\\secret.txt", false},
        {"pics/../harley.gif", false},  // no ".." at all
        {"d:\\harley.gif", false},      // only drive C: exists
        {"a:harley.gif", false},
        {"link.txt", false},            // a link to a file outside
        {"out\\other.txt", false},      // a link to a folder outside
        {"/etc/passwd", false},         // a host path is a name on drive C:
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int handle = host_file_open(c.name, file_read_deny_none);
        EXPECT_EQ(handle >= 5, c.opens);
        if (!c.opens) {
            EXPECT_EQ(handle, -1);
        }
        host_file_close(handle);
        // FILE() answers for the same names as the open does.
        EXPECT_EQ(host.call("FILE", {Value::string(c.name)}), Value::logical(c.opens));
    }
    EXPECT_EQ(host.usage().open_files, 0u);
}

TEST_F(FileTest, FileFindsNamesAndWildcardsInsideTheDrive)
{
    const std::pair<const char*, bool> cases[] = {
        {"*.gif", true},
        {"H*", true},
        {"harley.g?f", true},
        {"?arley.*", true},
        {"*.*", true},
        {"pics\\*.GIF", true},
        {"pics\\s?all.gif", true},
        {"pics\\*.txt", false},
        {"*.txt", false},       // link.txt leads out of the drive
        {"out\\*.*", false},   // a folder outside, through a link
        {"..\\*.txt", false},
        {"d:\\*.*", false},
        {"harley.gi", false},
        {"*.lnk", true},        // inner.lnk, a link that stays inside
        {"*x*", false},         // only link.txt has an x
        {"nope\\*.*", false},
        {"*", true},
    };
    for (const auto& [name, found] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(host.call("FILE", {Value::string(name)}), Value::logical(found));
    }
}

TEST_F(FileTest, OpenModes)
{
    struct Case {
        int mode;
        bool opens;
    };
    const Case cases[] = {
        {0x00, true}, {0x40, true}, {0x01, true}, {0x02, true}, {0x42, true},
        {0x10, true}, {0x20, true}, {0x30, true}, {0x80, true},  // sharing and inheritance accepted
        {0x03, false}, {0x07, false}, {0x08, false}, {0x50, false}, {0x100, false}, {-1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        int handle = host_file_open("harley.gif", c.mode);
        EXPECT_EQ(handle != -1, c.opens);
        host_file_close(handle);
    }
}

TEST_F(FileTest, HandlesStartAtFiveAndAreCounted)
{
    int a = host_file_open("harley.gif", 0x40);
    int b = host_file_open("pics\\small.gif", 0x40);
    EXPECT_EQ(a, 5);
    EXPECT_EQ(b, 6);
    EXPECT_EQ(host.usage().open_files, 2u);
    host_file_close(a);
    EXPECT_EQ(host_file_open("harley.gif", 0x40), 5);  // the lowest free handle again
    host_file_close(5);
    host_file_close(b);
    host_file_close(b);   // closing twice does nothing
    host_file_close(99);  // nor does a handle never opened
    EXPECT_EQ(host.usage().open_files, 0u);
}

TEST_F(FileTest, ReadsAreShortAtTheEnd)
{
    int h = host_file_open("pics\\small.gif", 0x40);
    FarPtr buffer = host_fixed_alloc(16);
    far_fill(buffer, 0, '#', 16);
    EXPECT_EQ(host_file_read(h, buffer, 4), 4);
    EXPECT_EQ(host_file_read(h, buffer, 16), 6);  // 10 bytes in the file
    EXPECT_EQ(host_file_read(h, buffer, 16), 0);
    EXPECT_EQ(far_read8(buffer, 0), '4');
    EXPECT_EQ(far_read8(buffer, 5), '9');
    EXPECT_EQ(far_read8(buffer, 6), '#');  // nothing past what was read
    EXPECT_EQ(host_file_read(99, buffer, 4), 0);  // a bad handle reads nothing
    EXPECT_EQ(host_file_read(h, buffer, 0), 0);
    host_file_close(h);
    host_fixed_free(buffer);
}

TEST_F(FileTest, AReadNeverWritesPastTheBuffer)
{
    int h = host_file_open("harley.gif", 0x40);
    FarPtr block = host_fixed_alloc(32);
    far_fill(block, 0, '#', 32);
    FarPtr small{block.selector, block.offset, 4};
    EXPECT_THROW(host_file_read(h, small, 5), FarPointerFault);
    EXPECT_EQ(far_read8(block, 0), '#');  // nothing was read at all
    EXPECT_EQ(host_file_read(h, small, 4), 4);
    EXPECT_EQ(far_read8(block, 3), '8');
    EXPECT_EQ(far_read8(block, 4), '#');
    host_file_close(h);
    host_fixed_free(block);
}

TEST_F(FileTest, ReadsGoThroughFarMemoryIntoVideoMemory)
{
    int h = host_file_open("pics/small.gif", 0x40);
    FarPtr text{0xB800, 0, 0x8000};
    EXPECT_EQ(host_file_read(h, text, 10), 10);
    EXPECT_EQ(screen_char(0, 0), '0');
    EXPECT_EQ(screen_attr(0, 0), '1');
    host_file_close(h);
}

TEST_F(FileTest, Seeks)
{
    int h = host_file_open("pics\\small.gif", 0x40);
    struct Case {
        int32_t offset;
        int origin;
        int32_t expected;  // -1: fails and the position stays
        char next;         // byte read after the seek ('\0' for none)
    };
    const Case cases[] = {
        {3, 0, 3, '3'},   {2, 1, 6, '6'},    {-1, 2, 9, '9'},  {0, 2, 10, '\0'},
        {5, 2, 15, '\0'},  // past the end is allowed; reads give nothing
        {-20, 1, -1, '\0'}, {-11, 2, -1, '\0'}, {0, 3, -1, '\0'}, {0, -1, -1, '\0'},
        {0, 0, 0, '0'},   {-1, 1, 0, '0'},
    };
    FarPtr byte = host_fixed_alloc(1);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.offset << " from " << c.origin);
        EXPECT_EQ(host_file_seek(h, c.offset, c.origin), c.expected);
        if (c.next != '\0') {
            ASSERT_EQ(host_file_read(h, byte, 1), 1);
            EXPECT_EQ(far_read8(byte, 0), c.next);
        }
    }
    EXPECT_EQ(host_file_seek(77, 0, 0), -1);
    host_file_close(h);
    host_fixed_free(byte);
}

// The drive reads ahead; whatever mix of small and large reads and seeks a
// program makes, it must see the file's bytes at the position it asked for.
TEST_F(FileTest, ReadsAndSeeksAcrossTheReadAheadAgreeWithTheFile)
{
    const size_t size = Drive::read_ahead_bytes * 3 + 1234;
    std::string bytes(size, '\0');
    std::mt19937 random(7);
    for (char& b : bytes)
        b = static_cast<char>(random());
    write_file(drive / "big.bin", bytes);
    int h = host_file_open("BIG.BIN", 0x40);
    ASSERT_GE(h, 5);
    FarPtr block = host_fixed_alloc(0xF000);
    std::vector<uint8_t> local(Drive::read_ahead_bytes + 100);
    int64_t position = 0;
    for (int step = 0; step < 3000; ++step) {
        SCOPED_TRACE(testing::Message() << "step " << step << " at " << position);
        const auto what = static_cast<unsigned>(random() % 4);
        if (what == 0) {
            const int origin = static_cast<int>(random() % 3);
            const int64_t base = origin == 0 ? 0 : origin == 1 ? position : static_cast<int64_t>(size);
            const auto offset = static_cast<int32_t>(static_cast<int64_t>(random() % (size + 200)) - base);
            const int32_t got = host_file_seek(h, offset, origin);
            ASSERT_EQ(got, base + offset);
            position = got;
            continue;
        }
        // Mostly small reads, as a walk through a file's structure makes;
        // now and then one larger than the read-ahead.
        const uint32_t want = what == 3 ? static_cast<uint32_t>(local.size()) : static_cast<uint32_t>(1 + random() % 300);
        const auto expected = static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(size) - position, 0, want));
        if (what == 1 && want <= 0xF000) {
            ASSERT_EQ(host_file_read(h, block, want), expected);
            for (int32_t i = 0; i < expected; ++i)
                ASSERT_EQ(far_read8(block, static_cast<uint32_t>(i)), static_cast<uint8_t>(bytes[position + i]));
        } else {
            ASSERT_EQ(host_file_read(h, local.data(), want), expected);
            ASSERT_EQ(0, std::memcmp(local.data(), bytes.data() + position, static_cast<size_t>(expected)));
        }
        position += expected;
        ASSERT_EQ(host_file_seek(h, 0, 1), position);
    }
    host_file_close(h);
    host_fixed_free(block);
}

TEST_F(FileTest, NamesFromFarMemory)
{
    host.register_function("OPENIT", [] {
        int h = host_file_open(host_param_string(1), 0x40);
        host_return_int(h);
        host_file_close(h);
    });
    EXPECT_EQ(host.call("OPENIT", {Value::string("Harley.gif")}), Value::integer(5));
    EXPECT_EQ(host.call("OPENIT", {Value::string("nothere")}), Value::integer(-1));
    EXPECT_EQ(host.call("OPENIT", {Value::integer(1)}), Value::integer(-1));  // no name
    // A name without its zero inside the limit ends at the limit.
    FarPtr name = host_fixed_alloc(16);
    far_copy_in(name, 0, "HARLEY.GIFXXXXXX", 16);
    EXPECT_EQ(host_file_open(FarPtr{name.selector, name.offset, 10}, 0x40), 5);
    host_file_close(5);
    host_fixed_free(name);
    EXPECT_EQ(host.usage(), Host::Usage{});
}

TEST_F(FileTest, TheHostClosesWhatIsLeftOpen)
{
    pc::Machine other_machine;
    HostConfig config;
    config.drive_c = drive;
    {
        Host other(other_machine, config);
        EXPECT_EQ(host_file_open("harley.gif", 0x40), 5);
        EXPECT_EQ(other.usage().open_files, 1u);
    }
    EXPECT_EQ(host.usage().open_files, 0u);
}

TEST_F(FileTest, OnlyRegularFilesOpenAndNeverWithAWait)
{
    // A FIFO would block an open for reading until a writer comes, and a
    // device is no file of the drive either.
    ASSERT_EQ(::mkfifo((drive / "pipe.gif").c_str(), 0600), 0);
    fs::create_symlink("/dev/null", drive / "null.gif");
    for (const char* name : {"pipe.gif", "null.gif"}) {
        SCOPED_TRACE(name);
        // On a thread of its own (the drive alone: the host belongs to this one).
        Drive own(drive);
        auto opened = std::async(std::launch::async, [&own, name] { return own.open(name, file_read_deny_none); });
        if (opened.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            ADD_FAILURE() << "the open waits";
            // Let the open go on, so that the test can end.
            int writer = ::open((drive / "pipe.gif").c_str(), O_WRONLY | O_NONBLOCK);
            opened.wait();
            if (writer >= 0)
                ::close(writer);
        }
        EXPECT_EQ(opened.get(), -1);
        EXPECT_EQ(own.open_files(), 0u);
    }
}

TEST_F(FileTest, WhatIsSwappedInWhileOpeningIsNeverFollowedOutsideNorWaitedOn)
{
    // One thread puts a file of the drive, a link to a file outside it and a
    // FIFO in turn at the same name, each by an atomic rename; this one opens
    // the name and reads. Whatever it reads must be the drive's own file, and
    // no open may wait on the FIFO (a watchdog lets such an open go on, so the
    // test ends, and counts it).
    write_file(outside / "other.txt", "OUTSIDE!");
    const fs::path fifo = drive / "fifo.keep";  // one FIFO, linked in again each turn
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::atomic<bool> stop{false};
    std::atomic<int> progress{0};
    std::atomic<int> waits{0};
    std::thread swapper([&] {
        const fs::path name = drive / "swap.txt";
        std::error_code ec;
        int seen = -1;
        auto last_move = std::chrono::steady_clock::now();
        while (!stop) {
            write_file(drive / "swap.file", "inside!!");
            fs::rename(drive / "swap.file", name, ec);
            fs::create_symlink(outside / "other.txt", drive / "swap.link", ec);
            fs::rename(drive / "swap.link", name, ec);
            fs::create_hard_link(fifo, drive / "swap.fifo", ec);
            fs::rename(drive / "swap.fifo", name, ec);
            auto now = std::chrono::steady_clock::now();
            if (progress != seen) {
                seen = progress;
                last_move = now;
            } else if (now - last_move > std::chrono::seconds(10)) {
                // An open that waits on the FIFO waits for ever; ten seconds
                // without one turn of the loop is that, not a slow machine.
                ++waits;
                int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
                if (writer >= 0)
                    ::close(writer);
                last_move = now;
            }
        }
    });
    int outside_reads = 0;
    int inside_reads = 0;
    for (int i = 0; i < 5000; ++i, ++progress) {
        int handle = host_file_open("swap.txt", file_read_deny_none);
        if (handle < 0)
            continue;
        char text[9] = {};
        host_file_read(handle, text, 8);
        host_file_close(handle);
        if (std::string(text) == "OUTSIDE!")
            ++outside_reads;
        else if (std::string(text) == "inside!!")
            ++inside_reads;
    }
    stop = true;
    swapper.join();
    EXPECT_EQ(outside_reads, 0);
    EXPECT_EQ(waits, 0);
    EXPECT_GT(inside_reads, 0) << "the drive's own file opens between the swaps";
    EXPECT_EQ(host.usage().open_files, 0u);
}

TEST_F(FileTest, AFileOpenedAgainIsReadAsItIsNow)
{
    // The drive may keep the descriptor of a file it closed for the next
    // open of the same name; each open must still read what the name stands
    // for at that moment, inside the drive, and from the file's start.
    Drive own(drive);
    auto read_all = [&own](std::string_view name) -> std::string {
        const int handle = own.open(name, file_read_deny_none);
        if (handle < 0)
            return "(none)";
        char text[64] = {};
        const size_t n = own.read(handle, text, sizeof text - 1);
        own.close(handle);
        return std::string(text, n);
    };
    write_file(drive / "again.txt", "first text");
    write_file(drive / "pics" / "again.txt", "in the folder");
    EXPECT_EQ(read_all("again.txt"), "first text");
    EXPECT_EQ(read_all("again.txt"), "first text");  // from the start again

    write_file(drive / "again.txt", "other text");  // written over in place
    EXPECT_EQ(read_all("again.txt"), "other text");

    write_file(drive / "new.tmp", "replaced");  // another file renamed over it
    fs::rename(drive / "new.tmp", drive / "again.txt");
    EXPECT_EQ(read_all("again.txt"), "replaced");

    ASSERT_TRUE(own.change_folder("pics"));  // the same name elsewhere
    EXPECT_EQ(read_all("again.txt"), "in the folder");
    ASSERT_TRUE(own.change_folder("\\"));
    EXPECT_EQ(read_all("again.txt"), "replaced");

    fs::remove(drive / "again.txt");  // a link out of the drive in its place
    fs::create_symlink(outside / "other.txt", drive / "again.txt");
    EXPECT_EQ(read_all("again.txt"), "(none)");
    fs::remove(drive / "again.txt");  // and then nothing
    EXPECT_EQ(read_all("again.txt"), "(none)");
    EXPECT_EQ(own.error(), 2);

    // Kept through a seek to the end and a short read, a handle opened again
    // starts at 0.
    const int handle = own.open("Harley.GIF", file_read_deny_none);
    ASSERT_GE(handle, 0);
    EXPECT_EQ(own.seek(handle, 0, 2), 20);
    own.close(handle);
    EXPECT_EQ(read_all("Harley.GIF"), "GIF89a-and-then-some");
    EXPECT_EQ(own.open_files(), 0u);
}

}  // namespace
}  // namespace hosttest
