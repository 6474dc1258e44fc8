// TBROWSEDB over a table in an index's order, with a filter and SET DELETED.
PROCEDURE Main()
LOCAL o, k, aKeys, i
LOCAL aNames := {'Miller', 'Adams', 'Young', 'Baker', 'Smith', 'Clark', 'Evans', 'Jones'}
CLS
DBCREATE('people', {{'NAME', 'C', 8, 0}, {'AGE', 'N', 3, 0}, {'JOINED', 'D', 8, 0}})
USE people
FOR i := 1 TO LEN(aNames)
   APPEND BLANK
   REPLACE NAME WITH aNames[i], AGE WITH 20 + i * 3, JOINED WITH CTOD('01/01/99') + i
NEXT
INDEX ON NAME TO people
GO 4
DELETE
SET DELETED ON
SET FILTER TO AGE != 35
GO TOP
o := TBROWSEDB(0, 0, 5, 24)
o:addColumn(TBCOLUMNNEW('Name', {|| FIELD->NAME}))
o:addColumn(TBCOLUMNNEW('Age', {|| FIELD->AGE}))
o:addColumn(TBCOLUMNNEW('Joined', {|| FIELD->JOINED}))
aKeys := {0, 24, 24, 24, 24, 24, 5, 30, 24, 31, 3, 18}
FOR k := 1 TO LEN(aKeys)
   DO CASE
   CASE aKeys[k] == 24 ; o:down()
   CASE aKeys[k] == 5 ; o:up()
   CASE aKeys[k] == 3 ; o:pageDown()
   CASE aKeys[k] == 18 ; o:pageUp()
   CASE aKeys[k] == 30 ; o:goBottom()
   CASE aKeys[k] == 31 ; o:goTop()
   ENDCASE
   o:forceStable()
   OUTSTD(STR(aKeys[k], 3) + STR(RECNO(), 3) + ' ' + NAME + STR(o:rowPos, 3) + IIF(o:hitTop, ' T', ' F') + IIF(o:hitBottom, 'T ', 'F ') + CHR(10))
   Dump(0, 0, 5, 24)
NEXT
CLOSE ALL
RETURN
