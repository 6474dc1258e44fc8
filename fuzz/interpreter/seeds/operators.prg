a := 0x101 * 1.5 / 3 - -2
? a >= 1 .AND. .NOT. a == 2 .OR. "ab" = "a"
b = "x  " - "y"; ? b <> "q", b # NIL, b != "x"
