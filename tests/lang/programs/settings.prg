// What the SET commands change: the decimals of a division and of the
// functions that take them, numbers shown with SET FIXED, dates by SET DATE
// and SET CENTURY, two-digit years by SET EPOCH, = by SET EXACT.
PROCEDURE Main
   LOCAL n := 10, d := CTOD("12/31/99")
   ? n / 4, SQRT(2), SET(3)
   SET DECIMALS TO 4
   ? n / 4, n / 3 * 2, SQRT(2), 2 ** 0.5, SET(3)
   SET FIXED ON
   ? 5, 1.5, n / 4
   SET FIXED OFF
   SET DECIMALS TO 2
   ? d, DTOC(d), SET(4)
   SET CENTURY ON
   ? d, SET(4)
   SET DATE TO GERMAN
   ? d, CTOD("01.02.2003"), SET(4)
   SET CENTURY OFF
   SET DATE TO AMERICAN
   ? CTOD("01/01/49"), YEAR(CTOD("01/01/49"))
   SET EPOCH TO 1950
   ? YEAR(CTOD("01/01/49")), YEAR(CTOD("01/01/50"))
   ? "abc" = "ab", SET(1)
   SET EXACT ON
   ? "abc" = "ab", SET(1)
RETURN
