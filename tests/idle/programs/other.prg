// OTHER takes SAVER's place: SAVER is told with 3000 at the next event and
// never called again; OTHER's first call is a 1000 at the next idle event.
// Naming OTHER again with a new timeout tells nobody, and its next call
// comes with 2000.
PROCEDURE Main()
   LOCAL a := DOIDLE("SAVER", 5)
   ? "before SAVER:", a[1], a[2]
   ? "key", INKEY(7), "at", SECONDS()
   a := DOIDLE("OTHER", 3)
   ? "before OTHER:", a[1], a[2]
   ? "key", INKEY(4), "at", SECONDS()
   a := DOIDLE("OTHER", 2)
   ? "before the new timeout:", a[1], a[2]
   ? "key", INKEY(5), "at", SECONDS()
RETURN

PROCEDURE Saver(nReason)
   ? "SAVER", nReason, "at", SECONDS()
RETURN

PROCEDURE Other(nReason)
   ? "OTHER", nReason, "at", SECONDS()
RETURN
