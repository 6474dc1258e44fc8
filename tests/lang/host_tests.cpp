// The language on a real host: the program's procedures are the host's
// symbols (the idle trigger finds and runs them by their first ten
// characters), its blocks run from host code, and a run gives back every
// value it made.
#include <gtest/gtest.h>

#include "host/host_api.h"
#include "rtl/builtins.h"
#include "lang_fixture.h"

namespace dosgfx {
namespace {

class LangOnHost : public testing::Test {
protected:
    LangOnHost() : host_(machine_), functions_(host_) { register_builtins(host_); }
    ~LangOnHost() override { lang::release_program_cycles(); }

    pc::Machine machine_;
    Host host_;
    lang::HostFunctions functions_;
};

TEST_F(LangOnHost, HostCallsTheProgramsProcedures)
{
    auto program = lang::Program::load({{"t.prg", "PUBLIC nSeen := 0, cName := ''\n"
                                                  "PROCEDURE ScreenSaverIdle(nCode)\n"
                                                  "   nSeen := nCode\n"
                                                  "   cName := PROCNAME()\n"
                                                  "RETURN\n"}},
                                       functions_);
    program->run();
    const HostSymbol* symbol = host_symbol_find("screensaverXYZ");  // ten characters count
    ASSERT_NE(symbol, nullptr);
    host_call_procedure(symbol, 7);
    EXPECT_EQ(program->memvar("nSeen")->as_double(), 7);
    EXPECT_EQ(program->memvar("cName")->as_string(), "SCREENSAVERIDLE");
}

TEST_F(LangOnHost, BlocksRunFromHostCode)
{
    auto program = lang::Program::load({{"t.prg", "PUBLIC bTwice\n"
                                                  "LOCAL nCalls := 0\n"
                                                  "bTwice := {|n| nCalls++, n * 2}\n"}},
                                       functions_);
    program->run();
    const Value* block = program->memvar("bTwice");
    ASSERT_TRUE(block != nullptr && block->is_block());
    EXPECT_EQ(block->as_block()->eval({Value::integer(21)}).as_double(), 42);
    // A block whose program has gone is an error, not a crash.
    Value kept = *block;
    program.reset();
    EXPECT_THROW(kept.as_block()->eval({Value::integer(1)}), HostError);
}

TEST_F(LangOnHost, ARunGivesBackWhatItMade)
{
    size_t before = value_memory_used();
    {
        auto program = lang::Program::load({{"t.prg", "LOCAL a := {}, b\n"
                                                      "a := {a, 'text' + 'more', {|| a}}\n"
                                                      "a[1] := a\n"      // an array holding itself
                                                      "b := {|| b}\n"    // a block holding itself
                                                      "s := REPLICATE('x', 100000)\n"}},
                                           functions_);
        program->run();
    }
    lang::release_program_cycles();
    EXPECT_EQ(value_memory_used(), before);
}

}  // namespace
}  // namespace dosgfx
