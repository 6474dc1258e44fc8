// The order functions over .NTX files, the list of record locks and the
// functions that need a table in use, each answer printed.
REQUEST ORDNUMBER, ORDKEY, ORDBAGNAME, ORDFOR, INDEXORD, DBRLOCK, DBRUNLOCK, DBUNLOCK, DBRLOCKLIST, DBUSEAREA
PROCEDURE Main()
LOCAL aCalls, i, bOld
DBCREATE("ords", { { "NAME", "C", 6, 0 }, { "N", "N", 3, 0 } })
USE ords NEW EXCLUSIVE
APPEND BLANK
REPLACE name WITH "bob", n WITH 3
APPEND BLANK
REPLACE name WITH "al", n WITH 1
APPEND BLANK
REPLACE name WITH "cy", n WITH 2
ORDCREATE("byname", , "NAME", {|| NAME })
ORDCREATE("byn", "byn", "STR(N,3)", {|| STR(N, 3) })
ORDLISTADD("byname")
aCalls := { "ORDNAME(1)", "ORDNAME(2)", "ORDNAME(0)", "ORDNAME(3)", ;
            "ORDNUMBER('byname')", "ORDNUMBER('BYN')", "ORDNUMBER('zz')", ;
            "ORDKEY(1)", "ORDKEY('BYNAME')", "ORDKEY(0)", "ORDBAGNAME(2)", ;
            "ORDBAGNAME('BYN')", "ORDFOR(1)", "INDEXORD()" }
FOR i := 1 TO LEN(aCalls)
   ? PADR(aCalls[i], 20), &(aCalls[i])
NEXT
? "focus", ORDSETFOCUS(2), INDEXORD(), ORDSETFOCUS(), ORDSETFOCUS("byname"), INDEXORD()
? "natural", ORDSETFOCUS(0), INDEXORD(), ORDNAME(0) + "|", ORDKEY(0) + "|", ORDBAGNAME(0) + "|"
ORDSETFOCUS("BYN")
GO BOTTOM
? "rebuild", RECNO(), name
ORDLISTREBUILD()
? RECNO(), name, INDEXORD()
ORDLISTCLEAR()
? "clear", INDEXORD(), ORDNAME(1) + "|"
DBSETINDEX("byn")
DBSETINDEX("byname")
? "set", ORDNAME(1), ORDNAME(2), INDEXORD()
DBSETORDER(2)
GO TOP
? INDEXORD(), name
DBCLEARINDEX()
? INDEXORD()
CLOSE ALL
USE ords NEW SHARED
? "rlock", DBRLOCK(1), DBRLOCK(3), Locks()
DBRUNLOCK(1)
? Locks()
GO 2
? DBRLOCK(), Locks()
? DBRLOCK(1), RLOCK(), Locks()
? DBRLOCK(3), Locks()
DBRUNLOCK()
? Locks()
? FLOCK(), Locks()
DBUNLOCK()
CLOSE ALL
aCalls := { "DBUNLOCK()", "DBRLOCK()", "DBRUNLOCK()", "DBRLOCKLIST()", "ORDNAME(1)", ;
            "ORDSETFOCUS()", "ORDKEY(1)", "DBUSEAREA(.T., , 'nofile')" }
bOld := ERRORBLOCK({|e| BREAK(e) })
FOR i := 1 TO LEN(aCalls)
   Try(aCalls[i])
NEXT
ERRORBLOCK(bOld)
? "doserror", DOSERROR(), DOSERROR(5), DOSERROR()
? "readkey", READKEY()
RETURN

FUNCTION Locks()
LOCAL s := "{", a := DBRLOCKLIST(), i
FOR i := 1 TO LEN(a)
   s += IIF(i > 1, ",", "") + LTRIM(STR(a[i]))
NEXT
RETURN s + "}"

PROCEDURE Try(cCall)
LOCAL e
BEGIN SEQUENCE
   &(cCall)
   ? cCall, "no error"
RECOVER USING e
   ? cCall, e:subsystem, e:gencode, e:subcode, e:description
END SEQUENCE
RETURN
