// A menu of the kind such programs have: boxes, @ SAYs, a highlight moved
// with the arrow keys, Enter to choose and Esc to leave. Each choice runs a
// piece of work; what happened is printed when the menu closes.
#include "inkey.ch"
#include "box.ch"
#include "setcurs.ch"

#define MENU_TOP    3
#define MENU_LEFT   10
#define NORMAL      "W/B"
#define HILITE      "N/W"

STATIC aLog := {}

PROCEDURE Main()
   LOCAL aItems := {{"Factorials", {|| Factorials()}}, ;
                    {"Sort people", {|| SortPeople()}}, ;
                    {"Recover", {|| Recovering()}}, ;
                    {"Quit", NIL}}
   LOCAL nChoice := 1, nKey := 0, cScreen
   PRIVATE cTitle := "Main menu"
   SET CURSOR OFF
   CLS
   SAVE SCREEN TO cScreen
   DO WHILE .T.
      DrawMenu(aItems, nChoice)
      nKey := INKEY(0)
      DO CASE
      CASE nKey == K_DOWN
         nChoice := IIF(nChoice == LEN(aItems), 1, nChoice + 1)
      CASE nKey == K_UP
         nChoice := IIF(nChoice == 1, LEN(aItems), nChoice - 1)
      CASE nKey == K_ENTER
         IF aItems[nChoice][2] == NIL
            EXIT
         ENDIF
         EVAL(aItems[nChoice][2])
      CASE nKey == K_ESC
         EXIT
      ENDCASE
   ENDDO
   RESTORE SCREEN FROM cScreen
   SET CURSOR ON
   AEVAL(aLog, {|cLine| QOUT(cLine)})
   ? "title at the end:", cTitle
RETURN

STATIC PROCEDURE DrawMenu(aItems, nChoice)
   LOCAL i
   @ MENU_TOP - 1, MENU_LEFT - 2, MENU_TOP + LEN(aItems), MENU_LEFT + 20 BOX B_DOUBLE + " " COLOR NORMAL
   @ MENU_TOP - 1, MENU_LEFT SAY " " + cTitle + " " COLOR NORMAL
   FOR i := 1 TO LEN(aItems)
      @ MENU_TOP + i - 1, MENU_LEFT SAY PADR(aItems[i][1], 16) COLOR IIF(i == nChoice, HILITE, NORMAL)
   NEXT
RETURN

STATIC PROCEDURE Log(cText)
   AADD(aLog, cText)
RETURN

// Recursion.
STATIC FUNCTION Factorial(n)
RETURN IIF(n <= 1, 1, n * Factorial(n - 1))

STATIC PROCEDURE Factorials()
   LOCAL i, cLine := "factorials:"
   FOR i := 1 TO 10
      cLine += " " + LTRIM(STR(Factorial(i)))
   NEXT
   Log(cLine)
RETURN

// Arrays of arrays sorted with a block.
STATIC PROCEDURE SortPeople()
   LOCAL aPeople := {{"Smith", 42}, {"Jones", 35}, {"Brown", 51}, {"Adams", 35}}
   LOCAL cLine := "by age:"
   ASORT(aPeople, , , {|a, b| IIF(a[2] == b[2], a[1] < b[1], a[2] < b[2])})
   AEVAL(aPeople, {|p| cLine += " " + p[1] + "(" + LTRIM(STR(p[2])) + ")"})
   Log(cLine)
RETURN

// A fault deep down recovered by BREAK; a PRIVATE changed below is
// restored when its owner returns.
STATIC PROCEDURE Recovering()
   LOCAL xResult
   BEGIN SEQUENCE
      Divide(10, 0)
      Log("not reached")
   RECOVER USING xResult
      Log("recovered: " + xResult)
   END SEQUENCE
   ShadowTitle()
RETURN

STATIC FUNCTION Divide(a, b)
   IF b == 0
      BREAK "division by zero refused"
   ENDIF
RETURN a / b

STATIC PROCEDURE ShadowTitle()
   PRIVATE cTitle := "Shadowed"
   Log("inside: " + cTitle)
RETURN
