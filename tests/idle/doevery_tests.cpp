// DOEVERY: a procedure every n seconds whatever the keys, run from the hook
// list the key wait runs on every poll, in place of the keyboard module's
// entry, which still runs after it.
#include <gtest/gtest.h>

#include <algorithm>

#include "host/host_impl.h"
#include "scenario.h"

namespace dosgfx::testing {
namespace {

// The hook list runs on every poll: a call is due within a tick of its time.
constexpr uint32_t poll_slack = 1;

void expect_every(const ProcedureCall& call, uint32_t since, uint32_t ticks)
{
    expect_after(call, since, ticks, poll_slack);
}

TEST(Doevery, EveryTenSecondsWhateverTheKeys)
{
    IdleScenario s;
    s.procedure("TICK");
    const uint32_t start = s.ticks();
    EXPECT_EQ(s.doevery({str("TICK"), num(10)}), (Settings{"", 0}));
    EXPECT_EQ(s.doevery({}), (Settings{"TICK", 182}));
    s.keys({{3, 'a'}, {6, 'b'}, {9, 'c'}, {12, 'd'}, {15, 'e'}, {18, 'f'}, {21, 'g'}, {24, 'h'}});
    s.wait(35);
    ASSERT_EQ(s.codes(), (std::vector<int>{1000, 0, 0, 0})) << ::testing::PrintToString(s.log());
    const auto& log = s.log();
    EXPECT_LE(log[0].start - start, poll_slack) << "at the first poll";
    for (size_t i = 1; i < log.size(); ++i)
        expect_every(log[i], log[i - 1].end, 182);
}

TEST(Doevery, ChainedToTheEntryItReplacedSoTheIdleEventGoesOn)
{
    // The keyboard module's bookkeeping (which raises the idle event) runs
    // after DOEVERY's check, so DOIDLE keeps working beside it, and the
    // list does not grow.
    IdleScenario s;
    s.procedure("TICK");
    s.procedure("SAVER");
    int before = 0;
    s.host().impl().events.hook_list(&before);
    s.doevery({str("TICK"), num(10)});
    s.doidle({str("SAVER"), num(30)});
    int after = 0;
    s.host().impl().events.hook_list(&after);
    EXPECT_EQ(after, before);
    const uint64_t raised = s.host().impl().keywait.idle_events_raised();
    s.wait(65);
    EXPECT_GT(s.host().impl().keywait.idle_events_raised(), raised + 500);
    const auto names = s.names();
    EXPECT_EQ(std::count(names.begin(), names.end(), "TICK"), 7) << "at 0, 10, ..., 60 seconds";
    EXPECT_EQ(std::count(names.begin(), names.end(), "SAVER"), 3) << "at 0, 30 and 60 seconds";
}

TEST(Doevery, ANewTimeoutComesWith2000AndRemovalIsTold)
{
    IdleScenario s;
    s.procedure("TICK");
    s.doevery({str("TICK"), num(10)});
    s.wait(1);
    EXPECT_EQ(s.doevery({str("TICK"), num(5)}), (Settings{"TICK", 182}));
    s.wait(6);
    EXPECT_EQ(s.doevery({nil()}), (Settings{"TICK", 91}));
    s.wait(30);
    EXPECT_EQ(s.codes(), (std::vector<int>{1000, 2000, 0, 3000})) << ::testing::PrintToString(s.log());
}

TEST(Doevery, AProcedureThatWaitsIsNotEnteredAgainAndOneThatFailsComesAgain)
{
    IdleScenario s;
    int depth = 0;
    int deepest = 0;
    bool failed = false;
    s.procedure("TICK", [&](int code) {
        ++depth;
        deepest = std::max(deepest, depth);
        if (code == 1000)
            s.inkey(20.0);  // 20 seconds of its own key wait
        --depth;
        if (code == 0 && !failed) {
            failed = true;
            throw HostError("TICK failed");
        }
    });
    s.doevery({str("TICK"), num(10)});
    s.wait(25);
    EXPECT_EQ(deepest, 1);
    EXPECT_THROW(s.wait(20), HostError);
    s.wait(15);
    ASSERT_EQ(s.codes(), (std::vector<int>{1000, 0, 0})) << ::testing::PrintToString(s.log());
    expect_every(s.log()[1], s.log()[0].end, 182);
    expect_every(s.log()[2], s.log()[1].end, 182);
}

TEST(Doevery, AProgramThatNeverLooksAtTheKeyboardRunsNothing)
{
    IdleScenario s;
    s.procedure("TICK");
    s.procedure("SAVER");
    s.doevery({str("TICK"), num(1)});
    s.doidle({str("SAVER"), num(1)});
    s.machine().clock().advance(pc::seconds_to_cycles(60));  // computing, no key wait
    EXPECT_TRUE(s.log().empty());
    s.inkey(std::nullopt);  // one look: INKEY()
    EXPECT_EQ(s.names(), std::vector<std::string>{"TICK"}) << "one poll runs the hook list once";
}

}  // namespace
}  // namespace dosgfx::testing
