// The standard commands on memory variables: STORE, DECLARE, DIMENSION,
// RELEASE, SAVE TO, RESTORE FROM, CLEAR MEMORY, DEFAULT.

PROCEDURE Main
   STORE 7 TO x, y, z
   ? "store", x, y, z
   DECLARE aList[3]
   DIMENSION aGrid[2, 2]
   ? "declare", LEN(aList), LEN(aGrid), LEN(aGrid[1]), VALTYPE(aList[1])
   PRIVATE tOne := 1, tTwo := 2, keep := 3
   RELEASE ALL LIKE t*
   ? "release like", tOne, tTwo, keep
   RELEASE keep
   ? "release", keep
   Saving()
   Restoring()
   Defaults()
   Defaults("given", 5)
RETURN

PROCEDURE Saving
   PRIVATE cName := "Ada", nAge := 36.5, lOk := .T., dWhen := CTOD("12/10/15"), aSkip := {1}
   SAVE TO people ALL EXCEPT a*
   SAVE ALL LIKE n* TO ages
RETURN

PROCEDURE Restoring
   RESTORE FROM people
   ? "restored", cName, nAge, lOk, dWhen, TYPE("aSkip")
   RESTORE FROM ages
   ? "without ADDITIVE", TYPE("cName"), nAge
   RESTORE FROM people ADDITIVE
   ? "ADDITIVE", cName, nAge
   CLEAR MEMORY
   ? "cleared", TYPE("cName"), TYPE("nAge")
RETURN

PROCEDURE Defaults(cText, nCount)
   DEFAULT cText TO "default", nCount TO 1
   ? "default", cText, nCount
RETURN
