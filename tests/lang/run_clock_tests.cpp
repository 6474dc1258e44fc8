// The PC's clock while a program computes, and the keys that cancel it: the
// machine's instructions are charged to virtual time, so a loop that waits
// for the time to pass ends, headless and the same every run; Alt+C and
// Ctrl+Break stop the program at its place while SETCANCEL is on, and are
// keys like any other when it is off.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "host/host.h"
#include "host/run_clock.h"
#include "lang/host_functions.h"
#include "lang/program.h"
#include "pc/keyboard.h"
#include "pc/machine.h"
#include "rtl/builtins.h"

namespace dosgfx {
namespace {

class ProgramClock : public testing::Test {
protected:
    ProgramClock() : host_(machine_), functions_(host_)
    {
        register_builtins(host_);
        keys_ = std::make_shared<pc::KeyQueue>("the test");
        machine_.keyboard().add_source(keys_);
    }
    ~ProgramClock() override { lang::release_program_cycles(); }

    std::unique_ptr<lang::Program> load(const std::string& text)
    {
        return lang::Program::load({{"t.prg", text}}, functions_);
    }

    pc::Machine machine_;
    Host host_;
    lang::HostFunctions functions_;
    std::shared_ptr<pc::KeyQueue> keys_;
};

TEST_F(ProgramClock, TimeMovesWhileAProgramComputes)
{
    // Neither loop looks at the keyboard or calls anything that waits: only
    // the instructions themselves move the clock.
    const char* text = "PUBLIC nSeconds, nTicks, nCount := 0\n"
                       "LOCAL t := SECONDS()\n"
                       "DO WHILE SECONDS() - t < 2\n"
                       "   nCount++\n"
                       "ENDDO\n"
                       "nSeconds := SECONDS() - t\n"
                       "t := machine_ticks()\n"
                       "FOR i := 1 TO 200000\n"
                       "NEXT\n"
                       "nTicks := machine_ticks() - t\n";
    host_.register_value_function("MACHINE_TICKS", [this](const std::vector<Value>&) {
        return Value::integer(static_cast<int64_t>(machine_.memory().read32(0x46C)));
    });
    const uint64_t start = machine_.clock().now();
    auto program = load(text);
    program->run();
    EXPECT_GE(program->memvar("nSeconds")->as_double(), 2.0);
    EXPECT_LT(program->memvar("nSeconds")->as_double(), 2.2);
    // 200,000 turns of an empty loop take a visible share of a second: the
    // BIOS tick count moved.
    EXPECT_GT(program->memvar("nTicks")->as_double(), 1);
    const double count = program->memvar("nCount")->as_double();
    const uint64_t spent = machine_.clock().now() - start;

    // The cost is fixed: a second run on a fresh PC counts the same turns
    // in the same virtual time.
    pc::Machine machine2;
    Host host2(machine2);
    register_builtins(host2);
    lang::HostFunctions functions2(host2);
    host2.register_value_function("MACHINE_TICKS", [&](const std::vector<Value>&) {
        return Value::integer(static_cast<int64_t>(machine2.memory().read32(0x46C)));
    });
    auto again = lang::Program::load({{"t.prg", text}}, functions2);
    const uint64_t start2 = machine2.clock().now();
    again->run();
    EXPECT_EQ(again->memvar("nCount")->as_double(), count);
    EXPECT_EQ(machine2.clock().now() - start2, spent);
}

struct CancelCase {
    const char* name;
    uint16_t key;
    const char* program;
    const char* where;  // empty: the run ends normally
    int last_key;       // LASTKEY() at the end when it does
};

class CancelKeys : public ProgramClock, public testing::WithParamInterface<CancelCase> {};

TEST_P(CancelKeys, StopTheProgramOrArriveAsKeys)
{
    const CancelCase& c = GetParam();
    keys_->push(c.key);
    auto program = load(std::string("PUBLIC nLast := 0\n") + c.program);
    if (*c.where) {
        try {
            program->run();
            FAIL() << "the program was not cancelled";
        } catch (const CancelRun& e) {
            EXPECT_EQ(cancel_message(e), std::string("Cancelled at ") + c.where);
        }
    } else {
        program->run();
        EXPECT_EQ(program->memvar("nLast")->as_double(), c.last_key);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Keys, CancelKeys,
    testing::Values(
        // While it computes: the keyboard is looked at between instructions.
        CancelCase{"AltCInALoop", alt_c_key, "Spin()\nPROCEDURE Spin\nDO WHILE .T.\nENDDO\n", "SPIN (4)", 0},
        CancelCase{"CtrlBreakInALoop", 0x0000, "n := 0\nDO WHILE .T.\n   n++\nENDDO\n", "T (3)", 0},
        // In a key wait.
        CancelCase{"AltCInAWait", alt_c_key, "x := 1\nINKEY(0)\n", "T (3)", 0},
        // SETCANCEL(.F.): the key comes as a key (Alt+C is 256 + its scan
        // code), and the loop ends.
        CancelCase{"AltCAsAKey", alt_c_key, "SETCANCEL(.F.)\nINKEY(0)\nnLast := LASTKEY()\n", "", 302},
        CancelCase{"SetTwelveOff", alt_c_key,
                   "SET(12, .F.)\nDO WHILE INKEY() == 0\nENDDO\nnLast := LASTKEY()\n", "", 302}),
    [](const testing::TestParamInfo<CancelCase>& p) { return std::string(p.param.name); });

TEST_F(ProgramClock, AFrontEndsRequestStopsAComputingProgram)
{
    int turns = 0;
    host_.register_value_function("TURN", [&](const std::vector<Value>&) {
        if (++turns == 1000)
            host_.run_clock().request_cancel();  // as the window does for Alt+C
        return Value();
    });
    auto program = load("DO WHILE .T.\n   TURN()\nENDDO\n");
    EXPECT_THROW(program->run(), CancelRun);
    EXPECT_EQ(turns, 1000);
    // SETCANCEL's default is on, and SETCANCEL gives the old setting.
    auto check = load("PUBLIC lWas := SETCANCEL(.F.), lNow := SETCANCEL()\n");
    check->run();
    EXPECT_TRUE(check->memvar("lWas")->as_logical());
    EXPECT_FALSE(check->memvar("lNow")->as_logical());
}

}  // namespace
}  // namespace dosgfx

