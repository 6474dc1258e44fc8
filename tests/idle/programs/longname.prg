// Procedure names count by their first 10 characters: a longer name finds
// the procedure, and the settings show the name as the host keeps it. A
// name whose first 10 characters name no procedure changes nothing.
PROCEDURE Main()
   LOCAL a := DOIDLE("IdleProcedureOfThisProgram", 4)
   ? "before:", a[1]
   a := DOIDLE("IdleProcesses", 1)
   ? "now:", a[1], a[2]
   a := DOIDLE()
   ? "still:", a[1], a[2]
   ? "key", INKEY(9), "at", SECONDS()
RETURN

PROCEDURE IdleProcedureOfThisProgram(nReason)
   ? "IDLEPROCED", nReason, "at", SECONDS()
RETURN
