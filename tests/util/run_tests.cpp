// The utilities called from a host program through `dosgfx run -e`, as a
// user tries them.
#include <gtest/gtest.h>

#include "support/run_dosgfx.h"

namespace {

using dosgfx::testing::run_statements;
using dosgfx::testing::RunResult;

// Runs one program, so state carries from statement to statement: the random draws continue in
// sequence and the sound setting persists. Adding, removing or moving an NRANDOM call shifts the
// later expected numbers.
TEST(RunUtilities, StringsRandomNumbersSoundAndDelays)
{
    // The first four draws, 41, 18467, 6334 and 26500, print modulo 100 as 41, 67, 34 and 0.
    // ASCIISUM adds signed bytes, so 200 and 100 give -56 + 100 = 44. STRTOHEX makes zero bytes
    // visible in the output.
    const RunResult r = run_statements("? ASCIIADD(\"AB\", 257)\n"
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
    // The program's output is attached so that a failed run shows what it printed.
    EXPECT_EQ(r.exit_code, 0) << r.out;
    // Numbers are right-aligned in ten columns, so the spaces matter. ISSOUND(.F.) still prints
    // .T., the setting before the call; the two-argument call leaves it off.
    EXPECT_EQ(r.out, "BC\n"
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
        << r.out;
}

}  // namespace
