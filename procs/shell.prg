// The DOS shell: the screen is put aside, the command interpreter of the
// virtual DOS starts on a clear screen under a line saying how to come
// back (the message catalogue's "Type EXIT to return"), and after EXIT the
// screen, the cursor and the colours are as they were.
//
//   DOSSHELL()

FUNCTION DOSSHELL()
   LOCAL cScreen := SAVESCREEN( 0, 0, MAXROW(), MAXCOL() )
   LOCAL nRow := ROW(), nCol := COL(), cColor := SETCOLOR( "" )
   LOCAL nCursor := SETCURSOR( 1 )

   SCROLL()
   SETPOS( 0, 0 )
   QQOUT( MESSAGE( 10 ) )
   __RUN( "" )

   SETCOLOR( cColor )
   SETCURSOR( nCursor )
   RESTSCREEN( 0, 0, MAXROW(), MAXCOL(), cScreen )
   SETPOS( nRow, nCol )
   RETURN NIL
