// The forms real modules use to work on an area other than the selected
// one: alias->( expressions ) and (n)->( ... ) give the list's last value
// with that area selected and select the one before again; REPLACE
// alias->field, SKIP ... ALIAS and CLOSE alias; REPLACE &cName. IF( ... )
// standing as a statement is the function, not the start of an IF.
#define FIELDS_OF_ITEMS { { "NAME", "C", 8, 0 }, ;
                          { "QTY", "N", 4, 0 } }
PROCEDURE Main
   LOCAL n := 0, cField := "QTY"
   DBCREATE("items", FIELDS_OF_ITEMS)
   DBCREATE("other", { { "CODE", "C", 3, 0 } })
   USE items NEW
   APPEND BLANK
   REPLACE name WITH "bolt", qty WITH 5
   APPEND BLANK
   REPLACE name WITH "nut", qty WITH 7
   USE other NEW
   APPEND BLANK
   REPLACE code WITH "A1"
   ? "selected", ALIAS()
   // The list's last value, the area given back.
   ? items->( DBGOTOP(), n := RECNO(), name ), n, ALIAS()
   ? items->( EOF() ), (1)->( RECCOUNT() ), ("ITEMS")->( FIELD->qty ), ALIAS()
   // Moving through another area while this one stays selected.
   ? "names:"
   DO WHILE !items->( EOF() )
      ?? " " + TRIM(items->name)
      SKIP ALIAS items
   ENDDO
   items->( DBGOTOP() )
   SKIP 1 ALIAS items
   ? "after SKIP 1 ALIAS", items->( RECNO() ), ALIAS()
   // REPLACE of another area's field, and of a field a macro names.
   REPLACE items->qty WITH 70
   ? "replaced", items->qty, other->code
   SELECT items
   REPLACE &cField WITH 9
   ? "by macro", qty
   // An unknown alias is the error the documentation gives, and the area
   // stays as it was.
   SELECT other
   ERRORBLOCK({|e| QOUT("error", e:subSystem, e:genCode, e:subCode), BREAK(e)})
   BEGIN SEQUENCE
      ? nosuch->( RECNO() )
   END SEQUENCE
   ? "still", ALIAS()
   IF(n == 1, QOUT("IF( as a function"), QOUT("wrong"))
   IF (n == 1)
      ? "IF ( as a statement"
   ENDIF
   CLOSE items
   ? "items open", SELECT("ITEMS") != 0, "selected", ALIAS()
   CLOSE ALL
RETURN
