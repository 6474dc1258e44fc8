// The library's default idle procedure: a screen saver. INIT$ arms it with
// DOIDLE( "SCRSAVER", 60 ); the idle trigger calls it with a reason code:
//
//   1000  first idle moment after it was armed: nothing to show yet
//      0  the idle time passed again since its last run: start the saver
//   2000  the idle time passed since the last key: start the saver
//   3000  another procedure took its place: end of service
//
// In a text mode it keeps the screen, blanks it and opens boxes at random
// places until a key is pressed, then puts the screen back as it was. In a
// graphics mode it fades the palette to black and fades it back in on the
// key. The key that ends the saver is its own: the program that was
// waiting for a key goes on waiting. When no key can come any more (a run
// whose key script is used up) it stops as if one had come.

#define REASON_ARMED     1000
#define REASON_REPEAT    0
#define REASON_ACTIVITY  2000
#define REASON_REPLACED  3000

#define BOX_SECONDS      1.5

PROCEDURE SCRSAVER( nReason )

   IF VALTYPE( nReason ) != "N"
      RETURN
   ENDIF
   DO CASE
   CASE nReason == REASON_REPEAT .OR. nReason == REASON_ACTIVITY
      IF ISSOUND()
         TONE( 880, 1 )
      ENDIF
      IF SaverTextMode()
         TextSaver()
      ELSE
         GraphicsSaver()
      ENDIF
   OTHERWISE
      // REASON_ARMED: nothing is shown before the first idle minute.
      // REASON_REPLACED: the saver keeps nothing between runs, so there is
      // nothing to give back.
   ENDCASE
   RETURN

// Whether the screen shows a text mode: the VBE's current mode when there
// is a VBE, else the BIOS mode.
STATIC FUNCTION SaverTextMode()
   LOCAL nMode := iif( ISVESA(), VESAMODE(), VIDEOMODE() )
   RETURN nMode <= 3 .OR. nMode == 7

STATIC PROCEDURE TextSaver()
   LOCAL nBottom := MAXROW(), nRight := MAXCOL()
   LOCAL cScreen := SAVESCREEN( 0, 0, nBottom, nRight )
   LOCAL nRow := ROW(), nCol := COL()
   LOCAL cColor := SETCOLOR( "W/N" )
   LOCAL nCursor := SETCURSOR( 0 )
   LOCAL nKey := 0, nBoxes := 0
   LOCAL nTop, nLeft, nHeight, nWidth

   SCROLL()
   DO WHILE nKey == 0 .AND. __KEYSLEFT()
      nHeight := 3 + NRANDOM( 6 )
      nWidth := 8 + NRANDOM( 24 )
      nTop := NRANDOM( nBottom - nHeight + 2 )
      nLeft := NRANDOM( nRight - nWidth + 2 )
      SETCOLOR( SaverColor() )
      IF NRANDOM( 2 ) == 0
         OTHERBOX( nTop, nLeft, nTop + nHeight - 1, nLeft + nWidth - 1, ;
                   MESSAGE( 2 ), NIL, .T., NIL, 8, 5, 0 )
      ELSE
         GROWBOX( nTop, nLeft, nTop + nHeight - 1, nLeft + nWidth - 1, ;
                  MESSAGE( 2 ), NIL, .T. )
      ENDIF
      nBoxes++
      IF nBoxes % 12 == 0
         SETCOLOR( "W/N" )
         SCROLL()
      ENDIF
      nKey := INKEY( BOX_SECONDS )
   ENDDO

   RESTSCREEN( 0, 0, nBottom, nRight, cScreen )
   SETPOS( nRow, nCol )
   SETCOLOR( cColor )
   SETCURSOR( nCursor )
   RETURN

// A bright foreground on one of the dark backgrounds, chosen at random.
STATIC FUNCTION SaverColor()
   STATIC aColors := { "W+/B", "GR+/R", "W+/G", "BG+/B", "W+/RB", "GR+/B", "N/W", "W+/BG" }
   RETURN aColors[ NRANDOM( LEN( aColors ) ) + 1 ]

STATIC PROCEDURE GraphicsSaver()
   LOCAL cPalette := GETPALETTE()

   DEGRADE( cPalette )
   IF __KEYSLEFT()
      INKEY( 0 )
   ENDIF
   FADEIN( cPalette )
   RETURN
