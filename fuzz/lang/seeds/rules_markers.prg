#command FOO <x> => DoFoo( <x> )
FOO 1 + 2
#command LIST <l,...> => DoList( <l> )
LIST a, b + 1, "c"
#command PICK <w: RED, GREEN> => DoPick( <"w"> )
PICK green
#command GRAB <*rest*> => DoGrab( #<rest> )
GRAB any thing , at all
#command OPEN <(f)> => DoOpen( <(f)> )
OPEN data.dbf
OPEN (cName)
OPEN "x.dbf"
OPEN &cVar
#command SAY <x> [AT <r>, <c>] [IN <w>] => DoSay( <x>, <r>, <c>, <w> )
SAY 1 IN 3 AT 4, 5
SAY 2
#command MARK <x> [<flag: FAST>] => DoMark( <x>, <.flag.> )
MARK 1 FAST
MARK 2
#command ALL <a> [, <b>] => DoAll( {<a>} [, {<b>}] )
ALL 1, 2, 3
#command STR <l,...> => DoStr( <"l"> ) ; DoSmart( <(l)> ) ; DoBlock( <{l}> )
STR a, (b), "c"
#command NEST <x> [TO <y> [ADD <z>]] => DoNest( <x>, <y>, <z> )
NEST 1 TO 2 ADD 3
NEST 1 TO 2
#xcommand XONLY <x> => DoX( <x> )
XONL 1
#command ABBREVIATE <x> => DoAbbr( <x> )
ABBR 1
abbreviate 2
#translate Twice( <x> ) => ( <x> * 2 )
? Twice( 3 ) + Twice( Twice( 1 ) )
#xtranslate .sum. => +
? 1 .sum. 2
