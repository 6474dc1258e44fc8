// Arguments by reference are the caller's variables themselves: a write
// before a BREAK stays, a block over the caller's local sees the callee's
// write while the callee runs, two references to one variable are one
// variable, a PRIVATE passed by @ is what the callee's callees see by its
// name, and Jensen's device sums 1/i through the loop variable.
STATIC sShared := 3

PROCEDURE Main
   LOCAL n := 1, a := 10, i, b
   PRIVATE p := "before"
   BEGIN SEQUENCE
      SetAndBreak(@n)
   END SEQUENCE
   ? "kept before BREAK:", n
   n := 1
   b := {|| n}
   Watch(@n, b)
   ? "after:", n
   Twice(@a, @a)
   ? "Twice(@a, @a):", a
   Change(@p)
   ? "the private after:", p
   ? "Jensen:", Sum(@i, 1, 100, {|| 1 / i}) == 5.187377517639621, i
   // Its sixteen digits as STR shows them (the independent compiler's too).
   ? STR(Sum(@i, 1, 100, {|| 1 / i}), 20, 15), STR(5.187377517639621, 20, 15)
   Twice(@sShared, @n)
   ? "a static and a local:", sShared, n
   DO ByParams WITH a
   ? "DO WITH:", a
RETURN

STATIC PROCEDURE SetAndBreak(x)
   x := 42
   BREAK
RETURN

STATIC PROCEDURE Watch(x, bSeen)
   x := 5
   ? "the block sees:", EVAL(bSeen)
RETURN

STATIC PROCEDURE Twice(x, y)
   x := x * 2
   y := y * 2
RETURN

STATIC PROCEDURE Change(x)
   x := "changed"
   Show()
RETURN

STATIC PROCEDURE Show()
   ? "seen by name below:", p
RETURN

STATIC FUNCTION Sum(k, nLow, nHigh, bTerm)
   LOCAL nSum := 0
   FOR k := nLow TO nHigh
      nSum += EVAL(bTerm)
   NEXT
RETURN nSum

PROCEDURE ByParams
   PARAMETERS x
   x := x + 1
RETURN
