// DBEDIT in an index's order through a filter: records the user function changes out of the filter leave the window (DE_REFRESH).
#include "dbedit.ch"
PROCEDURE Main()
LOCAL i
LOCAL aNames := {'Miller', 'Adams', 'Young', 'Baker', 'Smith', 'Clark', 'Evans', 'Jones'}
CLS
DBCREATE('crew', {{'NAME', 'C', 8, 0}, {'AGE', 'N', 3, 0}})
USE crew
FOR i := 1 TO LEN(aNames)
   APPEND BLANK
   REPLACE NAME WITH aNames[i], AGE WITH 20 + i * 3
NEXT
INDEX ON NAME TO crew
SET FILTER TO AGE < 40
GO TOP
KEYBOARD CHR(24) + CHR(24) + 'R' + CHR(24) + 'R' + CHR(30) + 'R' + CHR(27)
DBEDIT(0, 0, 5, 20, {'NAME', 'AGE'}, 'Change')
Dump(0, 0, 5, 20)
OUTSTD(STR(RECNO()) + ' ' + NAME + CHR(10))
CLOSE ALL
RETURN
FUNCTION Change(nMode)
   IF nMode == DE_EXCEPT
      IF LASTKEY() == ASC('R')
         REPLACE AGE WITH AGE + 50
         OUTSTD('changed ' + NAME + CHR(10))
         RETURN DE_REFRESH
      ELSEIF LASTKEY() == 27
         RETURN DE_ABORT
      ENDIF
   ENDIF
   RETURN DE_CONT
