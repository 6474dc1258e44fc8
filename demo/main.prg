// The demonstration: a 640x480x256 GIF in a VBE mode, a tone, a fade to
// black and back to the mode it found. The host has run the library's
// INIT$ before this.

PROCEDURE MAIN()
   LOCAL cFile := "harley.gif"
   LOCAL nPrevious

   QOUT( "Now, we're going to view a 640x480x256 GIF in SVGA mode" )
   INKEY( 0 )
   IF ISVESA()
      nPrevious := VESAMODE( 257 )
      GIFSHOWVES( cFile )
      TONE( 300, 0 )
      INKEY( 0 )
      DEGRADE( GETPALETTE() )
      VIDEOMODE( nPrevious )
   ELSE
      QOUT( "VESA support not present. You must load an VESA driver as UNIVESA" )
      INKEY( 0 )
   ENDIF
   QOUT( "Push any key to return to dos" )
   INKEY( 0 )
   RETURN
