// The columns numbers take as ? shows them: literals of ten digits or more,
// computed numbers by their size, the date parts, VAL, and what STR keeps.
PROCEDURE Main
   LOCAL n := 10, x := 12345678901, d := CTOD("09/01/99")
   ? 1000000000, 12345678901, 999999999, 0000000001, 01000000000
   ? 12345678901.5, 1234567890.5, 123456789.5, -1000000000, -999999999
   ? x, -x, x + 1, n * 1000000000, n * 100000000
   ? DAY(d), MONTH(d), YEAR(d), DOW(d), INT(DAY(d))
   ? VAL("12"), VAL("1.25"), VAL(""), VAL("1.."), VAL("12345678901234")
   ? VAL(".5"), VAL("-.5"), VAL("-1.5"), VAL(" .5"), VAL("-.0"), VAL("+.5")
   ? STR(1000000000000000, 20), STR(0.1 + 0.2, 20, 18), STR(n ^ 25)
   ? STR(-5, 0), STR(1.25, 0, 1), STR(123, 2), 2 ^ 60
RETURN
