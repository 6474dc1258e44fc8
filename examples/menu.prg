// A menu in boxes: a framed window grows open in the middle of the screen,
// the arrow keys move the bar, Enter picks an item and Esc leaves. Each
// choice opens a box of its own with a word on it.
//
//   build/dosgfx run examples/menu.prg
//   build/dosgfx run examples/menu.prg --headless --keys 'Down,Down,Enter,wait:1,Enter,Esc'
#include "inkey.ch"

#define DOUBLE_FRAME  CHR(201) + CHR(205) + CHR(187) + CHR(186) + CHR(188) + CHR(205) + CHR(200) + CHR(186)

PROCEDURE Main()
   LOCAL aItems := { "Customers", "Invoices ", "Reports  ", "Quit     " }
   LOCAL nChoice := 1, nKey := 0

   SET COLOR TO "W/B"
   CLS
   @ 0, 0 SAY PADC("Accounts - use the arrows, Enter to choose, Esc to leave", 80) COLOR "N/W"
   GROWBOX(7, 28, 14, 51, "Main menu", DOUBLE_FRAME, .T., "W+/B")
   DO WHILE .T.
      ShowItems(aItems, nChoice)
      nKey := INKEY(0)
      DO CASE
      CASE nKey == K_UP
         nChoice := IIF(nChoice == 1, LEN(aItems), nChoice - 1)
      CASE nKey == K_DOWN
         nChoice := IIF(nChoice == LEN(aItems), 1, nChoice + 1)
      CASE nKey == K_ESC .OR. (nKey == K_ENTER .AND. nChoice == LEN(aItems))
         EXIT
      CASE nKey == K_ENTER
         OTHERBOX(16, 20, 20, 59, TRIM(aItems[nChoice]), , .T., "W+/R")
         @ 18, 22 SAY "You chose " + TRIM(aItems[nChoice]) + "; a key goes on."
         INKEY(0)
         @ 16, 20 CLEAR TO 21, 61
      ENDCASE
   ENDDO
   SET COLOR TO "W/N"
   CLS
   ? "Chosen last:", TRIM(aItems[nChoice])
   RETURN

// The items, the chosen one in the bar's colours.
STATIC PROCEDURE ShowItems(aItems, nChoice)
   LOCAL i
   FOR i := 1 TO LEN(aItems)
      @ 8 + i, 31 SAY " " + aItems[i] + "  " COLOR IIF(i == nChoice, "N/W", "W+/B")
   NEXT
   RETURN
