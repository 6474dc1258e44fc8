// Plays an FLI animation the way a program of the period would: mode 13h,
// FLIPLAY twice over, then the mode it found. ball.fli is made by
// scripts/make-fli.py (a bouncing ball of our own).
//
//   scripts/make-fli.py examples/ball.fli
//   build/dosgfx run examples/ball.prg --drive examples
PROCEDURE Main()
   LOCAL nPrevious := VIDEOMODE()
   LOCAL lWhole

   VIDEOMODE(0x13)
   lWhole := FLIPLAY("ball.fli", 2)
   VIDEOMODE(nPrevious)
   IF lWhole
      ? "ball.fli played twice"
   ELSE
      ? "ball.fli could not be played (made by scripts/make-fli.py?)"
   ENDIF
   RETURN
