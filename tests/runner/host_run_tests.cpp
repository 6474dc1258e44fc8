// The language over a real host with the library on a virtual PC: what a program leaves on
// the text screen, the host's errors at the failing call, and that a run,
// failed or not, gives back every block it took.
#include <gtest/gtest.h>

#include "rtl/builtins.h"
#include "support/keys.h"

#include <string>

#include "library/registry.h"
#include "host/host.h"
#include "lang/host_functions.h"
#include "lang/program.h"
#include "pc/keyboard.h"
#include "pc/machine.h"

namespace dosgfx {
namespace {

class HostRun : public testing::Test {
protected:
    HostRun() : host_(machine_)
    {
        register_builtins(host_);
        register_library(host_);
        host_.call("VINITVIDEO", {host_.call("VIDEOMODE", {})});
    }

    ~HostRun() override { lang::release_program_cycles(); }

    // Runs a program; "" when it ran, else the error as the runner prints
    // it (its first line).
    std::string run(const std::string& source)
    {
        try {
            auto program = lang::Program::load({{"t.prg", source}}, functions_);
            program->run();
        } catch (const lang::LangError& e) {
            std::string text = e.format();
            return text.substr(0, text.find('\n'));
        }
        return "";
    }

    // The characters of a text-mode screen row (80 columns at B800h).
    std::string screen_row(int row)
    {
        std::string text;
        for (int col = 0; col < 80; ++col)
            text += static_cast<char>(machine_.memory().read8(0xB8000 + static_cast<uint32_t>(row * 160 + col * 2)));
        size_t end = text.find_last_not_of(' ');
        return end == std::string::npos ? "" : text.substr(0, end + 1);
    }

    pc::Machine machine_;
    Host host_;
    lang::HostFunctions functions_{host_};
};

TEST_F(HostRun, PrintsOnTheTextScreen)
{
    ASSERT_EQ(run("SETPOS(0, 0)\n? 1 + 2, 'ab' + 'c'\n?? 1.5, .T.\n? NIL, {1}\n? -7 / 2"), "");
    // ? starts a new line, numbers are right-aligned in ten columns.
    EXPECT_EQ(screen_row(1), "         3 abc         1.5 .T.");
    EXPECT_EQ(screen_row(2), "NIL {...}");
    EXPECT_EQ(screen_row(3), "        -3.50");
}

TEST_F(HostRun, NestedCallsAndSkippedArgumentsReachTheHost)
{
    ASSERT_EQ(run("SETPOS(0, 0)\n"
                  "? SUBSTR(UPPER(SUBSTR('hello world', 7)), 2, ), LEN(REPLICATE(CHR(65), 3) + SPACE(2))\n"
                  "? STRTOHEX(CHR(ASC('A') + 1))"),
              "");
    EXPECT_EQ(screen_row(1), "ORLD          5");
    EXPECT_EQ(screen_row(2), "42");
}

TEST_F(HostRun, LibraryResults)
{
    ASSERT_EQ(run("mode := VIDEOMODE()\nvesa := ISVESA()\nold := VESAMODE(257, 0)"), "");
    auto program = lang::Program::load({{"t.prg", "PUBLIC mode, ver\nmode := VIDEOMODE()\nver := VESAVER()"}}, functions_);
    program->run();
    EXPECT_EQ(program->memvar("mode")->as_double(), 3);
    EXPECT_EQ(program->memvar("ver")->as_string(), "02.00");
}

TEST_F(HostRun, HostErrorsAtTheFailingCallAndNothingIsLost)
{
    Host::Usage before = host_.usage();
    // A 660,000-byte parameter cannot be lent in conventional memory.
    std::string error = run("s := REPLICATE('x', 60000)\n"
                            "s := s + s + s + s + s + s + s + s + s + s + s\n"
                            "? LEN(PAL8TO6(UPPER(s)))");
    EXPECT_TRUE(error.starts_with("t.prg:3:7: PAL8TO6: memory exhausted")) << error;
    Host::Usage after = host_.usage();
    EXPECT_EQ(after.fixed_blocks, before.fixed_blocks);
    EXPECT_EQ(after.movable_blocks, before.movable_blocks);
    EXPECT_EQ(after.bytes, before.bytes);
    EXPECT_EQ(after.open_files, before.open_files);
    EXPECT_EQ(after.real_pointers, before.real_pointers);

    // The host still works after the fault.
    EXPECT_EQ(run("SETPOS(0, 0)\n? LEN(PAL8TO6('abc'))"), "");
    EXPECT_EQ(screen_row(1), "         3");
}

TEST_F(HostRun, KeysFromAScript)
{
    machine_.keyboard().add_source(test_support::keys_at({{1, 'x'}, {1, pc::key::enter}}));
    auto program = lang::Program::load({{"t.prg", "PUBLIC none, first, second\n"
                                                  "none := INKEY()\nfirst := INKEY(0)\nsecond := INKEY(0)"}},
                                       functions_);
    program->run();
    EXPECT_EQ(program->memvar("none")->as_double(), 0);  // the script's first key is a second away
    EXPECT_EQ(program->memvar("first")->as_double(), 'x');
    EXPECT_EQ(program->memvar("second")->as_double(), 13);
    // A wait for a key no input can deliver is the host's error at the call.
    EXPECT_TRUE(run("? 'more'\nlast := INKEY(0)").starts_with("t.prg:2:9: INKEY: ")) << run("last := INKEY(0)");
}

}  // namespace
}  // namespace dosgfx
