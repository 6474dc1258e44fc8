// The box functions called from a host program through `dosgfx run -e`, the
// screen read back with SAVESCREEN, as a user tries them.
#include <gtest/gtest.h>

#include "support/run_dosgfx.h"

namespace {

using dosgfx::testing::run_statements;
using dosgfx::testing::RunResult;

TEST(RunBoxes, BoxesShadowsAndTitlesLeaveColourAndCursorAlone)
{
    const RunResult r = run_statements("SETCOLOR(\"W+/B\")\n"
                            "SETCURSOR(3)\n"
                            "OTHERBOX(2, 5, 4, 10, \"Hi\", , .T., \"GR+/R\", 2, 1, 0x17)\n"
                            "a := SAVESCREEN(2, 5, 2, 10)\n"
                            "b := SAVESCREEN(3, 5, 3, 12)\n"
                            "c := SAVESCREEN(5, 5, 5, 12)\n"
                            "p := STR(ROW()) + STR(COL())\n"
                            "GROWBOX(10, 20, 14, 30, \"Grow\", \"+-+|+-+|\", .F., \"W/R\", .F.)\n"
                            "d := SAVESCREEN(10, 20, 10, 30)\n"
                            "? SETCOLOR(), SETCURSOR(), p\n"
                            "? STRTOHEX(a)\n"
                            "? STRTOHEX(b)\n"
                            "? STRTOHEX(c)\n"
                            "? STRTOHEX(d)\n"
                            "? OTHERBOX(-1, 0, 5, 5), GROWBOX(5, 5, 2, 2)");
    EXPECT_EQ(r.exit_code, 0) << r.out;
    EXPECT_EQ(r.out,
              // Colour and cursor shape as before; the cursor after the title.
              "W+/B,N/W,N/N,N/N,N/W          3          2        10\n"
              // The title " Hi " over the top edge, in GR+/R (4Eh).
              "DA4E204E484E694E204EBF4E\n"
              // Blanks in 17h inside; the right shadow strip (08h) beside it.
              "B34E2017201720172017B34E20082008\n"
              // The row under the box darkened from two columns right of its left edge.
              "20072007200820082008200820082008\n"
              "2B472D472047474772476F47774720472D472D472B47\n"
              "NIL NIL\n")
        << r.out;
}

}  // namespace
