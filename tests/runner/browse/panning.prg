// Six columns in a narrow window, the first frozen: moving and panning across them.
PROCEDURE Main()
LOCAL n := 1, o, c, i, k, aKeys
CLS
o := TBROWSENEW(0, 0, 4, 21)
o:headSep := '-'
o:colSep := '|'
o:skipBlock := {|x| Skipper(@n, x, 9)}
o:goTopBlock := {|| n := 1}
o:goBottomBlock := {|| n := 9}
FOR i := 1 TO 6
   o:addColumn(TBCOLUMNNEW('Col' + STR(i, 1), MakeBlock(i, @n)))
NEXT
o:freeze := 1
aKeys := {4, 4, 4, 4, 4, 19, 19, 19, 19, 2, 2, 26, 26, 26, 29, 23, 1, 6, 6}
o:forceStable()
Dump(0, 0, 3, 21)
FOR k := 1 TO LEN(aKeys)
   DO CASE
   CASE aKeys[k] == 4 ; o:right()
   CASE aKeys[k] == 19 ; o:left()
   CASE aKeys[k] == 2 ; o:panRight()
   CASE aKeys[k] == 26 ; o:panLeft()
   CASE aKeys[k] == 29 ; o:panHome()
   CASE aKeys[k] == 23 ; o:panEnd()
   CASE aKeys[k] == 1 ; o:home()
   CASE aKeys[k] == 6 ; o:end()
   ENDCASE
   o:forceStable()
   OUTSTD(STR(aKeys[k], 3) + STR(o:colPos, 3) + STR(o:leftVisible, 3) + STR(o:rightVisible, 3) + ' ')
   Dump(2, 0, 2, 21)
NEXT
RETURN
FUNCTION MakeBlock(i, n)
   RETURN {|| CHR(64 + i) + STR(n * i, 4)}
