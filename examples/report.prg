// A report: the month's sales by region, sorted by amount, with a header,
// one line a region, its share of the whole as a bar, and the totals.
//
//   build/dosgfx run examples/report.prg
PROCEDURE Main()
   LOCAL aSales := { ;
      { "North", 12, 18450.00 }, ;
      { "South", 9, 9120.50 }, ;
      { "East", 15, 22310.75 }, ;
      { "West", 7, 6480.25 }, ;
      { "Centre", 11, 14999.90 } }
   LOCAL nTotal := 0, nOrders := 0, i

   AEVAL(aSales, {|a| nTotal += a[3], nOrders += a[2]})
   ASORT(aSales, , , {|x, y| x[3] > y[3]})

   ? PADC("Sales by region", 60)
   ? REPLICATE("=", 60)
   ? PADR("Region", 10), PADL("Orders", 7), PADL("Amount", 12), "  Share"
   ? REPLICATE("-", 60)
   FOR i := 1 TO LEN(aSales)
      ? PADR(aSales[i][1], 10), STR(aSales[i][2], 7), STR(aSales[i][3], 12, 2), ;
        " " + Bar(aSales[i][3] / nTotal)
   NEXT
   ? REPLICATE("-", 60)
   ? PADR("Total", 10), STR(nOrders, 7), STR(nTotal, 12, 2)
   ? "Average order:", LTRIM(STR(nTotal / nOrders, 12, 2))
   RETURN

// A share of 0 to 1 as a bar of up to 20 blocks and its percentage.
STATIC FUNCTION Bar(nShare)
   RETURN PADR(REPLICATE("#", ROUND(nShare * 20, 0)), 20) + STR(nShare * 100, 5, 1) + "%"
