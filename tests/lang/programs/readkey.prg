// READKEY() after READs ended by each key, with and without a change to
// the variable (READEXIT on: the arrows end the READ too).
PROCEDURE Main()
LOCAL c, aKeys, i
LOCAL GetList := {}
aKeys := { CHR(13), "x" + CHR(13), CHR(5), "y" + CHR(5), CHR(24), CHR(18), ;
           "v" + CHR(3), CHR(27), "w" + CHR(27), CHR(23), "zzzzz" }
READEXIT(.T.)
? "before", READKEY()
FOR i := 1 TO LEN(aKeys)
   c := "ab   "
   KEYBOARD aKeys[i]
   @ 10, 10 GET c
   READ
   ? i, READKEY(), LASTKEY(), c
NEXT
RETURN
