#include "set.ch"
PROCEDURE Main()
   LOCAL aRows := {{"Ann", "East", "A", 12.5, 3, "01/02/1990"}, {"Bob", "East", "B", 7.25, 1, "03/04/1991"}, ;
                   {"Cy", "East", "B", 100, 10, "05/06/1992"}, {"Dee", "West", "A", 0.5, 2, "07/08/1993"}, ;
                   {"Eve", "West", "A", 3, 4, "09/10/1994"}}, r, i
   SET DATE AMERICAN
   ? "DATE=" + DTOC(DATE())
   DBCREATE("SALES", {{"NAME","C",10,0},{"REGION","C",6,0},{"KIND","C",2,0},{"AMOUNT","N",8,2},{"QTY","N",4,0},{"DAY","D",8,0}})
   USE SALES
   FOR i := 1 TO LEN(aRows)
      r := aRows[i]
      APPEND BLANK
      REPLACE NAME WITH r[1], REGION WITH r[2], KIND WITH r[3], AMOUNT WITH r[4], QTY WITH r[5], DAY WITH CTOD(r[6])
   NEXT
   GO TOP
   ? "-- grouped, totals, page of 20 lines"
   REPORT FORM SALES
   ? "-- plain, FOR"
   REPORT FORM PLAIN PLAIN FOR QTY > 1
   ? "-- heading, summary, noeject"
   REPORT FORM SALES HEADING "Quarter one;draft" SUMMARY NOEJECT
   ? "-- subgroups, NEXT 4"
   GO TOP
   REPORT FORM SUB NEXT 4
   ? "-- to file"
   GO TOP
   REPORT FORM PLAIN TO FILE REPOUT.TXT NOCONSOLE
   ? "-- labels"
   GO TOP
   LABEL FORM ADDR
   ? "-- labels, SET MARGIN 3, WHILE"
   SET MARGIN TO 3
   GO TOP
   LABEL FORM ADDR WHILE REGION = "East"
   SET MARGIN TO
   ? "-- to printer"
   SET PRINTER TO PRINTED.TXT
   GO TOP
   REPORT FORM PLAIN TO PRINTER NOCONSOLE
   REPORT FORM SUB TO PRINTER NOCONSOLE NOEJECT FOR KIND = "A"
   LABEL FORM ADDR TO PRINTER NOCONSOLE RECORD 3
   SET PRINTER TO
   ? "-- end", SET(_SET_PRINTER), SET(_SET_CONSOLE)
   CLOSE ALL
RETURN
