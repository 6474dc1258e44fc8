// GROWBOX from a program: the whole screen with its growing frames (nothing
// erased between them), a one-cell box with only the right strip of its
// shadow, a one-row box that grows sideways only, and one drawn at once over
// text (animate false), each with the colour and cursor shape kept.
#define DOUBLE_FRAME  CHR(201) + CHR(205) + CHR(187) + CHR(186) + CHR(188) + CHR(205) + CHR(200) + CHR(186)

PROCEDURE Main()
   LOCAL cColor, nShape, aKept := {}, nRow, cScreen

   SET COLOR TO "W/N"
   CLS
   SETCURSOR(1)
   cColor := SETCOLOR()
   nShape := SETCURSOR()

   GROWBOX(0, 0, 24, 79, , DOUBLE_FRAME, .F., "BG+/B")
   AADD(aKept, Kept(cColor, nShape))
   GROWBOX(0, 0, 24, 79, "Whole screen", DOUBLE_FRAME, .T., "BG+/B")
   AADD(aKept, Kept(cColor, nShape))
   GROWBOX(20, 5, 20, 5, "T", , .T., "W+/R")
   AADD(aKept, Kept(cColor, nShape))
   GROWBOX(21, 30, 21, 49, "Row", , .T., "N/W")
   AADD(aKept, Kept(cColor, nShape))
   SET COLOR TO "GR+/B"
   cColor := SETCOLOR()
   FOR nRow := 2 TO 6
      @ nRow, 2 SAY REPLICATE("o", 19)
   NEXT
   GROWBOX(2, 2, 6, 20, "Off", "+-+|+-+|", .T., "W+/G", .F.)
   AADD(aKept, Kept(cColor, nShape))
   cScreen := SAVESCREEN(0, 0, MAXROW(), MAXCOL())

   AEVAL(aKept, {|c, i| QOUT("GROWBOX", i, c)})
   ? "SCREEN", STRTOHEX(cScreen)
RETURN

STATIC FUNCTION Kept(cColor, nShape)
   RETURN iif(SETCOLOR() == cColor .AND. SETCURSOR() == nShape, "kept", "CHANGED")
