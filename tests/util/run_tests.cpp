// The utilities called from a host program through `dosgfx run -e`, as a
// user tries them.
#include <gtest/gtest.h>

#include "support/run_program.h"

namespace {

using test_support::run_statements;
using test_support::RunResult;

TEST(RunUtilities, StringsRandomNumbersSoundAndDelays)
{
    const RunResult r =
        run_statements("? ASCIIADD(\"AB\", 257)\n"
                       "? NRANDOM(100)\n"
                       "? NRANDOM(100)\n"
                       "? NRANDOM(100)\n"
                       "? NRANDOM(100)\n"
                       "x := \"AB\"\n"
                       "? ASCIIADD(x, 1), x, ASCIIADD(x), ASCIIADD(\"AZ\", -65) == \"\"\n"
                       "? ASCIISUM(CHR(200) + CHR(100)), ASCIIPUT(\"abc\", 1, 65), ASCIIPUT(\"abc\", 0, 65), "
                       "STRTOHEX(ASCIIPUT(\"abc\", 1, 0))\n"
                       "? ASCIIGET(\"abc\", 0), ASCIIGET(\"abc\", 4), ASCIIGET(CHR(255), 1), ASCIIGET(\"abc\", 2)\n"
                       "? ODDCHARS(\"abcde\"), EVENCHARS(\"abcde\"), INTERLEAVE(\"abc\", \"12\"), "
                       "INTERLEAVE(\"ab\", \"1234\"), STRTOHEX(INTERLEAVE(\"abc\", \"\"))\n"
                       // Draws 5, 6 and 7 of the run: 19169 (no result), 15724, 11478.
                       "? NRANDOM(0), NRANDOM(1), NRANDOM(-1)\n"
                       "? ISSOUND(), ISSOUND(.F.), ISSOUND(), ISSOUND(.T., .T.), ISSOUND()\n"
                       "? FINEDELAY(1000), FINEDELAY(-1), FINEDELAY()");
    EXPECT_EQ(r.status, 0) << r.output();
    EXPECT_EQ(r.output(), "BC\n"
                          "        41\n"
                          "        67\n"
                          "        34\n"
                          "         0\n"
                          "BC AB NIL .T.\n"
                          "        44 Abc abc 006263\n"
                          "NIL NIL         -1         98\n"
                          "ace bd a1b2c1 a1b2a3 61006200\n"
                          "NIL          0      11478\n"
                          ".T. .T. .F. .F. .F.\n"
                          "NIL NIL NIL\n")
        << r.output();
}

// Examples as a user types them, each a run of its own: the random sequence
// starts afresh in every run, and nothing the library does before the
// program (INIT$, with or without the banner, arming SCRSAVER, which is told
// 1000 or 3000 and draws nothing then) takes a draw from it.
TEST(RunUtilities, CommandLineExamples)
{
    struct Case {
        const char* what;
        std::vector<std::string> args;
        const char* expected;
    };
    const Case cases[] = {
        {"ASCIIADD with 257", {"-e", "? ASCIIADD(\"AB\", 257)"}, "BC\n"},
        {"NRANDOM four times",
         {"-e", "? NRANDOM(100)", "-e", "? NRANDOM(100)", "-e", "? NRANDOM(100)", "-e", "? NRANDOM(100)"},
         "        41\n        67\n        34\n         0\n"},
        {"after the banner", {"-e", "? NRANDOM(100)", "--keys", "Enter", "--", "/BANNER"},
         "dosgfx graphics and screen library for the host runtime (c) 2026 the dosgfx developers\n"
         "        41\n"},
        {"after SCRSAVER's first call", {"-e", "? INKEY(30), NRANDOM(100)"}, "         0         41\n"},
        {"after SCRSAVER was removed", {"-e", "DOIDLE(NIL)", "-e", "? INKEY(3), NRANDOM(100)"},
         "         0         41\n"},
        {"in protected mode", {"--dpmi", "-e", "? NRANDOM(100), ASCIIADD(\"AB\", 257)"}, "        41 BC\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args = {"run", "--headless"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const test_support::RunResult r = test_support::run_dosgfx(args);
        EXPECT_EQ(r.status, 0) << r.output();
        EXPECT_EQ(r.out, c.expected) << r.err;
        EXPECT_EQ(r.err, "");
    }
}

}  // namespace
