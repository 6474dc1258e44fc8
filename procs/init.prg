// The library's start-up procedure. The host runs it once, before the
// program's own start, with the program's first command-line argument.
//
// It builds the segment table for the mode in force, selects the English
// message catalogue and arms the screen saver for 60 seconds without a key.
// Given the banner switch, it first shows the banner and waits for a key.

#define BANNER_SWITCH   "/BANNER"
#define BANNER_OFFSET   3
#define SAVER_NAME      "SCRSAVER"
#define SAVER_SECONDS   60

PROCEDURE INIT$( cArgument )

   IF VALTYPE( cArgument ) == "C" .AND. BANNER_SWITCH $ UPPER( cArgument )
      QOUT( ASCIIADD( BannerTitle(), -BANNER_OFFSET ) + " " + ;
            ASCIIADD( BannerCopyright(), -BANNER_OFFSET ) )
      INKEY( 0 )
   ENDIF

   VINITVIDEO( VIDEOMODE() )
   SETENGLISH()
   DOIDLE( SAVER_NAME, SAVER_SECONDS )

   RETURN

// The banner's texts are kept scrambled: every character moved up by
// BANNER_OFFSET, so they do not show in a dump of the program as plain text.
STATIC FUNCTION BannerTitle()
   RETURN "grvji{#judsklfv#dqg#vfuhhq#oleudu|#iru#wkh#krvw#uxqwlph"

STATIC FUNCTION BannerCopyright()
   RETURN "+f,#5359#wkh#grvji{#ghyhorshuv"
