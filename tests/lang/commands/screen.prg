// @ SAY with PICTURE and COLOR, @ CLEAR, @ TO (single, DOUBLE), @ BOX,
// @ row, col alone, CLS and CLEAR SCREEN, SAVE SCREEN and RESTORE SCREEN.
#include "box.ch"

PROCEDURE Main
   LOCAL cSaved
   CLS
   @ 1, 2 SAY 1234.5 PICTURE "9,999.99"
   @ 2, 2 SAY "lower" PICTURE "@!" COLOR "W+/B"
   @ 3, 2 SAY "plain"
   ? "say", Screen(1, 2, 8), Screen(2, 2, 5), Attr(2, 2) == 31, Screen(3, 2, 5), ROW(), COL()
   @ 5, 0 TO 7, 4
   @ 9, 0 TO 11, 4 DOUBLE
   @ 13, 0, 15, 4 BOX B_SINGLE_DOUBLE
   ? "boxes", Screen(5, 0, 1) == CHR(218), Screen(9, 0, 1) == CHR(201), Screen(13, 0, 1) == CHR(214)
   SAVE SCREEN TO cSaved
   @ 1, 0 CLEAR TO 2, 79
   ? "cleared", Screen(1, 2, 8) == SPACE(8), Screen(3, 2, 5)
   @ 3, 4
   ? "row cleared from column 4", Screen(3, 2, 5) == "pl   "
   RESTORE SCREEN FROM cSaved
   ? "restored", Screen(1, 2, 8)
   SAVE SCREEN
   CLEAR SCREEN
   ? "clear screen", ROW(), Screen(1, 2, 8) == SPACE(8)
   RESTORE SCREEN
   ? "restored without a variable", Screen(1, 2, 8)
   // [text] after a word is a string, as in dBase-style code.
   @ 20, 0 SAY [Name:]
   ? "bracket text", Screen(20, 0, 5)
RETURN

FUNCTION Screen(nRow, nCol, nLen)
   LOCAL cCells := SAVESCREEN(nRow, nCol, nRow, nCol + nLen - 1), cText := "", i
   FOR i := 1 TO LEN(cCells) STEP 2
      cText += SUBSTR(cCells, i, 1)
   NEXT
RETURN cText

FUNCTION Attr(nRow, nCol)
RETURN ASC(SUBSTR(SAVESCREEN(nRow, nCol, nRow, nCol), 2, 1))
