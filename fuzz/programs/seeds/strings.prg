FUNCTION Main()
   LOCAL a := {}, i
   FOR i := 1 TO 20
      AADD(a, STR(i) + SUBSTR("abcdef", i % 6, 2))
   NEXT
   ASORT(a,,, {|x, y| x > y})
   ? LEN(a), a[1], UPPER(a[2]), TIME(), DATE(), INKEY(0.5)
   RETURN NIL
