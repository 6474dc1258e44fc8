// DOIDLE as a host program uses it: scenarios in virtual time, each with the
// log of the procedure calls (reason code, tick count at the start and end
// of each call).
#include <gtest/gtest.h>

#include <stdexcept>

#include "host/host.h"
#include "scenario.h"

namespace dosgfx::testing {
namespace {

// The idle event comes after every 1000 polls without a key, about every
// 1.5 ticks: a call is due at most that much after its time.
constexpr uint32_t idle_event_slack = 2;

// Expects `call` to come `ticks` after `since` (or as soon after as the idle
// event allows).
void expect_due(const ProcedureCall& call, uint32_t since, uint32_t ticks)
{
    expect_after(call, since, ticks, idle_event_slack);
}

TEST(Doidle, SaverAfterSixtySecondsFirstCallThenRepeatsThenAfterAKey)
{
    IdleScenario s;
    s.procedure("SAVER");
    const uint32_t start = s.ticks();
    EXPECT_EQ(s.doidle({str("SAVER"), num(60)}), (Settings{"", 0})) << "the settings before the call";
    EXPECT_EQ(s.doidle({}), (Settings{"SAVER", 1092}));

    s.keys({{200, pc::key::space}});
    s.wait(300);
    ASSERT_EQ(s.codes(), (std::vector<int>{1000, 0, 0, 0, 2000})) << ::testing::PrintToString(s.log());
    const auto& log = s.log();
    // The first idle event finds the timeout passed: the call comes at once.
    EXPECT_LE(log[0].start - start, idle_event_slack) << log[0];
    for (size_t i = 1; i < 4; ++i)
        expect_due(log[i], log[i - 1].end, 1092);
    // 2000: 1092 ticks after the key, which came at 200 seconds.
    const uint32_t key_tick = start + 3641;  // 200 s
    expect_due(log[4], key_tick, 1092);
}

TEST(Doidle, TheTimeoutRunsFromTheEndOfTheCallAndTheProcedureMayWaitForKeys)
{
    // SAVER waits for a key itself (a screen saver does): the idle events of
    // its own wait do not call it again, and the key that ends it is no
    // activity, so its next call is an ordinary repeat (0), due 1092 ticks
    // after that call ended.
    IdleScenario s;
    int depth = 0;
    int deepest = 0;
    s.procedure("SAVER", [&](int code) {
        ++depth;
        deepest = std::max(deepest, depth);
        if (code == 1000)
            s.inkey(0);  // until a key
        --depth;
    });
    s.doidle({str("SAVER"), num(60)});
    s.keys({{100, pc::key::space}});
    s.wait(200);
    ASSERT_EQ(s.codes(), (std::vector<int>{1000, 0})) << ::testing::PrintToString(s.log());
    EXPECT_EQ(deepest, 1) << "not entered again from its own wait";
    const auto& log = s.log();
    EXPECT_GE(log[0].end - log[0].start, 1800u) << "it waited about 100 seconds for the key";
    expect_due(log[1], log[0].end, 1092);
}

TEST(Doidle, ResultArraysAndTimeouts)
{
    // Each case: DOIDLE with `args` after SAVER was set with 60 seconds (so
    // the result is {"SAVER", 1092 ticks}), and the settings then in force.
    struct Case {
        const char* what;
        std::vector<Value> args;
        Settings after;
    };
    const Case cases[] = {
        {"no parameters: nothing changes", {}, {"SAVER", 1092}},
        {"the name alone: 18 ticks", {str("SAVER")}, {"SAVER", 18}},
        {"0.1 seconds: the lower bound, 9 ticks", {str("SAVER"), dec(0.1)}, {"SAVER", 9}},
        {"half a second: 9.1 ticks truncated", {str("SAVER"), dec(0.5)}, {"SAVER", 9}},
        {"0.55 seconds: 10 ticks", {str("SAVER"), dec(0.55)}, {"SAVER", 10}},
        {"negative seconds: 9 ticks", {str("SAVER"), num(-5)}, {"SAVER", 9}},
        {"just within a day's ticks", {str("SAVER"), num(86401)}, {"SAVER", 1573033}},
        {"a day and more: 1573039 ticks", {str("SAVER"), num(86402)}, {"SAVER", 1573039}},
        {"far more than a day", {str("SAVER"), dec(1e300)}, {"SAVER", 1573039}},
        {"seconds not numeric: 18 ticks", {str("SAVER"), str("60")}, {"SAVER", 18}},
        {"seconds NIL: 18 ticks", {str("SAVER"), nil()}, {"SAVER", 18}},
        {"decimals", {str("SAVER"), dec(2.5)}, {"SAVER", 45}},
        {"lower case names the same procedure", {str("saver"), num(30)}, {"SAVER", 546}},
        {"the first 10 characters name it", {str("OTHERSAVERXYZ"), num(30)}, {"OTHERSAVER", 546}},
        {"no such procedure: nothing changes", {str("NOSUCHPROC"), num(30)}, {"SAVER", 1092}},
        {"an empty name: nothing changes", {str(""), num(30)}, {"SAVER", 1092}},
        {"a number for a name with seconds: the timeout alone", {num(5), num(30)}, {"SAVER", 546}},
        {"NIL and seconds: the timeout alone", {nil(), num(30)}, {"SAVER", 546}},
        {"a number for a name alone: nothing changes", {num(5)}, {"SAVER", 1092}},
        {"NIL alone removes the procedure", {nil()}, {"", 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        IdleScenario s;
        s.procedure("SAVER");
        s.procedure("OTHERSAVER");
        s.doidle({str("SAVER"), num(60)});
        EXPECT_EQ(s.doidle(c.args), (Settings{"SAVER", 1092})) << "the result describes the settings before";
        EXPECT_EQ(s.doidle({}), c.after);
    }
}

TEST(Doidle, AtProgramStartTheResultIsEmptyAndNothingIsSet)
{
    IdleScenario s;
    s.procedure("SAVER");
    const Value result = s.call("DOIDLE");
    ASSERT_TRUE(result.is_array());
    ASSERT_EQ(result.as_array().size(), 2u);
    EXPECT_EQ(result.as_array()[0].as_string(), "");
    EXPECT_EQ(result.as_array()[1].as_double(), 0);
    // Names that find nothing, and a removal with nothing set, change nothing.
    s.doidle({str("NOSUCHPROC"), num(1)});
    s.doidle({nil()});
    s.doidle({num(3), num(1)});
    s.wait(10);
    EXPECT_TRUE(s.log().empty()) << ::testing::PrintToString(s.log());
    EXPECT_EQ(s.doidle({}), (Settings{"", 0}));
}

TEST(Doidle, TheShortestTimeoutsComeAsOften)
{
    struct Case {
        std::vector<Value> args;
        uint32_t ticks;
    };
    const Case cases[] = {
        {{str("SAVER")}, 18},
        {{str("SAVER"), dec(0.1)}, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ticks);
        IdleScenario s;
        s.procedure("SAVER");
        s.doidle(c.args);
        s.wait(5);
        const auto& log = s.log();
        ASSERT_GE(log.size(), 5u);
        EXPECT_EQ(log[0].code, 1000);
        for (size_t i = 1; i < log.size(); ++i) {
            EXPECT_EQ(log[i].code, 0);
            expect_due(log[i], log[i - 1].end, c.ticks);
        }
    }
}

TEST(Doidle, RemovedAfterItRanItIsToldOnceAtTheNextEvent)
{
    IdleScenario s;
    s.procedure("SAVER");
    s.doidle({str("SAVER"), num(60)});
    s.wait(1);
    ASSERT_EQ(s.codes(), std::vector<int>{1000});
    EXPECT_EQ(s.doidle({nil()}), (Settings{"SAVER", 1092}));
    const uint32_t removed_at = s.ticks();
    s.wait(200);
    ASSERT_EQ(s.codes(), (std::vector<int>{1000, 3000})) << ::testing::PrintToString(s.log());
    EXPECT_LE(s.log()[1].start - removed_at, idle_event_slack) << "at the next event";
    EXPECT_EQ(s.doidle({}), (Settings{"", 0}));
}

TEST(Doidle, RemovedBeforeItEverRanItIsNotTold)
{
    struct Case {
        const char* what;
        std::vector<std::vector<Value>> calls;  // DOIDLE calls before the removal
    };
    const Case cases[] = {
        {"named once", {{str("SAVER"), num(60)}}},
        {"named, then a new timeout", {{str("SAVER"), num(60)}, {str("SAVER"), num(30)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        IdleScenario s;
        s.procedure("SAVER");
        for (const auto& args : c.calls)
            s.doidle(args);
        s.doidle({nil()});
        s.keys({{1, pc::key::space}});
        s.wait(200);
        EXPECT_TRUE(s.log().empty()) << ::testing::PrintToString(s.log());
    }
}

TEST(Doidle, RemovedAfterItRanAndAKeyCameItIsStillTold)
{
    // A key press (or a new timeout) after the procedure ran leaves a reason
    // pending, but the procedure did run: removing it still ends its service
    // with 3000 (a screen saver cleans up then).
    for (bool new_timeout : {false, true}) {
        SCOPED_TRACE(new_timeout ? "a new timeout" : "a key");
        IdleScenario s;
        s.procedure("SAVER");
        s.doidle({str("SAVER"), num(60)});
        s.wait(1);
        if (new_timeout) {
            s.doidle({str("SAVER"), num(30)});
        } else {
            s.keys({{0, pc::key::space}});
            s.wait(1);
        }
        s.doidle({nil()});
        s.wait(100);
        EXPECT_EQ(s.codes(), (std::vector<int>{1000, 3000})) << ::testing::PrintToString(s.log());
    }
}

TEST(Doidle, AnotherProcedureReplacesIt)
{
    // SAVER is told at the next event of either kind, OTHER's first call
    // comes with 1000 at the next idle event whose time has come: at once
    // when nothing else happens, or a timeout after a key that came first.
    for (bool key_first : {false, true}) {
        SCOPED_TRACE(key_first ? "a key first" : "no key");
        IdleScenario s;
        s.procedure("SAVER");
        s.procedure("OTHER");
        s.doidle({str("SAVER"), num(60)});
        s.wait(1);
        EXPECT_EQ(s.doidle({str("OTHER"), num(60)}), (Settings{"SAVER", 1092}));
        EXPECT_EQ(s.doidle({}), (Settings{"OTHER", 1092})) << "a look at the settings loses no end call";
        const uint32_t replaced_at = s.ticks();
        if (key_first)
            s.keys({{0, pc::key::space}});  // taken by the first poll
        s.wait(key_first ? 160 : 100);
        ASSERT_EQ(s.names(), (std::vector<std::string>{"SAVER", "SAVER", "OTHER", "OTHER"}))
            << ::testing::PrintToString(s.log());
        EXPECT_EQ(s.codes(), (std::vector<int>{1000, 3000, 1000, 0}));
        const auto& log = s.log();
        EXPECT_LE(log[1].start - replaced_at, idle_event_slack) << "at the next event";
        if (key_first)
            expect_due(log[2], replaced_at, 1092);
        else
            EXPECT_EQ(log[2].start, log[1].start) << "in the same idle event";
        expect_due(log[3], log[2].end, 1092);
    }
}

TEST(Doidle, TheSameProcedureWithANewTimeoutIsNotToldAndComesWith2000)
{
    IdleScenario s;
    s.procedure("SAVER");
    s.doidle({str("SAVER"), num(60)});
    s.wait(1);
    EXPECT_EQ(s.doidle({str("SAVER"), num(30)}), (Settings{"SAVER", 1092}));
    s.wait(65);
    ASSERT_EQ(s.codes(), (std::vector<int>{1000, 2000, 0, 0})) << ::testing::PrintToString(s.log());
    const auto& log = s.log();
    EXPECT_LE(ticks_between(log[0].end, log[1].start), 18 + idle_event_slack) << "at the next idle event";
    expect_due(log[2], log[1].end, 546);
    expect_due(log[3], log[2].end, 546);
}

TEST(Doidle, AWaitAcrossMidnight)
{
    // Booted at 23:59:30: the first call comes before midnight, the next one
    // 1092 ticks later, after the count started again at 0.
    IdleScenario s(23 * 3600 + 59 * 60 + 30);
    s.procedure("SAVER");
    s.doidle({str("SAVER"), num(60)});
    s.wait(150);
    ASSERT_EQ(s.codes(), (std::vector<int>{1000, 0, 0})) << ::testing::PrintToString(s.log());
    const auto& log = s.log();
    EXPECT_GT(log[0].start, 1572000u) << "before midnight";
    EXPECT_LT(log[1].start, 1000u) << "after midnight";
    // The elapsed time adds 1573039 to the count that wrapped (a tick short
    // of the day's 1573040).
    const uint32_t elapsed = log[1].start + 1573039 - log[0].end;
    EXPECT_GE(elapsed, 1092u);
    EXPECT_LE(elapsed, 1092u + idle_event_slack);
    expect_due(log[2], log[1].end, 1092);
}

TEST(Doidle, JustAfterMidnightTheFirstCallWaitsForTheTimeout)
{
    // The first call is due when the tick count is a timeout past 0: in the
    // first minute after midnight that is not at once.
    IdleScenario s(10);  // 00:00:10, tick 182
    s.procedure("SAVER");
    s.doidle({str("SAVER"), num(60)});
    s.wait(100);
    ASSERT_FALSE(s.log().empty());
    EXPECT_EQ(s.log()[0].code, 1000);
    EXPECT_GE(s.log()[0].start, 1092u);
    EXPECT_LE(s.log()[0].start, 1092u + idle_event_slack);
}

// Thrown by a procedure to leave as BREAK or QUIT do: not an error.
struct LeaveProgram {};

TEST(Doidle, AProcedureThatFailsOrLeavesIsCalledAgainLater)
{
    // The error (or the leaving) passes out of the key wait to the program;
    // the trigger is not left marked as running, so the procedure comes
    // again a timeout after the failed call ended.
    struct Case {
        const char* what;
        std::function<void()> fail;
    };
    const Case cases[] = {
        {"a host error", [] { throw HostError("SAVER failed"); }},
        {"leaving the program", [] { throw LeaveProgram{}; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        IdleScenario s;
        bool failed = false;
        s.procedure("SAVER", [&](int) {
            if (!failed) {
                failed = true;
                c.fail();
            }
        });
        s.doidle({str("SAVER"), num(60)});
        bool passed_out = false;
        try {
            s.wait(10);
        } catch (const HostError&) {
            passed_out = true;
        } catch (const LeaveProgram&) {
            passed_out = true;
        }
        EXPECT_TRUE(passed_out);
        s.wait(130);
        ASSERT_EQ(s.codes(), (std::vector<int>{1000, 0, 0})) << ::testing::PrintToString(s.log());
        expect_due(s.log()[1], s.log()[0].end, 1092);
    }
}

TEST(Doidle, AnEndCallThatFailsIsNotRepeated)
{
    IdleScenario s;
    s.procedure("SAVER", [](int code) {
        if (code == 3000)
            throw HostError("SAVER failed to end");
    });
    s.doidle({str("SAVER"), num(60)});
    s.wait(1);
    s.doidle({nil()});
    EXPECT_THROW(s.wait(10), HostError);
    s.wait(10);
    EXPECT_EQ(s.codes(), (std::vector<int>{1000, 3000}));
}

TEST(Doidle, KeysOfTheProgramRestartTheTime)
{
    // Keys every 30 seconds: the procedure never comes after its first call.
    IdleScenario s;
    s.procedure("SAVER");
    s.doidle({str("SAVER"), num(60)});
    s.keys({{30, 'a'}, {60, 'b'}, {90, 'c'}, {120, 'd'}});
    s.wait(200);
    ASSERT_EQ(s.codes(), (std::vector<int>{1000, 2000})) << ::testing::PrintToString(s.log());
    // The last key came at 120 seconds.
    expect_due(s.log()[1], s.log()[0].start + 2184, 1092);
}

TEST(Doidle, ANewHostStartsWithNothingSet)
{
    {
        IdleScenario first;
        first.procedure("SAVER");
        first.doidle({str("SAVER"), num(1)});
        first.wait(3);
        EXPECT_FALSE(first.log().empty());
    }
    IdleScenario second;
    second.procedure("SAVER");
    EXPECT_EQ(second.doidle({}), (Settings{"", 0}));
    second.wait(3);
    EXPECT_TRUE(second.log().empty());
}

}  // namespace
}  // namespace dosgfx::testing
