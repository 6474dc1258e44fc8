// A screen saver armed for 60 idle seconds: it waits for a key itself the
// first time, so its own wait neither calls it again nor counts as activity.
PROCEDURE Main()
   LOCAL aOld := DOIDLE("SAVER", 60)
   ? "armed; before:", aOld[1], aOld[2]
   ? "key", INKEY(200), "at", SECONDS()
   aOld := DOIDLE()
   ? "now:", aOld[1], aOld[2]
   DOIDLE(NIL)
   ? "key", INKEY(10), "at", SECONDS()
RETURN

PROCEDURE Saver(nReason)
   ? "SAVER", nReason, "at", SECONDS()
   IF nReason == 1000
      ? "  saver took key", INKEY(0), "at", SECONDS()
   ENDIF
RETURN
