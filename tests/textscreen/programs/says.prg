// OTHERBOX between @ SAY and SET COLOR: a box with a title, a shadow over
// a line of text and a colour text of three pairs, of which the first is
// the box colour. The colour and the cursor shape are the program's again
// after the call; what the program writes next is in its own colour.
PROCEDURE Main()
   LOCAL cColor, nShape, cKept, nRow, nCol, cScreen

   SET COLOR TO "W/B"
   CLS
   @ 1, 2 SAY "Before the box"
   @ 9, 0 SAY REPLICATE("x", 80)
   SET COLOR TO "GR+/N,N/W"
   SETCURSOR(3)
   cColor := SETCOLOR()
   nShape := SETCURSOR()

   OTHERBOX(3, 10, 8, 29, "Title", , .T., "W+/R, N/W, GR+/B", 4, 1, 0x4F)
   cKept := Kept(cColor, nShape)
   nRow := ROW()
   nCol := COL()
   @ 10, 10 SAY "after"
   cScreen := SAVESCREEN(0, 0, MAXROW(), MAXCOL())

   ? "OTHERBOX:", cKept, "cursor at", nRow, nCol
   ? "colour", SETCOLOR(), "cursor", SETCURSOR()
   ? "SCREEN", STRTOHEX(cScreen)
RETURN

STATIC FUNCTION Kept(cColor, nShape)
   RETURN iif(SETCOLOR() == cColor .AND. SETCURSOR() == nShape, "kept", "CHANGED")
