STATIC sFile := "file static"

PROCEDURE Main
   LOCAL nLocal := 1
   PRIVATE pShared := "private of main"
   PUBLIC gPublic
   ? "public starts as", gPublic
   ? sFile, Counter(), Counter(), Counter()
   Callee()
   ? "after callee:", pShared
   Assigns()
   ? "made by assignment in Assigns is gone:", TYPE("pMade")
   DO ByParameters WITH "one", nLocal
   ? "DO WITH passes variables by reference:", nLocal
   Twice(@nLocal)
   ? "@ passes by reference:", nLocal
   ? "and without @ by value:", Twice(nLocal), nLocal
   nOther := 7
   Twice(@nLocal, @nOther)
   ? "a reference past the parameters is left alone:", nLocal, nOther
RETURN

FUNCTION Counter()
   STATIC nCount := 0
   nCount++
RETURN nCount

PROCEDURE Callee
   ? "callee sees", pShared
   PRIVATE pShared := "private of callee"
   Inner()
RETURN

PROCEDURE Inner
   ? "inner sees", pShared
   pShared := "changed by inner"
RETURN

PROCEDURE Assigns
   pMade := 5
   ? "made:", pMade
RETURN

PROCEDURE ByParameters
   PARAMETERS cFirst, nSecond
   ? "parameters:", cFirst, nSecond
   nSecond := 42
RETURN

FUNCTION Twice(n)
   n := n * 2
RETURN n
