PROCEDURE Main
   LOCAL i, n := 0, cOut := ""
   FOR i := 1 TO 10
      IF i % 2 == 0
         LOOP
      ELSEIF i > 7
         EXIT
      ENDIF
      cOut += STR(i, 2)
   NEXT i
   ? cOut, "i after the loop:", i
   FOR i := 10 TO 1 STEP -3
      ?? i
   NEXT
   ?
   FOR i := 1 TO 0
      ? "never"
   NEXT
   DO WHILE .T.
      n++
      IF n >= 3
         EXIT
      ENDIF
   ENDDO
   ? "n", n
   WHILE n > 0
      n--
   END
   ? "n", n
   FOR i := 1 TO 4
      DO CASE
      CASE i == 1
         ? "one"
      CASE i == 2 .OR. i == 3
         ? "two or three"
      OTHERWISE
         ? "other"
      ENDCASE
   NEXT
   DO CASE
   CASE .F.
      ? "never"
   ENDCASE
   IF n == 0 ; ? "zero" ; ELSE ; ? "not zero" ; ENDIF
   ? IIF(n == 0, "iif yes", "iif no"), IF(n != 0, 1, 2)
   // The limit is evaluated again on every pass.
   n := 3
   FOR i := 1 TO n
      n := 2
   NEXT
   ? "passes", i - 1
RETURN
