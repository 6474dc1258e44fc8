// How many stabilize() calls and row reads each movement costs, with hitTop and hitBottom.
PROCEDURE Main()
LOCAL n := 1, o, c, i, k, aKeys, nReads := 0, nCalls
CLS
o := TBROWSENEW(0, 0, 4, 9)
o:skipBlock := {|x| Skipper(@n, x, 12)}
o:goTopBlock := {|| n := 1}
o:goBottomBlock := {|| n := 12}
o:addColumn(TBCOLUMNNEW(, {|| nReads++, 'Row' + STR(n, 3)}))
aKeys := {0, 24, 24, 24, 24, 24, 24, 3, 3, 3, 3, 5, 18, 30, 31, 5, 6, 3, 24, 82, 65, 18, 18}
FOR k := 1 TO LEN(aKeys)
   DO CASE
   CASE aKeys[k] == 24 ; o:down()
   CASE aKeys[k] == 5 ; o:up()
   CASE aKeys[k] == 3 ; o:pageDown()
   CASE aKeys[k] == 18 ; o:pageUp()
   CASE aKeys[k] == 30 ; o:goBottom()
   CASE aKeys[k] == 31 ; o:goTop()
   CASE aKeys[k] == 82 ; o:refreshAll()
   CASE aKeys[k] == 65 ; o:rowPos := 3 ; o:refreshCurrent()
   CASE aKeys[k] == 6 ; o:invalidate()
   ENDCASE
   nReads := 0 ; nCalls := 1
   DO WHILE !o:stabilize() ; nCalls++ ; ENDDO
   OUTSTD(STR(aKeys[k], 3) + STR(nCalls, 3) + STR(nReads, 3) + STR(n, 3) + STR(o:rowPos, 3) + IIF(o:hitTop, ' T', ' F') + IIF(o:hitBottom, 'T ', 'F '))
   Dump(0, 0, 4, 9)
NEXT
RETURN
