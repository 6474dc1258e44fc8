// KEYBOARD, CLEAR TYPEAHEAD, ACCEPT, INPUT and WAIT. (The console echo records the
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
RETURN
