// DBEDIT's user function modes, its keys pushed from the user function itself; then an empty table.
#include "dbedit.ch"
MEMVAR aLog, aKeys, nNext
PROCEDURE Main()
LOCAL i
PUBLIC aLog := {}, aKeys := {5, 24, 24, 24, 24, 3, 31, 30, 4, 19, ASC('x'), 27}, nNext := 1
CLS
DBCREATE('four', {{'CODE', 'C', 3, 0}, {'NOTE', 'M', 10, 0}})
USE four
FOR i := 1 TO 4
   APPEND BLANK
   REPLACE CODE WITH 'C' + STR(i, 1), NOTE WITH 'memo ' + STR(i, 1)
NEXT
GO TOP
DBEDIT(0, 0, 4, 19, , {|m, c| Watch(m, c)})
Dump(0, 0, 4, 19)
ZAP
aKeys := {24, 13} ; nNext := 1
DBEDIT(0, 0, 4, 19, , 'Watch')
Dump(0, 0, 4, 19)
CLOSE ALL
FOR i := 1 TO LEN(aLog)
   OUTSTD(aLog[i] + CHR(10))
NEXT
RETURN
FUNCTION Watch(nMode, nCol)
   LOCAL nKey := LASTKEY()
   AADD(aLog, STR(nMode, 2) + STR(nCol, 2) + STR(RECNO(), 3) + STR(IIF(nMode == DE_EXCEPT, nKey, 0), 4))
   IF nMode == DE_EXCEPT .AND. (nKey == 27 .OR. nKey == 13)
      RETURN DE_ABORT
   ENDIF
   IF nNext <= LEN(aKeys)
      KEYBOARD CHR(aKeys[nNext++])
   ENDIF
   RETURN DE_CONT
