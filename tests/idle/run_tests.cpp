// The idle trigger from host programs through `dosgfx run`, with QOUT as the
// procedure: it prints each reason code it is called with, between what the
// program prints itself.
#include <gtest/gtest.h>

#include <string>

#include "support/run_dosgfx.h"

namespace dosgfx::testing {
namespace {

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
    EXPECT_EQ(r.exit_code, 0) << r.out;
    EXPECT_EQ(r.out, "          0.00\n"  // {"", 0}: nothing was set
                     "      1000\n"      // the first idle event
                     "         0\n"      // 60 seconds later
                     "         0\n"      // and 120
                     "         0\n"      // INKEY timed out
                     "QOUT         59.98\n"
                     "      3000\n"      // told at the next event
                     "         0\n"
                     "          0.00          2\n");
}

TEST(IdleRun, AcrossMidnightAndAfterAKey)
{
    // Booted at 23:59:30: the repeat at 60 seconds comes after midnight; the
    // Space at 70 seconds makes the next call a 2000, 60 seconds later.
    const RunResult r = run_statements("DOIDLE(\"qout\", 60)\n"
                                       "? INKEY(0)\n"
                                       "? INKEY(140)\n"
                                       "? DOIDLE(\"QOUT\")[2], DOIDLE(\"QOUT\", 0.1)[2], DOIDLE(\"QOUT\", 90000)[2], DOIDLE()[2]\n",
                                       "--time 23:59:30 --keys 'wait:70,Space'");
    EXPECT_EQ(r.exit_code, 0) << r.out;
    EXPECT_EQ(r.out, "      1000\n"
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
                                       "--keys 'wait:6,a,wait:6,b'");
    EXPECT_EQ(r.exit_code, 0) << r.out;
    EXPECT_EQ(r.out, "      1000\n"  // first poll
                     "         0\n"  // 5 s
                     "        97\n"  // a at 6 s
                     "         0\n"  // 10 s
                     "        98\n"  // b at 12 s
                     "         0\n"  // 15 s
                     "         0\n");
}

TEST(IdleRun, TimeOfDayOption)
{
    const RunResult bad = run_statements("? 1", "--time 24:00:00");
    EXPECT_EQ(bad.exit_code, 2) << bad.out;
    EXPECT_NE(bad.out.find("--time: '24:00:00' is not a time of day"), std::string::npos) << bad.out;
    const RunResult bad_form = run_statements("? 1", "--time 9:00");
    EXPECT_EQ(bad_form.exit_code, 2) << bad_form.out;
}

}  // namespace
}  // namespace dosgfx::testing
