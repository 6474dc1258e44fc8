// The display functions called from host programs through `dosgfx run -e`,
// with their results printed, as a user tries them.
#include <gtest/gtest.h>

#include <string>

#include "support/run_program.h"

namespace {

using test_support::run_statements;
using test_support::RunResult;

// Runs the same script on the default adapter, which has the VESA extension, and on a plain VGA,
// so each line shows both answers.
TEST(RunScript, VesaServicesOnBothAdapters)
{
    // VESAMODE(257) returns the mode it replaces, 3; the next call reads 257, and with two
    // parameters the function only reads again. VIDEOMODE(3) then reports the BIOS's own number
    // for the mode it replaces, which is not 257, so the script only tests that it differs from 3.
    const std::string script = "? ISVESA(), VESAVER()\n"
                               "? VESAMODE(257), VESAMODE(), VESAMODE(257, 0)\n"
                               "? VESASTART(8, 100), VESASTART(8)\n"
                               // The BIOS reports its own number for 640x480x256.
                               "? VIDEOMODE(3) != 3, VESAMODE()";
    const RunResult svga = run_statements(script);
    EXPECT_EQ(svga.status, 0) << svga.output();
    EXPECT_EQ(svga.output(), ".T. 02.00\n"
                             "         3        257        257\n"
                             "NIL NIL\n"
                             ".T.          3\n")
        << svga.output();

    const RunResult vga = run_statements(script, {"--adapter", "vga"});
    EXPECT_EQ(vga.status, 0) << vga.output();
    // Without the extension no mode was changed, so VIDEOMODE(3) replaces mode 3 and the
    // comparison is false.
    EXPECT_EQ(vga.output(), ".F. 00.00\n"
                            "         0          0          0\n"
                            "NIL NIL\n"
                            ".F.          0\n")
        << vga.output();
}

TEST(RunScript, ModesPixelsAndOrigin)
{
    // Only the low byte of 0x113 counts, so the mode becomes 0x13, printed as 19. Each mode
    // function returns the mode it replaces: EGAMODE gives 19, VGAMODE gives 16 and TEXTMODE gives
    // 18.
    const RunResult r = run_statements("? VIDEOMODE(), VIDEOMODE(0x113), VIDEOMODE()\n"
                                       "? GETPIXEL(10, 20), SETORIGIN(5, 2), SETORIGIN(5)\n"
                                       "? VIDEOMODE(MCGAMODE()), VIDEOMODE(), EGAMODE(), VGAMODE(), TEXTMODE()\n"
                                       "? ALLPLANES(), VINITVIDEO(7)");
    EXPECT_EQ(r.status, 0) << r.output();
    EXPECT_EQ(r.output(), "         3          3         19\n"
                          "         0 NIL NIL\n"
                          "        19         19         19         16         18\n"
                          "NIL NIL\n")
        << r.output();
}

TEST(RunScript, PalettesFromAScript)
{
    // Five bytes load register 0 alone; the 4 and 5 must not reach register 1. DEGRADE then leaves
    // register 0 black and FADEIN brings it to 02 00 01.
    const RunResult r = run_statements("p := CHR(255) + CHR(128) + CHR(3)\n"
                                       "q := PAL8TO6(p)\n"
                                       "? STRTOHEX(p), STRTOHEX(q), PAL8TO6(), PAL8TO6(p, p)\n"
                                       "? LEN(GETPALETTE()), ISSCREEN12()\n"
                                       "SETPALETTE(CHR(1) + CHR(2) + CHR(3) + CHR(4) + CHR(5))\n"
                                       "? STRTOHEX(SUBSTR(GETPALETTE(), 1, 6))\n"
                                       "DEGRADE(CHR(2) + CHR(0) + CHR(1))\n"
                                       "? STRTOHEX(SUBSTR(GETPALETTE(), 1, 6))\n"
                                       "FADEIN(CHR(2) + CHR(0) + CHR(1))\n"
                                       "? STRTOHEX(SUBSTR(GETPALETTE(), 1, 6))\n"
                                       "g := GETPALETTE()\n"
                                       "SETPALETTE(g)\n"
                                       "? GETPALETTE() == g");
    EXPECT_EQ(r.status, 0) << r.output();
    // Register 1 is the BIOS's default blue (00 00 2A) throughout.
    EXPECT_EQ(r.output(), "FF8003 3F2000 NIL NIL\n"
                          "       768 .F.\n"
                          "01020300002A\n"
                          "00000000002A\n"
                          "02000100002A\n"
                          ".T.\n")
        << r.output();
}

TEST(RunScript, FadesEndOnAMonochromeScreen)
{
    // VIDEOMODE(7) moves the status port to 0x3BA, and both fades and SETORIGIN have to return
    // there. A wait on the colour port would hang the script instead of failing a comparison.
    const RunResult r = run_statements("? VIDEOMODE(7)\n"
                                       "DEGRADE(CHR(1) + CHR(2) + CHR(3))\n"
                                       "FADEIN(CHR(1) + CHR(2) + CHR(3))\n"
                                       "SETORIGIN(1, 1)\n"
                                       "? STRTOHEX(SUBSTR(GETPALETTE(), 1, 3))");
    EXPECT_EQ(r.status, 0) << r.output();
    // The 3 is the mode replaced; 010203 is the target that FADEIN reached after DEGRADE had gone
    // to black.
    EXPECT_EQ(r.output(), "         3\n010203\n") << r.output();
}

}  // namespace
