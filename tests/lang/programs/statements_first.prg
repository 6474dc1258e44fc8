* Statements before the first routine are the start.
NOTE this is a comment too
? "start"; ? "two on a line"   && and a comment
x := 1 + ;
     2    // continued
? x
Show("from the start")
/* a comment
   over lines */
PROC Show(cText)   // keywords shortened to four letters
   LOCA n := 0
   WHIL n < 2
      n++
   ENDD
   ? cText, n
RETU
