// The idle trigger from host programs through `dosgfx run`, with QOUT as the
// procedure: it prints each reason code it is called with, between what the
// program prints itself.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/temp_folder.h"

namespace dosgfx::testing {
namespace {

using test_support::run_dosgfx;
using test_support::run_statements;
using test_support::RunResult;

TEST(IdleRun, SettingsWaitsAndRemoval)
{
    const RunResult r = run_statements("a := DOIDLE(\"QOUT\", 60)\n"
                                       "? a[1], a[2]\n"
                                       "? INKEY(130)\n"
                                       "a := DOIDLE(NIL)\n"
                                       "? a[1], a[2]\n"
                                       "? INKEY(10)\n"
                                       "a := DOIDLE()\n"
                                       "? a[1], a[2], LEN(a)\n");
    EXPECT_EQ(r.status, 0) << r.output();
    EXPECT_EQ(r.output(), "SCRSAVER         59.98\n"  // the library's screen saver, armed by INIT$
                          "      1000\n"              // the first idle event
                          "         0\n"              // 60 seconds later
                          "         0\n"              // and 120
                          "         0\n"              // INKEY timed out
                          "QOUT         59.98\n"
                          "      3000\n"  // told at the next event
                          "         0\n"
                          "          0.00          2\n");
}

TEST(IdleRun, AcrossMidnightAndAfterAKey)
{
    // Booted at 23:59:30: the repeat at 60 seconds comes after midnight; the
    // Space at 70 seconds makes the next call a 2000, 60 seconds later.
    const RunResult r =
        run_statements("DOIDLE(\"qout\", 60)\n"
                       "? INKEY(0)\n"
                       "? INKEY(140)\n"
                       "? DOIDLE(\"QOUT\")[2], DOIDLE(\"QOUT\", 0.1)[2], DOIDLE(\"QOUT\", 90000)[2], DOIDLE()[2]\n",
                       {"--time", "23:59:30", "--keys", "wait:70,Space"});
    EXPECT_EQ(r.status, 0) << r.output();
    EXPECT_EQ(r.output(), "      1000\n"
                          "         0\n"
                          "        32\n"
                          "      2000\n"
                          "         0\n"
                          "         0\n"
                          // 1092, 18, 9 and 1573039 ticks in seconds.
                          "        59.98          0.99          0.49      86401.32\n");
}

TEST(IdleRun, EveryFiveSecondsThroughKeys)
{
    const RunResult r = run_statements("DOEVERY(\"QOUT\", 5)\n"
                                       "? INKEY(0)\n"
                                       "? INKEY(0)\n"
                                       "? INKEY(4)\n",
                                       {"--keys", "wait:6,a,wait:6,b"});
    EXPECT_EQ(r.status, 0) << r.output();
    EXPECT_EQ(r.output(), "      1000\n"  // first poll
                          "         0\n"  // 5 s
                          "        97\n"  // a at 6 s
                          "         0\n"  // 10 s
                          "        98\n"  // b at 12 s
                          "         0\n"  // 15 s
                          "         0\n");
}

TEST(IdleRun, TimeOfDayOption)
{
    const RunResult bad = run_statements("? 1", {"--time", "24:00:00"});
    EXPECT_EQ(bad.status, 2) << bad.output();
    EXPECT_NE(bad.output().find("--time: '24:00:00' is not a time of day"), std::string::npos) << bad.output();
    const RunResult bad_form = run_statements("? 1", {"--time", "9:00"});
    EXPECT_EQ(bad_form.status, 2) << bad_form.output();
}

// Programs of their own with procedures as the idle procedures: each
// programs/NAME.prg run with its keys and options prints programs/NAME.out.
// INIT$ has armed the library's SCRSAVER before each program starts; the
// program's own DOIDLE takes its place (SCRSAVER's 3000 shows nothing).
TEST(IdleRun, Programs)
{
    struct Case {
        const char* name;
        const char* keys;
        const char* options;
    };
    const Case cases[] = {
        // The saver takes the Space at 30 s in its own wait; the Enter at
        // 130 s ends the program's wait.
        {"saver", "wait:30,Space,wait:100,Enter", ""},
        // BREAK out of the first call, caught by the program; DOEVERY beside.
        {"flaky", "", ""},
        // The procedure's own wait of 30 s outlasts its timeout of 10 s: not
        // entered again, and the Space it takes is no activity (a 0 follows,
        // not a 2000); the a at 70 s ends the program's wait.
        {"waiter", "wait:30,Space,wait:40,a", ""},
        // Removed before it ran and after; a 2000 after the Space at 12 s.
        {"removal", "wait:12,Space", ""},
        // OTHER replacing SAVER, then OTHER with a new timeout.
        {"other", "", ""},
        // Names of more than 10 characters.
        {"longname", "", ""},
        // The wait across midnight.
        {"midnight", "", "--time 23:59:30"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string base = std::string(DOSGFX_SOURCE_DIR) + "/tests/idle/programs/" + c.name;
        std::ifstream expected_file(base + ".out", std::ios::binary);
        ASSERT_TRUE(expected_file) << base << ".out";
        const std::string expected((std::istreambuf_iterator<char>(expected_file)), std::istreambuf_iterator<char>());
        std::vector<std::string> args = {"run", "--headless", base + ".prg"};
        if (*c.keys)
            args.insert(args.end(), {"--keys", c.keys});
        for (std::string& word : test_support::words(c.options))
            args.push_back(std::move(word));
        const RunResult r = run_dosgfx(args);
        EXPECT_EQ(r.status, 0) << r.output();
        EXPECT_EQ(r.output(), expected);
    }
}

TEST(IdleRun, AnErrorInTheProcedureIsTheHostsAndEndsTheRun)
{
    const test_support::TempFolder folder("idle");
    const auto program = folder.write("failing.prg", "PROCEDURE Main()\n"
                                                     "   DOIDLE(\"FAILING\", 5)\n"
                                                     "   ? \"key\", INKEY(20)\n"
                                                     "RETURN\n"
                                                     "PROCEDURE Failing(nReason)\n"
                                                     "   ? \"FAILING\", nReason\n"
                                                     "   ? 1 + \"a\"\n"
                                                     "RETURN\n");
    const RunResult r = run_dosgfx({"run", "--headless", program.string()});
    EXPECT_EQ(r.status, 1) << r.output();
    EXPECT_NE(r.output().find("FAILING       1000"), std::string::npos) << r.output();
    EXPECT_NE(r.output().find("type mismatch"), std::string::npos) << r.output();
    EXPECT_NE(r.output().find("called from MAIN line 3"), std::string::npos) << r.output();
}

}  // namespace
}  // namespace dosgfx::testing
