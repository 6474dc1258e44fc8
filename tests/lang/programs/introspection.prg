// The language's own functions: TYPE compiles its text, PROCNAME and
// PROCLINE read the calls, PCOUNT counts the arguments; dates.
PROCEDURE Main
   PRIVATE cText := "x", nNumber := 1, aList := {}, bBlock := {|| 1}
   ? TYPE("cText"), TYPE("nNumber + 1"), TYPE("aList"), TYPE("bBlock"), TYPE(".T."), TYPE("NIL")
   ? TYPE("undefined"), TYPE("1 +"), TYPE("NoSuchFunction()"), TYPE("cText + 1")
   Where()
   ? Count(), Count(1), Count(1, 2, 3)
   ? CTOD("03/01/00") - CTOD("02/28/00"), CTOD("12/31/99") + 1, DATE() - DATE()
   ? VALTYPE(CTOD("01/01/90")), CTOD("01/01/90") < CTOD("01/02/90")
RETURN

PROCEDURE Where
   ? PROCNAME(), PROCLINE(), PROCNAME(1), PROCLINE(1), EVAL({|| PROCNAME()})
RETURN

FUNCTION Count(a, b, c)
RETURN PCOUNT()
