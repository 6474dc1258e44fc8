PROCEDURE Main()
   LOCAL aRows := {{"A", "short", 1}, {"A", "a longer note;split here", 4}, {"B", "one two three four five six", 9}}, i
   SET DATE AMERICAN
   ? "DATE=" + DTOC(DATE())
   DBCREATE("NOTES", {{"KIND","C",1,0},{"REMARK","C",30,0},{"QTY","N",3,0}})
   USE NOTES
   FOR i := 1 TO LEN(aRows)
      APPEND BLANK
      REPLACE KIND WITH aRows[i][1], REMARK WITH aRows[i][2], QTY WITH aRows[i][3]
   NEXT
   SET PRINTER TO PRINTED.TXT
   GO TOP
   REPORT FORM WRAP TO PRINTER HEADING "A heading long enough to be wrapped into two lines of the page"
   SET PRINTER TO
   ? "-- end"
   CLOSE ALL
RETURN
