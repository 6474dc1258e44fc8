// Strings: + and -, $, and comparison with SET EXACT off.
PROCEDURE Main
   LOCAL s := "ab  "
   ? "[" + (s - "cd") + "]", "[" + ("ab" + "cd") + "]"
   ? "abc" = "ab", "abc" = "", "ab" = "abc", "abc" == "ab", "abc" == "abc"
   ? "abc" > "ab", "abc" >= "ab", "ab" < "abc", "b" > "abc", "abc" != "ab"
   ? "b" $ "abc", "x" $ "abc", "" $ "abc"
   ? LEN("a" + CHR(0) + "b"), ASC(CHR(233)) > ASC("a"), CHR(233) > "a"
   ? .F. < .T., NIL == NIL, NIL = 1, 1 == NIL, "" = NIL
   ? [brackets are strings too], 'and "quotes"'
