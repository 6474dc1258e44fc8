// SET EXACT, SET COLOR (as words, a string, an expression, a macro), SET CURSOR.
PROCEDURE Main
   LOCAL cColour := "W/R"
   SET EXACT ON
   ? "exact on", "abc" = "ab", SET(1)
   SET EXACT OFF
   ? "exact off", "abc" = "ab"
   SET EXACT (1 == 1)
   ? "exact (expression)", SET(1)
   SET EXAC OFF
   ? "abbreviated", SET(1)
   SET COLOR TO GR+/N, N/W
   ? "colour words", SETCOLOR()
   SET COLOR TO "W+/B"
   ? "colour string", SETCOLOR()
   SET COLOR TO (cColour)
   ? "colour expression", SETCOLOR()
   SET COLOUR TO
   ? "colour reset", SETCOLOR()
   SET CURSOR OFF
   ? "cursor", SETCURSOR()
   SET CURSOR ON
   ? "cursor", SETCURSOR()
   // A macro gives the words: PRIVATEs, as macros see them.
   PRIVATE cOn := "ON", cMacro := "GR+/B"
   SET EXACT &cOn
   ? "exact by macro", SET(1)
   SET COLOR TO &cMacro
   ? "colour by macro", SETCOLOR()
RETURN
