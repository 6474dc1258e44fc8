// The error system: the Error object's variables, ERRORBLOCK, each kind of
// runtime error through the block with its codes, BREAK to RECOVER USING,
// a block's value in place of a function's result, the default block's 0
// for a zero divisor, and sends: chained, assigned, to a block, to NIL.
#include "error.ch"

PROCEDURE Main
   LOCAL o := ERRORNEW(), bDefault, bOld, x, n

   ? VALTYPE(o), o:ClassName, o:genCode, o:subCode, o:severity == ES_ERROR
   ? o:canDefault, o:canRetry, o:canSubstitute, o:tries, o:osCode
   ? "[" + o:description + "]", "[" + o:operation + "]", "[" + o:subSystem + "]", o:cargo, o:args
   o:cargo := ERRORNEW()
   o:cargo:description := "inner"
   ? o:cargo:description, o:cargo:ClassName
   o:tries := 1
   o:tries += 2
   o:tries++
   ? o:tries

   // The default block: a zero divisor gives 0, and the program goes on.
   ? 10 / 0, 7 % 0
   bDefault := ERRORBLOCK()
   ? VALTYPE(bDefault)

   bOld := ERRORBLOCK({|e| BREAK(e)})
   ? bOld == bDefault
   Try({|| x := "a" + 1})
   Try({|| x := 1 / 0})
   Try({|| x := 5 % 0})
   Try({|| x := {1, 2}[3]})
   Try({|| x := SUBSTR(1, 2)})
   Try({|| x := LEN(5)})
   Try({|| x := o:nosuch})
   Try({|| o:nosuch := 1})
   Try({|| x := NIL, x:foo})
   Try({|| x := IIF(.T., nope_var, 0)})
   Try({|| x := .NOT. 5})

   // A block's value stands for the function's result.
   ERRORBLOCK({|e| "instead"})
   ? SUBSTR(1, 2)
   // A division's too.
   ERRORBLOCK({|e| -1})
   ? 4 / 0
   ERRORBLOCK(bOld)

   ? {|a, b| a * b}:Eval(6, 7)
   n := 0
   BEGIN SEQUENCE
      BREAK ERRORNEW()
   RECOVER USING x
      n := x:genCode
   END SEQUENCE
   ? "recovered", n
   // A BREAK from blocks that functions run, to a sequence further out,
   // keeps its value on the way.
   BEGIN SEQUENCE
      AEVAL({1}, {|| AEVAL({2}, {|| BREAK("deep")})})
   RECOVER USING x
      ? "broke with", x
   END SEQUENCE
   RETURN

// Runs a block that fails and shows the error it broke with.
STATIC PROCEDURE Try(b)
   LOCAL e
   BEGIN SEQUENCE
      EVAL(b)
      ? "no error"
   RECOVER USING e
      ? e:genCode, e:subCode, e:subSystem, e:description, "[" + e:operation + "]", e:canSubstitute
   END SEQUENCE
   RETURN
