// An idle procedure that waits for a key itself, longer than its own
// timeout: it is not entered again from within its wait, and the key it
// takes does not count as activity, so its next call is a repeat (0), a
// timeout after its call ended.
PROCEDURE Main()
   DOIDLE("WAITER", 10)
   ? "key", INKEY(100), "at", SECONDS()
RETURN

PROCEDURE Waiter(nReason)
   LOCAL nKey
   ? "WAITER", nReason, "at", SECONDS()
   IF nReason == 1000
      nKey := INKEY(0)
      ? "  it took key", nKey, "at", SECONDS()
   ENDIF
RETURN
