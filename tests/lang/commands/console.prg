// ? and ?? (QOUT, QQOUT), TEXT ... ENDTEXT, NOTE and * comments.
PROCEDURE Main
   ? "one", 2, .T., NIL
   ?? " more"
   ?? "", "and"
   ? "empty between", , "x"
   ?
   ? "after an empty line"
   NOTE a comment line
   * another
   TEXT
Text lines go out as they are: "quotes', [brackets], ; semicolons
   and their leading blanks.
   ENDTEXT
   ? "after TEXT"
RETURN
