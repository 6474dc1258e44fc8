// KEYBOARD, CLEAR TYPEAHEAD, ACCEPT and WAIT. (The console echo records the
// bytes written, so a Backspace typed into ACCEPT shows there as the letters
// before and after it; the text accepted has the letter taken back.)
PROCEDURE Main
   LOCAL cName, cKey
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
RETURN
