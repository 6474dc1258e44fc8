// Commands become calls of the standard functions; what they drew is read
// back from the screen.
#include "box.ch"
PROCEDURE Main
   LOCAL cSaved, cKey
   CLS
   @ 1, 2 SAY "Hello"
   @ 2, 2 SAY "Colour" COLOR "W+/B"
   ? "row after CLS and SAYs", ROW()
   ? Screen(1, 2, 5), Attr(2, 2), Attr(1, 2)
   @ 4, 0 TO 6, 4
   @ 8, 0 TO 10, 4 DOUBLE
   @ 12, 0, 14, 4 BOX B_SINGLE_DOUBLE
   ? Screen(4, 0, 3) == CHR(218) + CHR(196) + CHR(196), Screen(8, 0, 1) == CHR(201), Screen(12, 0, 1) == CHR(214)
   SAVE SCREEN TO cSaved
   @ 1, 0 CLEAR TO 1, 79
   ? "cleared:", Screen(1, 2, 5) == SPACE(5)
   RESTORE SCREEN FROM cSaved
   ? "restored:", Screen(1, 2, 5)
   SET COLOR TO GR+/N, N/W
   ? "colour", SETCOLOR()
   SET COLOR TO
   SET CURSOR OFF
   ? "cursor", SETCURSOR()
   SET CURSOR ON
   ? "cursor", SETCURSOR()
   KEYBOARD "ab"
   CLEAR TYPEAHEAD
   ? "typeahead", NEXTKEY()
   KEYBOARD "xyz"
   ? "keys", CHR(INKEY()), CHR(INKEY())
   WAIT "press" TO cKey
   ? "wait gave", cKey
   SET EXACT ON
   ? "exact on", "abc" = "ab"
   SET EXACT OFF
   ? "exact off", "abc" = "ab"
RETURN

FUNCTION Screen(nRow, nCol, nLen)
   LOCAL cCells := SAVESCREEN(nRow, nCol, nRow, nCol + nLen - 1), cText := "", i
   FOR i := 1 TO LEN(cCells) STEP 2
      cText += SUBSTR(cCells, i, 1)
   NEXT
RETURN cText

FUNCTION Attr(nRow, nCol)
RETURN ASC(SUBSTR(SAVESCREEN(nRow, nCol, nRow, nCol), 2, 1))
