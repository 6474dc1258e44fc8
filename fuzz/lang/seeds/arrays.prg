PROCEDURE Main
   LOCAL a := {1, {2, "x"}, , {3, 4}}, b, grid[2, 3], i, j
   ? LEN(a), a[2][1] + a[4][2], a[2, 2], a[3]
   a[1] := "one"
   a[4][1] += 10
   a[4, 2]++
   ? a[1], a[4][1], a[4][2]
   b := a
   b[1] := "shared"
   ? a[1], a == b, {1} == {1}
   FOR i := 1 TO 2
      FOR j := 1 TO 3
         grid[i, j] := i * 10 + j
      NEXT
   NEXT
   ? LEN(grid), LEN(grid[1]), grid[2][3]
   ? Total({{1, 2}, {3, {4, 5}}})
   ? {}, LEN({}), LEN({,})
RETURN

// Sums the numbers in nested arrays.
FUNCTION Total(x)
   LOCAL n := 0, i
   IF VALTYPE(x) == "A"
      FOR i := 1 TO LEN(x)
         n += Total(x[i])
      NEXT
      RETURN n
   ENDIF
RETURN x
