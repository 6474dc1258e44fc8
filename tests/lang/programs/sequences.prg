PROCEDURE Main
   LOCAL x
   BEGIN SEQUENCE
      ? "in"
      BREAK
      ? "never"
   END
   ? "after a plain BREAK"
   BEGIN SEQUENCE
      Deep(1)
   RECOVER USING x
      ? "recovered:", x
   END SEQUENCE
   BEGIN SEQUENCE
      BEGIN SEQUENCE
         BREAK("inner")
      RECOVER USING x
         ? "inner recovered:", x
         BREAK "outer"
      END
   RECOVER USING x
      ? "outer recovered:", x
   END
   // A BREAK from inside a block run by EVAL.
   BEGIN SEQUENCE
      EVAL({|| BREAK("from a block")})
   RECOVER USING x
      ? x
   END
   // A BREAK from a block that host code runs (ASORT's comparison).
   BEGIN SEQUENCE
      ASORT({3, 1, 2}, , , {|a, b| IIF(a == 2 .OR. b == 2, BREAK("from ASORT"), a < b)})
   RECOVER USING x
      ? x
   END
   // EXIT out of a sequence inside a loop.
   DO WHILE .T.
      BEGIN SEQUENCE
         EXIT
      END
   ENDDO
   BEGIN SEQUENCE
      BREAK "still works after EXIT"
   RECOVER USING x
      ? x
   END
   ? "private restored:", Privates()
RETURN

PROCEDURE Deep(n)
   IF n == 5
      BREAK "at depth " + STR(n, 1)
   ENDIF
   Deep(n + 1)
RETURN

FUNCTION Privates()
   PRIVATE p := "outer"
   BEGIN SEQUENCE
      SetP()
   END
RETURN p

PROCEDURE SetP
   PRIVATE p := "inner"
   BREAK
RETURN
