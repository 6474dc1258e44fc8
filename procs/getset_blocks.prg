// Blocks that get a variable's value when called with no argument and set
// it when given one: FIELDBLOCK (a field of whatever area is selected when
// the block runs), FIELDWBLOCK (a field of the area given), MEMVARBLOCK (a
// PRIVATE or PUBLIC variable). Each is NIL for a name that is not text, and
// MEMVARBLOCK for a variable that does not exist; a field block is made
// whatever the area holds, and running it on an area without that field is
// the error a field that does not exist is.

FUNCTION FIELDBLOCK( cField )
   IF VALTYPE( cField ) != "C" .OR. EMPTY( cField )
      RETURN NIL
   ENDIF
   cField := ALLTRIM( cField )
RETURN &( "{|x| IIF( x == NIL, FIELD->" + cField + ", FIELD->" + cField + " := x ) }" )

FUNCTION FIELDWBLOCK( cField, nArea )
   LOCAL cArea
   IF VALTYPE( cField ) != "C" .OR. EMPTY( cField ) .OR. VALTYPE( nArea ) != "N"
      RETURN NIL
   ENDIF
   cField := ALLTRIM( cField )
   cArea := "(" + LTRIM( STR( INT( nArea ) ) ) + ")->"
RETURN &( "{|x| IIF( x == NIL, " + cArea + cField + ", " + cArea + cField + " := x ) }" )

FUNCTION MEMVARBLOCK( cName )
   IF VALTYPE( cName ) != "C" .OR. !( TYPE( "M->" + ALLTRIM( cName ) ) $ "CNDLAMBO" )
      RETURN NIL
   ENDIF
   cName := ALLTRIM( cName )
RETURN &( "{|x| IIF( x == NIL, M->" + cName + ", M->" + cName + " := x ) }" )
