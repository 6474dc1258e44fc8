// A slide show: each picture named on the command line (up to four;
// harley.gif when none is) fades in from black in 640x480 with 256 colours, stays three
// seconds or until a key, and fades out; then the mode the program found is
// set again. The pictures are files of drive C:.
//
//   build/dosgfx run examples/slides.prg --drive assets
//   build/dosgfx run examples/slides.prg --drive assets -- harley.gif harley.gif
PROCEDURE Main(cFirst, cSecond, cThird, cFourth)
   LOCAL aSlides := {}, nPrevious, cPalette, cBlack := REPLICATE(CHR(0), 768), i

   AEVAL({cFirst, cSecond, cThird, cFourth}, {|c| IIF(c == NIL, NIL, AADD(aSlides, c))})
   IF LEN(aSlides) == 0
      aSlides := { "harley.gif" }
   ENDIF
   IF .NOT. ISVESA()
      ? "The slide show needs a VESA BIOS (not --adapter vga)."
      RETURN
   ENDIF
   nPrevious := VESAMODE(257)
   FOR i := 1 TO LEN(aSlides)
      IF .NOT. GIFSHOWVES(aSlides[i])
         VIDEOMODE(nPrevious)
         ? "Cannot show " + aSlides[i]
         RETURN
      ENDIF
      cPalette := GETPALETTE()
      SETPALETTE(cBlack)
      FADEIN(cPalette)
      INKEY(3)
      DEGRADE(cPalette)
   NEXT
   VIDEOMODE(nPrevious)
   ? "Shown:", LEN(aSlides), "slides"
   RETURN
