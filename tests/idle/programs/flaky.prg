// A procedure that leaves its first call through BREAK, and one whose first
// call fails: neither is left dead; each comes again a timeout after the
// call that went wrong.
STATIC nCalls := 0

PROCEDURE Main()
   DOIDLE("FLAKY", 5)
   BEGIN SEQUENCE
      ? "key", INKEY(20)
   RECOVER USING cWhy
      ? "the wait was left:", cWhy, "at", SECONDS()
   END SEQUENCE
   ? "key", INKEY(12), "at", SECONDS()
   DOEVERY("EVERY", 2)
   ? "key", INKEY(5), "at", SECONDS()
RETURN

PROCEDURE Flaky(nReason)
   nCalls++
   ? "FLAKY", nReason, "at", SECONDS()
   IF nCalls == 1
      BREAK "by BREAK"
   ENDIF
RETURN

PROCEDURE Every(nReason)
   ? "EVERY", nReason, "at", SECONDS()
RETURN
