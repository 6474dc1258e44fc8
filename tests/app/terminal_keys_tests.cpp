// Keys from a terminal or a pipe: bytes and escape sequences to key words,
// and a pipe feeding the keyboard until it is closed.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/terminal_keys.h"
#include "pc/core_fixture.h"
#include "support/temp_folder.h"

namespace {

using dosgfx::TerminalKeySource;

TEST(TerminalKeys, BytesAndEscapeSequencesBecomeKeyWords)
{
    struct Case {
        std::string bytes;
        std::vector<uint16_t> keys;
    };
    const std::vector<Case> cases = {
        {"ab", {0x1E61, 0x3062}},
        {"\r", {pc::key::enter}},
        {"\n", {pc::key::enter}},
        {"\r\n", {pc::key::enter}},  // one Enter from a file with CR LF
        {"\x7F", {pc::key::backspace}},
        {"\x1B", {pc::key::esc}},
        {"\x1B\x1B", {pc::key::esc, pc::key::esc}},
        {"\x1B[A\x1B[B\x1B[C\x1B[D", {pc::key::up, pc::key::down, pc::key::right, pc::key::left}},
        {"\x1BOA\x1BOH\x1BOF", {pc::key::up, pc::key::home, pc::key::end}},
        {"\x1B[H\x1B[F\x1B[1~\x1B[4~", {pc::key::home, pc::key::end, pc::key::home, pc::key::end}},
        {"\x1B[2~\x1B[3~\x1B[5~\x1B[6~", {pc::key::insert, pc::key::del, pc::key::page_up, pc::key::page_down}},
        {"\x1BOP\x1BOS\x1B[15~\x1B[21~", {0x3B00, 0x3E00, 0x3F00, 0x4400}},
        {"\x1B[23~\x1B[24~", {pc::key::f11, pc::key::f12}},
        {"\x1B[[A\x1B[[E", {0x3B00, 0x3F00}},  // Linux console F1, F5
        {"\x1B[1;5C", {pc::key::right}},         // with a modifier: the key itself
        {"\x1B[99~x", {0x2D78}},                 // an unknown sequence types nothing
        {"\x1Bx", {0x2D00}},                     // Alt-X
        {"\x1B" "1", {pc::key::esc, 0x0231}},
        {"caf\xC3\xA9!", {0x2E63, 0x1E61, 0x2166, 0x0221}},  // 8-bit bytes are passed over
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        auto [keys, used] = TerminalKeySource::decode(c.bytes);
        EXPECT_EQ(keys, c.keys);
        EXPECT_EQ(used, c.bytes.size());
    }
}

TEST(TerminalKeys, ASequenceCutOffByAPipeWaitsForItsEnd)
{
    for (std::string partial : {"a\x1B", "a\x1B[", "a\x1B[2", "a\x1BO"}) {
        SCOPED_TRACE(testing::PrintToString(partial));
        auto [keys, used] = TerminalKeySource::decode(partial, false);
        EXPECT_EQ(keys, (std::vector<uint16_t>{0x1E61}));
        EXPECT_EQ(used, 1u);
    }
}

TEST(TerminalKeys, ArbitraryBytesDecodeToRealKeysAndAreAllUsed)
{
    const std::string alphabet = "\x1B[O~;0123456789ABCDHFPQRS\r\n\x7F\x80\xFF" "az ";
    std::mt19937 random(7);
    for (int round = 0; round < 20000; ++round) {
        std::string bytes;
        int count = static_cast<int>(random() % 12);
        for (int i = 0; i < count; ++i)
            bytes += alphabet[random() % alphabet.size()];
        auto [keys, used] = TerminalKeySource::decode(bytes, true);
        ASSERT_EQ(used, bytes.size()) << testing::PrintToString(bytes);
        for (uint16_t key : keys)
            ASSERT_NE(key, 0) << testing::PrintToString(bytes);
        auto [partial_keys, partial_used] = TerminalKeySource::decode(bytes, false);
        ASSERT_LE(partial_used, bytes.size());
        ASSERT_LE(partial_keys.size(), keys.size() + 1);
    }
}

class PipeTest : public testing::Test {
protected:
    PipeTest()
    {
        int fds[2];
        if (pipe(fds) != 0)
            throw std::runtime_error("pipe");
        read_end = fds[0];
        write_end = fds[1];
    }
    ~PipeTest() override
    {
        source.reset();
        close(read_end);
        if (write_end >= 0)
            close(write_end);
    }
    void write_text(const std::string& text) { ASSERT_EQ(write(write_end, text.data(), text.size()), ssize_t(text.size())); }
    void close_writer()
    {
        close(write_end);
        write_end = -1;
    }
    uint16_t wait_key()
    {
        pc::Regs regs;
        regs.ax = 0x1000;
        keyboard.service(regs);
        return regs.ax;
    }

    int read_end = -1;
    int write_end = -1;
    pc_test::CoreParts parts;
    pc::Keyboard keyboard{parts.memory, parts.clock};
    std::shared_ptr<TerminalKeySource> source;
};

TEST_F(PipeTest, PipeFeedsTheKeyboardUntilItIsClosed)
{
    EXPECT_TRUE(TerminalKeySource::usable(read_end));
    source = std::make_shared<TerminalKeySource>(read_end);
    EXPECT_TRUE(source->live());
    keyboard.add_source(source);
    write_text("hi\x1B[A\n");
    EXPECT_EQ(wait_key(), 0x2368);
    EXPECT_EQ(wait_key(), 0x1769);
    EXPECT_EQ(wait_key(), pc::key::up);
    EXPECT_EQ(wait_key(), pc::key::enter);
    EXPECT_TRUE(keyboard.can_ever_deliver()) << "the pipe is still open";

    write_text("\x1B[");  // half a sequence, then the rest
    keyboard.pump();
    EXPECT_EQ(keyboard.buffered(), 0u);
    write_text("6~");
    EXPECT_EQ(wait_key(), pc::key::page_down);

    write_text("z");
    close_writer();
    EXPECT_EQ(wait_key(), 0x2C7A);
    try {
        wait_key();
        FAIL() << "the pipe has ended";
    } catch (const pc::NoInputError& e) {
        EXPECT_NE(std::string(e.what()).find("ended"), std::string::npos) << e.what();
    }
}

TEST_F(PipeTest, ANeverEndingPipeIsReadOnlyALittleAtATime)
{
    source = std::make_shared<TerminalKeySource>(read_end);
    keyboard.add_source(source);
    write_text(std::string(4000, 'q'));  // more than the source reads ahead
    keyboard.pump();
    EXPECT_EQ(keyboard.buffered(), 15u);
    for (int i = 0; i < 4000; ++i)
        ASSERT_EQ(wait_key(), 0x1071) << i;
    EXPECT_TRUE(keyboard.can_ever_deliver());
}

TEST_F(PipeTest, AnEscapeSequenceLongerThanTheReadAheadDoesNotStallThePipe)
{
    // A sequence that never ends within what the source holds: it must not
    // keep the source from reading on to the keys after it and the pipe's end.
    source = std::make_shared<TerminalKeySource>(read_end);
    keyboard.add_source(source);
    write_text("\x1B[" + std::string(1000, '1') + "~z");
    close_writer();
    std::vector<uint16_t> keys;
    for (int i = 0; i < 2000; ++i) {
        pc::Regs regs;
        regs.ax = 0x1000;
        try {
            keyboard.service(regs);
        } catch (const pc::NoInputError&) {
            break;
        }
        keys.push_back(regs.ax);
    }
    EXPECT_FALSE(keyboard.can_ever_deliver()) << "the pipe was read to its end";
    ASSERT_FALSE(keys.empty());
    EXPECT_EQ(keys.back(), 0x2C7A) << "the key after the sequence came through";
}

TEST(TerminalKeys, NotEverythingIsAKeyInput)
{
    int null_fd = open("/dev/null", O_RDONLY);
    ASSERT_GE(null_fd, 0);
    EXPECT_FALSE(TerminalKeySource::usable(null_fd)) << "a device that is not a terminal";
    close(null_fd);
    EXPECT_FALSE(TerminalKeySource::usable(-1));

    // A closed descriptor: the source exists but has nothing to give.
    TerminalKeySource gone(-1);
    EXPECT_FALSE(gone.can_ever_deliver());
}

TEST(TerminalKeys, RegularFileIsReadToItsEnd)
{
    const test_support::TempFolder folder("keys");
    int fd = open(folder.write("keys.txt", "ok\r\n").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    {
        pc_test::CoreParts parts;
        pc::Keyboard keyboard(parts.memory, parts.clock);
        auto source = std::make_shared<TerminalKeySource>(fd);
        EXPECT_FALSE(source->live());
        keyboard.add_source(source);
        EXPECT_EQ(keyboard.buffered(), 3u);
        EXPECT_FALSE(keyboard.can_ever_deliver());
    }
    close(fd);
}

}  // namespace
