// A message scroller: the text enters the row at its right edge and moves
// left one column at a time, over and over, until a key is pressed.
//
//   SCROLLMSG( nRow, cText [, cColor] [, nSteps] )
//
// Each step lasts about 1/18 second. The key that stops it is taken and
// returned (0 when nSteps steps ran out first, or no key can come any
// more); the row is blanked in the
// colour in force before, and the cursor and colour are as they were.

FUNCTION SCROLLMSG( nRow, cText, cColor, nSteps )
   LOCAL nWidth := MAXCOL() + 1
   LOCAL cOldColor, nCursor, nOldRow := ROW(), nOldCol := COL()
   LOCAL cTrack, nStart := 0, nKey := 0, nDone := 0

   IF VALTYPE( nRow ) != "N" .OR. VALTYPE( cText ) != "C" .OR. nRow < 0 .OR. nRow > MAXROW()
      RETURN 0
   ENDIF
   cOldColor := SETCOLOR()
   nCursor := SETCURSOR( 0 )
   IF VALTYPE( cColor ) == "C"
      SETCOLOR( cColor )
   ENDIF

   // The text runs on a track of a blank screen width followed by the text:
   // each step shows the next nWidth characters of the track, cyclically.
   cTrack := SPACE( nWidth ) + cText
   DO WHILE nKey == 0 .AND. ( VALTYPE( nSteps ) != "N" .OR. nDone < nSteps ) .AND. ;
            ( nDone == 0 .OR. __KEYSLEFT() )
      DISPOUT( ScrollWindow( cTrack, nStart, nWidth ), , nRow, 0 )
      nStart := ( nStart + 1 ) % LEN( cTrack )
      nDone++
      nKey := INKEY( 0.055 )
   ENDDO

   SETCOLOR( cOldColor )
   @ nRow, 0 SAY SPACE( nWidth )
   SETPOS( nOldRow, nOldCol )
   SETCURSOR( nCursor )
   RETURN nKey

// nWidth characters of cTrack from index nStart (0-based), wrapping round.
STATIC FUNCTION ScrollWindow( cTrack, nStart, nWidth )
   LOCAL cShown := SUBSTR( cTrack, nStart + 1, nWidth )
   DO WHILE LEN( cShown ) < nWidth
      cShown += LEFT( cTrack, nWidth - LEN( cShown ) )
   ENDDO
   RETURN cShown
