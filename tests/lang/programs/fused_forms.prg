// The machine's fused instructions give what the plain ones give, errors
// included, and charge the virtual time of the instructions they stand for
// (each loop's time is shown).
PROCEDURE Main()
   LOCAL a := {10, 20, 30}, s := {"ab", "c", ""}, i, n, t, x, c
   LOCAL nZero := 0, nTwo := 2

   // An operation with a numeric constant.
   n := 4
   ? (n + 1) % 3, (n + 1) * 2, (n + 1) / 2, (n + 1) - 7, (n + 0.5) * 3
   ? (n - 9) % 4, (n + 1.25) % 2, (n + 1) / 3
   ? (n + 1) % 0, (n + 1) / 0
   ? (n + 1) / nZero, (n + 1) % nZero
   x := DATE()
   ? (x + 1) - x, (n * 1000000000) * 1000000000 > 9007199254740992
   c := "x"
   ? "operation on a string:", Fails({|| (c + "y") * 2})

   // A condition of an operation with constants.
   n := 0
   FOR i := 1 TO 30
      IF (i + 1) % 3 == 0
         n++
      ENDIF
      IF (i - 1) / 4 < 2
         n += 100
      ENDIF
   NEXT
   ? n
   ? IIF((n + 1) % 0 == 0, "zero divisor gives 0", "no")
   ? "condition on a string:", Fails({|| Cond(c)})

   // n += a[i]
   n := 0
   FOR i := 1 TO 3
      n += a[i]
   NEXT
   ? n
   x := ""
   FOR i := 1 TO 3
      x += s[i]
   NEXT
   ? x, LEN(x)
   ? "past the end:", Fails({|| AddAt(a, 4)})
   ? "not an array:", Fails({|| AddAt(5, 1)})

   // Two locals pushed in a row.
   ? Three(n, nTwo, 3), Three(nTwo, n, nZero)

   // What each form charges.
   t := SECONDS()
   n := 0
   FOR i := 1 TO 100000
      n := n + (i + 1) % 7
   NEXT
   ? "operation", STR(SECONDS() - t, 8, 2), n
   t := SECONDS()
   n := 0
   FOR i := 1 TO 100000
      IF (i + 1) % 7 == 0
         n++
      ENDIF
   NEXT
   ? "condition", STR(SECONDS() - t, 8, 2), n
   t := SECONDS()
   n := 0
   FOR i := 1 TO 100000
      n += a[i % 3 + 1]
      n += a[2]
   NEXT
   ? "element", STR(SECONDS() - t, 8, 2), n
   t := SECONDS()
   n := 0
   FOR i := 1 TO 100000
      n := Three(i, n, nTwo)
   NEXT
   ? "call", STR(SECONDS() - t, 8, 2), n
RETURN

FUNCTION Three(a, b, c)
   LOCAL x := a + c, y := b - a
RETURN x + y

FUNCTION Cond(c)
   IF (c + "y") % 3 == 0
      RETURN .T.
   ENDIF
RETURN .F.

FUNCTION AddAt(a, i)
   LOCAL n := 0
   n += a[i]
RETURN n

// The error's description, or "none".
FUNCTION Fails(b)
   LOCAL e, r := "none", old := ERRORBLOCK({|o| BREAK(o)})
   BEGIN SEQUENCE
      EVAL(b)
   RECOVER USING e
      r := e:description + " " + e:operation
   END SEQUENCE
   ERRORBLOCK(old)
RETURN r
