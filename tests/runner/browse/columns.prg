// Three columns: a two-line heading, separators, a footing, colorSpec, colorBlock and defColor, a picture and a width.
PROCEDURE Main()
LOCAL a := {{'Apple', 12, .T.}, {'Banana', -3.5, .F.}, {'Cherry', 100, .T.}, {'Date', 7, .F.}, {'Elder', 0, .T.}}
LOCAL n := 1, o, c
CLS
SETCOLOR('W/N,N/W,,,W+/B')
o := TBROWSENEW(1, 1, 9, 30)
o:colorSpec := 'W/N,N/W,GR+/B,R/W,BG/N'
o:headSep := '=+='
o:colSep := ' | '
o:footSep := '-+-'
o:skipBlock := {|x| Skipper(@n, x, LEN(a))}
o:goTopBlock := {|| n := 1}
o:goBottomBlock := {|| n := LEN(a)}
c := TBCOLUMNNEW('Fruit;name', {|| a[n][1]})
c:footing := 'End'
o:addColumn(c)
c := TBCOLUMNNEW('Qty', {|| a[n][2]})
c:picture := '999.9'
c:colorBlock := {|x| IIF(x < 0, {3, 4}, {1, 2})}
o:addColumn(c)
c := TBCOLUMNNEW('Ok', {|| a[n][3]})
c:defColor := {5, 2}
c:width := 4
o:addColumn(c)
o:forceStable()
Dump(0, 0, 10, 31)
OUTSTD(STR(o:rowCount) + STR(o:colWidth(1)) + STR(o:colWidth(2)) + STR(o:colWidth(3)) + STR(ROW()) + STR(COL()) + CHR(10))
o:down() ; o:right()
o:forceStable()
Dump(4, 0, 6, 31)
OUTSTD(STR(ROW()) + STR(COL()) + CHR(10))
RETURN
