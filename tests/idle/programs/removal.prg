// SAVER removed before it ever ran is told nothing. Named again, it runs;
// a key makes its next call a 2000, a timeout after the key; removed after
// it ran, it is told once with 3000, and never called again.
PROCEDURE Main()
   DOIDLE("SAVER", 5)
   DOIDLE(NIL)
   ? "key", INKEY(3), "at", SECONDS()
   DOIDLE("SAVER", 5)
   ? "key", INKEY(0), "at", SECONDS()
   ? "key", INKEY(10), "at", SECONDS()
   DOIDLE(NIL)
   ? "key", INKEY(12), "at", SECONDS()
RETURN

PROCEDURE Saver(nReason)
   ? "SAVER", nReason, "at", SECONDS()
RETURN
