// OTHERBOX at the edges: with no parameters (the whole screen, blanks in
// 00h, the default frame in the current colour); a shadow cut by the
// screen's right edge under a title wider than the box; a box on the last
// row without a shadow; no blanking steps over text, with a title whose
// first byte is NUL.
#define LINE_FRAME  CHR(218) + CHR(196) + CHR(191) + CHR(179) + CHR(217) + CHR(196) + CHR(192) + CHR(179) + " "

PROCEDURE Main()
   LOCAL cColor, nShape, aKept := {}, aAt := {}, cScreen

   SET COLOR TO "W+/G"
   CLS
   @ 0, 0 SAY "a line the blanks take"
   SETCURSOR(2)
   cColor := SETCOLOR()
   nShape := SETCURSOR()

   OTHERBOX()
   AADD(aKept, Kept(cColor, nShape))
   AADD(aAt, STR(ROW(), 3) + STR(COL(), 3))
   OTHERBOX(15, 50, 21, 78, "At the right edge, with a title wider than the box", LINE_FRAME, .T., "N/W", 3, 0, 0x70)
   AADD(aKept, Kept(cColor, nShape))
   AADD(aAt, STR(ROW(), 3) + STR(COL(), 3))
   OTHERBOX(2, 3, 24, 20, "Bottom", , .T., "GR+/R", 7, 0, 0x1E)
   AADD(aKept, Kept(cColor, nShape))
   AADD(aAt, STR(ROW(), 3) + STR(COL(), 3))
   @ 4, 32 SAY "kept"
   OTHERBOX(3, 30, 6, 45, CHR(0) + "hidden", , .T., "W+/B, GR+/R", 0, 0, 0x1F)
   AADD(aKept, Kept(cColor, nShape))
   AADD(aAt, STR(ROW(), 3) + STR(COL(), 3))
   cScreen := SAVESCREEN(0, 0, MAXROW(), MAXCOL())

   AEVAL(aKept, {|c, i| QOUT("OTHERBOX", i, c, "cursor at", aAt[i])})
   ? "SCREEN", STRTOHEX(cScreen)
RETURN

STATIC FUNCTION Kept(cColor, nShape)
   RETURN iif(SETCOLOR() == cColor .AND. SETCURSOR() == nShape, "kept", "CHANGED")
