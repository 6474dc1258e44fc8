// Started at 23:59:30 with a timeout of 20 seconds: the wait from 23:59:50
// ends after midnight, when the tick count has started again from 0, 20
// seconds on (the tick count's day is 1573040 ticks, 86399.85 seconds as
// SECONDS() counts them); the repeats go on at the same pace.
PROCEDURE Main()
   DOIDLE("NIGHT", 20)
   ? "key", INKEY(75), "at", SECONDS()
RETURN

PROCEDURE Night(nReason)
   ? "NIGHT", nReason, "at", TIME(), SECONDS()
RETURN
