PROCEDURE Main
   LOCAL nSum := 0, b, bAdd, aBlocks := {}, i
   b := {|x, y| x * y}
   ? EVAL(b, 6, 7), EVAL({|| "no parameters"}), EVAL({|x| x}), VALTYPE(b)
   // A block sees and changes the locals it was made with.
   bAdd := {|n| nSum += n}
   EVAL(bAdd, 5)
   EVAL(bAdd, 10)
   ? "sum", nSum
   // Each call of the maker makes a block with its own variable.
   bAdd := Adder(100)
   ? EVAL(bAdd, 1), EVAL(Adder(200), 2), EVAL(bAdd, 3)
   // Blocks inside blocks.
   b := {|x| {|y| x + y}}
   ? EVAL(EVAL(b, 1000), 1)
   FOR i := 1 TO 3
      aBlocks := Append(aBlocks, Maker(i))
   NEXT
   ? EVAL(aBlocks[1]), EVAL(aBlocks[3])
   ? EVAL({|a, b| a := a + 1, b := a * 2, b}, 4)
   // A block the host runs again and again: a parameter past the arguments
   // is NIL at each call, whatever the call before put in it.
   AEVAL({10, 20}, {|x, n, z| QOUT(x, n, z), z := 99})
   ? ASCAN({5, 6, 7}, {|x, y| y == NIL .AND. (y := x) == 7})
RETURN

FUNCTION Adder(nBase)
RETURN {|n| nBase := nBase + n}

FUNCTION Append(a, x)
   LOCAL b := ARRAY(LEN(a) + 1), i
   FOR i := 1 TO LEN(a)
      b[i] := a[i]
   NEXT
   b[LEN(b)] := x
RETURN b

FUNCTION Maker(n)
RETURN {|| n * 11}
