// The screen's cells as text: each row's characters (others as {hex}) and its colour runs.
PROCEDURE Dump(t, l, b, r)
   LOCAL i, j, s, x, a, n, c, p
   FOR i := t TO b
      s := SAVESCREEN(i, l, i, r) ; x := '' ; a := '' ; n := 0 ; p := -1
      FOR j := 1 TO LEN(s) STEP 2
         x += Shown(SUBSTR(s, j, 1))
         c := ASC(SUBSTR(s, j + 1, 1))
         IF c != p .AND. n > 0
            a += ' ' + LTRIM(STR(p)) + 'x' + LTRIM(STR(n)) ; n := 0
         ENDIF
         p := c ; n++
      NEXT
      a += ' ' + LTRIM(STR(p)) + 'x' + LTRIM(STR(n))
      OUTSTD('[' + x + ']' + a + CHR(10))
   NEXT
   RETURN
FUNCTION Skipper(n, x, nLen)
   LOCAL nOld := n
   n := MAX(1, MIN(nLen, n + x))
   RETURN n - nOld
FUNCTION Shown(ch)
   LOCAL c := ASC(ch)
   IF c < 32 .OR. c > 126
      RETURN '{' + SUBSTR('0123456789ABCDEF', INT(c / 16) + 1, 1) + SUBSTR('0123456789ABCDEF', c % 16 + 1, 1) + '}'
   ENDIF
   RETURN ch
