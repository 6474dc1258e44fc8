// KEYBOARD, CLEAR TYPEAHEAD, ACCEPT, INPUT, WAIT, SET FUNCTION and SET KEY. (The console echo records the
// bytes written, so a Backspace typed into ACCEPT shows there as the letters
// before and after it; the text accepted has the letter taken back.)
PROCEDURE Main
   LOCAL cName, cKey, n
   KEYBOARD "ab"
   CLEAR TYPEAHEAD
   ? "typeahead", NEXTKEY()
   KEYBOARD "Ad" + CHR(8) + "da" + CHR(13)
   ACCEPT "Name? " TO cName
   ? "accepted", cName, LEN(cName)
   KEYBOARD "y"
   WAIT "Sure? " TO cKey
   ? "wait gave", cKey
   KEYBOARD CHR(13)
   WAIT
   ? "waited"
   // INPUT evaluates what is typed; nothing typed leaves the variable.
   KEYBOARD "6 * 7" + CHR(13)
   INPUT "Number? " TO n
   ? "input", n, VALTYPE(n)
   KEYBOARD CHR(13)
   INPUT "Nothing? " TO n
   ? "empty input keeps", n
   // F1 (key 28) types its text; a ';' in it is Enter.
   SET FUNCTION 1 TO "typed;"
   KEYBOARD CHR(28)
   ACCEPT "F1: " TO cName
   ? "function key", cName
   SET FUNCTION 1 TO
   SET KEY 28 TO ShowKey
   KEYBOARD CHR(28) + "ok" + CHR(13)
   ACCEPT "again: " TO cName
   ? "set key", cName
   SET KEY 28 TO
   ? "no block", SETKEY(28)
RETURN

PROCEDURE ShowKey(cProc, nLine, cVar)
   ?? "[key in", cProc + "]"
RETURN
