// A macro's text that is no expression is an error the error block answers:
// BASE/1449 "Syntax error", operation "&", the text as its argument; a
// RECOVER catches it and a block's value stands for the macro's.
PROCEDURE Main
   LOCAL o, a := {"1 +", "IIF(", "(", "2 * * 3"}, i
   ERRORBLOCK({|e| BREAK(e)})
   FOR i := 1 TO LEN(a)
      BEGIN SEQUENCE
         ? &(a[i])
      RECOVER USING o
         ? o:genCode, o:subCode, o:subSystem, o:description, o:operation, o:args[1], o:canSubstitute
      END
   NEXT
   ERRORBLOCK({|e| -1})
   ? "substituted", &("1 +") + 1
   ? "good", &("1 + 1")
RETURN
