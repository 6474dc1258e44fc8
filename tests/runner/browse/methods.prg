// refreshCurrent, colorRect, insColumn/delColumn/setColumn with configure, invalidate, refreshAll, autoLite off with hilite and deHilite.
PROCEDURE Main()
LOCAL a := {'one', 'two', 'three', 'four', 'five', 'six'}, n := 1, o, c, nReads := 0
CLS
SETCOLOR('W/N,N/W')
o := TBROWSENEW(0, 0, 4, 19)
o:colorSpec := 'W/N,N/W,W+/R,GR+/B'
o:skipBlock := {|x| Skipper(@n, x, LEN(a))}
o:goTopBlock := {|| n := 1}
o:goBottomBlock := {|| n := LEN(a)}
o:addColumn(TBCOLUMNNEW('Word', {|| nReads++, a[n]}))
o:addColumn(TBCOLUMNNEW('Len', {|| LEN(a[n])}))
o:forceStable()
Dump(0, 0, 4, 19)
o:down() ; o:forceStable()
a[2] := 'TWO!' ; nReads := 0
o:refreshCurrent() ; o:forceStable()
OUTSTD('refreshCurrent reads' + STR(nReads) + CHR(10))
Dump(0, 0, 4, 19)
o:colorRect({1, 1, 2, 2}, {3, 4}) ; o:forceStable()
OUTSTD('colorRect' + CHR(10))
Dump(0, 0, 4, 19)
c := TBCOLUMNNEW('#', {|| n})
c:width := 3
o:insColumn(1, c)
o:getColumn(2):width := 7
o:configure() ; o:forceStable()
OUTSTD('inserted' + STR(o:colCount) + STR(o:colWidth(1)) + STR(o:colWidth(2)) + STR(o:rowPos) + CHR(10))
Dump(0, 0, 4, 19)
c := o:delColumn(3)
OUTSTD('deleted ' + c:heading + CHR(10))
c := o:setColumn(1, TBCOLUMNNEW('Up', {|| UPPER(a[n])}))
o:forceStable()
Dump(0, 0, 4, 19)
o:invalidate() ; nReads := 0 ; o:forceStable()
OUTSTD('invalidate reads' + STR(nReads) + CHR(10))
a[1] := 'ONE' ; nReads := 0
o:refreshAll() ; o:forceStable()
OUTSTD('refreshAll reads' + STR(nReads) + CHR(10))
Dump(0, 0, 4, 19)
o:autoLite := .F. ; o:refreshAll() ; o:forceStable()
Dump(2, 0, 2, 19)
o:hilite()
Dump(2, 0, 2, 19)
o:deHilite()
Dump(2, 0, 2, 19)
RETURN
