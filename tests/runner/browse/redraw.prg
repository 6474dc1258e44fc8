// Only what changed is drawn: marks written into the window stay through a cursor move, go with a page, scroll with a one-row scroll.
PROCEDURE Main()
LOCAL n := 1, o
CLS
o := TBROWSENEW(0, 0, 4, 11)
o:skipBlock := {|x| Skipper(@n, x, 20)}
o:goTopBlock := {|| n := 1}
o:goBottomBlock := {|| n := 20}
o:addColumn(TBCOLUMNNEW(, {|| 'Row' + STR(n, 3)}))
o:forceStable()
@ 3, 10 SAY '*'
@ 4, 10 SAY '*'
o:down() ; o:forceStable()
OUTSTD('down within the window' + CHR(10))
Dump(0, 0, 4, 11)
o:pageDown() ; o:forceStable()
OUTSTD('page down' + CHR(10))
Dump(0, 0, 4, 11)
@ 0, 10 SAY '*'
@ 4, 10 SAY '*'
o:rowPos := 5 ; o:down() ; o:forceStable()
OUTSTD('scroll by one' + CHR(10))
Dump(0, 0, 4, 11)
RETURN
