// DBEDIT with columns as expressions, pictures, footings and a user function that deletes; then the default form.
#include "dbedit.ch"
MEMVAR aLog
PROCEDURE Main()
LOCAL i
LOCAL aNames := {'Miller', 'Adams', 'Young', 'Baker', 'Smith', 'Clark', 'Evans', 'Jones'}
PUBLIC aLog := {}
CLS
DBCREATE('staff', {{'NAME', 'C', 8, 0}, {'AGE', 'N', 3, 0}, {'JOINED', 'D', 8, 0}})
USE staff
FOR i := 1 TO LEN(aNames)
   APPEND BLANK
   REPLACE NAME WITH aNames[i], AGE WITH 20 + i * 3, JOINED WITH CTOD('01/01/99') + i
NEXT
GO TOP
SET DELETED ON
KEYBOARD CHR(24) + CHR(24) + CHR(3) + CHR(4) + CHR(4) + CHR(31) + CHR(5) + 'D' + CHR(30) + CHR(24) + CHR(26) + CHR(1) + 'x' + CHR(27)
DBEDIT(1, 2, 7, 30, {'NAME', 'AGE*2', 'staff->JOINED'}, 'Watch', {'@!', '9999'}, , , , , {'one', 'two'})
FOR i := 1 TO LEN(aLog)
   OUTSTD(aLog[i] + CHR(10))
NEXT
Dump(0, 0, 8, 31)
OUTSTD(STR(RECNO()) + CHR(10))
GO TOP
KEYBOARD CHR(24) + CHR(2) + CHR(2) + CHR(13)
DBEDIT(0, 0, 4, 20)
Dump(0, 0, 4, 20)
OUTSTD(STR(RECNO()) + CHR(10))
CLOSE ALL
RETURN
FUNCTION Watch(nMode, nCol)
   LOCAL nKey := LASTKEY()
   AADD(aLog, STR(nMode, 2) + STR(nCol, 2) + STR(RECNO(), 3) + STR(IIF(nMode == DE_EXCEPT, nKey, 0), 4))
   IF nMode == DE_EXCEPT
      IF nKey == ASC('D')
         DELETE
         RETURN DE_REFRESH
      ELSEIF nKey == 27
         RETURN DE_ABORT
      ENDIF
   ENDIF
   RETURN DE_CONT
