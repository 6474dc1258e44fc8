// INIT procedures run first, then MAIN with the command line's arguments,
// then the EXIT procedures (also after QUIT).
INIT PROCEDURE Setup
   ? "init"
RETURN

EXIT PROCEDURE Finish
   ? "exit"
RETURN

PROCEDURE Helper
   ? "never the start"
RETURN

PROCEDURE Main(a, b, c)
   ? "main", a, b, c, PCOUNT()
   Other()
   QUIT
   ? "not after QUIT"
RETURN
