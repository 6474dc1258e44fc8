// The display functions called from host programs through `dosgfx run -e`,
// with their results printed, as a user tries them.
#include <gtest/gtest.h>

#include "dosgfx_run.h"

namespace {

using runtest::run;
using runtest::RunResult;

TEST(RunScript, VesaServicesOnBothAdapters)
{
    const std::string script = "? ISVESA(), VESAVER()\n"
                               "? VESAMODE(257), VESAMODE(), VESAMODE(257, 0)\n"
                               "? VESASTART(8, 100), VESASTART(8)\n"
                               // The BIOS reports its own number for 640x480x256.
                               "? VIDEOMODE(3) != 3, VESAMODE()";
    const RunResult svga = run(script);
    EXPECT_EQ(svga.exit_code, 0) << svga.out;
    EXPECT_EQ(svga.out, ".T. 02.00\n"
                        "         3        257        257\n"
                        "NIL NIL\n"
                        ".T.          3\n")
        << svga.out;

    const RunResult vga = run(script, "--adapter vga");
    EXPECT_EQ(vga.exit_code, 0) << vga.out;
    EXPECT_EQ(vga.out, ".F. 00.00\n"
                       "         0          0          0\n"
                       "NIL NIL\n"
                       ".F.          0\n")
        << vga.out;
}

TEST(RunScript, ModesPixelsAndOrigin)
{
    const RunResult r = run("? VIDEOMODE(), VIDEOMODE(0x113), VIDEOMODE()\n"
                            "? GETPIXEL(10, 20), SETORIGIN(5, 2), SETORIGIN(5)\n"
                            "? VIDEOMODE(MCGAMODE()), VIDEOMODE(), EGAMODE(), VGAMODE(), TEXTMODE()\n"
                            "? ALLPLANES(), VINITVIDEO(7)");
    EXPECT_EQ(r.exit_code, 0) << r.out;
    EXPECT_EQ(r.out, "         3          3         19\n"
                     "         0 NIL NIL\n"
                     "        19         19         19         16         18\n"
                     "NIL NIL\n")
        << r.out;
}

TEST(RunScript, PalettesFromAScript)
{
    const RunResult r = run("p := CHR(255) + CHR(128) + CHR(3)\n"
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
    EXPECT_EQ(r.exit_code, 0) << r.out;
    // Register 1 is the BIOS's default blue (00 00 2A) throughout.
    EXPECT_EQ(r.out, "FF8003 3F2000 NIL NIL\n"
                     "       768 .F.\n"
                     "01020300002A\n"
                     "00000000002A\n"
                     "02000100002A\n"
                     ".T.\n")
        << r.out;
}

TEST(RunScript, FadesEndOnAMonochromeScreen)
{
    const RunResult r = run("? VIDEOMODE(7)\n"
                            "DEGRADE(CHR(1) + CHR(2) + CHR(3))\n"
                            "FADEIN(CHR(1) + CHR(2) + CHR(3))\n"
                            "SETORIGIN(1, 1)\n"
                            "? STRTOHEX(SUBSTR(GETPALETTE(), 1, 3))");
    EXPECT_EQ(r.exit_code, 0) << r.out;
    EXPECT_EQ(r.out, "         3\n010203\n") << r.out;
}

}  // namespace
