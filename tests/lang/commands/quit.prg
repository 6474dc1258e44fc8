// QUIT ends the program from anywhere; the EXIT procedures still run.
PROCEDURE Main
   ? "before"
   Deeper()
   ? "never"
RETURN

PROCEDURE Deeper
   ? "in Deeper"
   QUIT
RETURN

EXIT PROCEDURE Done
   ? "exit procedure"
RETURN
