// Conversions between colour texts ("W+/B") and attribute numbers
// (foreground in the low four bits, background in the high four).
//
//   COLORTONUM( "W+/B" )  ->  31       NUMTOCOLOR( 31 )  ->  "W+/B"
//
// Colour letters: N black, B blue, G green, BG cyan, R red, RB magenta,
// GR brown, W white; "+" makes the foreground bright, "*" the background
// (blinking); U underline and I inverse are read as W/N's neighbours
// (U: blue on black, I: black on white); X (blank) as black.

STATIC s_aNames := { "N", "B", "G", "BG", "R", "RB", "GR", "W" }

// The attribute number of the first pair of cColor; 7 (W/N) when nothing
// can be read from it.
FUNCTION COLORTONUM( cColor )
   LOCAL nComma, cFore, cBack, nSlash

   IF VALTYPE( cColor ) != "C"
      RETURN 7
   ENDIF
   nComma := AT( ",", cColor )
   IF nComma > 0
      cColor := LEFT( cColor, nComma - 1 )
   ENDIF
   cColor := UPPER( ALLTRIM( cColor ) )
   IF cColor == ""
      RETURN 7
   ENDIF
   nSlash := AT( "/", cColor )
   IF nSlash == 0
      cFore := cColor
      cBack := ""
   ELSE
      cFore := LEFT( cColor, nSlash - 1 )
      cBack := SUBSTR( cColor, nSlash + 1 )
   ENDIF
   RETURN ColorPart( cFore, 7 ) + 16 * ColorPart( cBack, 0 )

// The colour text of an attribute number (its low 8 bits).
FUNCTION NUMTOCOLOR( nAttribute )
   LOCAL nFore, nBack

   IF VALTYPE( nAttribute ) != "N"
      nAttribute := 7
   ENDIF
   nAttribute := INT( nAttribute ) % 256
   IF nAttribute < 0
      nAttribute += 256
   ENDIF
   nFore := nAttribute % 16
   nBack := INT( nAttribute / 16 )
   RETURN ColorName( nFore ) + "/" + ColorName( nBack, "*" )

// The value 0..15 of one side of a pair: a colour name with "+" or "*"
// anywhere in it adding 8; nDefault when the side is empty.
STATIC FUNCTION ColorPart( cPart, nDefault )
   LOCAL nBright := 0, nValue, cName

   IF "+" $ cPart .OR. "*" $ cPart
      nBright := 8
   ENDIF
   cName := STRTRAN( STRTRAN( cPart, "+", "" ), "*", "" )
   IF cName == ""
      RETURN iif( nBright > 0, nDefault + nBright, nDefault )
   ENDIF
   DO CASE
   CASE cName == "U"
      nValue := 1
   CASE cName == "I"
      nValue := 0
   CASE cName == "X"
      nValue := 0
   OTHERWISE
      nValue := ASCAN( s_aNames, {| c | c == cName } ) - 1
      IF nValue < 0
         nValue := nDefault
      ENDIF
   ENDCASE
   RETURN nValue + nBright

STATIC FUNCTION ColorName( nValue, cMark )
   LOCAL cName := s_aNames[ ( nValue % 8 ) + 1 ]
   IF nValue >= 8
      cName += iif( cMark == NIL, "+", cMark )
   ENDIF
   RETURN cName
