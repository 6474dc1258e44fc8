// A program's own commands: a loop written as REPEAT ... UNTIL, a command
// with optional clauses in any order, a #translate of a function.
#xcommand REPEAT => DO WHILE .T.
#xcommand UNTIL <cond> => IF <cond> ; EXIT ; END ; ENDDO
#command GREET <who> [TIMES <n>] [LOUD] => SayHello( <who>, <n> )
#command SHOUT <who> [TIMES <n>] => SayLoud( <who>, [<n>] )
#translate Square( <x> ) => ( ( <x> ) * ( <x> ) )

PROCEDURE Main
   LOCAL i := 0
   REPEAT
      i++
   UNTIL i >= 3
   ? "repeated", i
   GREET "Ann"
   GREET "Bob" TIMES 2
   SHOUT "Cy" TIMES 1 + 1
   ? "square", Square(2 + 1)
RETURN

PROCEDURE SayHello(cWho, nTimes)
   ? "hello", cWho, IIF(nTimes == NIL, "once", nTimes)
RETURN

PROCEDURE SayLoud(cWho, nTimes)
   ? UPPER(cWho), nTimes
RETURN
