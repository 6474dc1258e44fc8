// Heading and footing separators of several characters (one column with its own) as the columns pan, nothing frozen.
PROCEDURE Main()
LOCAL n := 1, o, c, i, k, aKeys
CLS
o := TBROWSENEW(0, 0, 5, 24)
o:headSep := '=+='
o:colSep := ' | '
o:footSep := '-^-'
o:skipBlock := {|x| Skipper(@n, x, 9)}
o:goTopBlock := {|| n := 1}
o:goBottomBlock := {|| n := 9}
FOR i := 1 TO 6
   c := TBCOLUMNNEW('C' + STR(i, 1), MakeBlock(i, @n))
   c:footing := 'f' + STR(i, 1)
   IF i == 4
      c:headSep := '#'
   ENDIF
   o:addColumn(c)
NEXT
aKeys := {4, 4, 4, 2, 2, 23, 26, 29}
o:forceStable()
Dump(0, 0, 5, 24)
FOR k := 1 TO LEN(aKeys)
   DO CASE
   CASE aKeys[k] == 4 ; o:right()
   CASE aKeys[k] == 2 ; o:panRight()
   CASE aKeys[k] == 26 ; o:panLeft()
   CASE aKeys[k] == 29 ; o:panHome()
   CASE aKeys[k] == 23 ; o:panEnd()
   ENDCASE
   o:forceStable()
   OUTSTD(STR(aKeys[k], 3) + STR(o:colPos, 3) + STR(o:leftVisible, 3) + STR(o:rightVisible, 3) + CHR(10))
   Dump(0, 0, 5, 24)
NEXT
RETURN
FUNCTION MakeBlock(i, n)
   RETURN {|| REPLICATE(CHR(64 + i), i) + STR(n, 1)}
