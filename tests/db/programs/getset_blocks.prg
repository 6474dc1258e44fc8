// FIELDBLOCK, FIELDWBLOCK and MEMVARBLOCK: get with no argument, set with
// one; FIELDBLOCK's block works on the area selected when it runs,
// FIELDWBLOCK's on its own area; NIL for a name that is not text and for a
// memory variable that does not exist.
PROCEDURE Main
   LOCAL bQty, bName, bW, bM
   PRIVATE cWho := "me"
   DBCREATE("stock", { { "NAME", "C", 6, 0 }, { "QTY", "N", 4, 0 } })
   DBCREATE("other", { { "QTY", "N", 4, 0 } })
   USE stock NEW
   APPEND BLANK
   REPLACE name WITH "pen", qty WITH 3
   bQty := FIELDBLOCK("QTY")
   bName := FIELDBLOCK("name")
   ? EVAL(bQty), EVAL(bName), EVAL(bQty, 8), qty
   bW := FIELDWBLOCK("NAME", SELECT("STOCK"))
   USE other NEW
   APPEND BLANK
   REPLACE qty WITH 50
   ? EVAL(bQty), EVAL(bW), EVAL(bW, "ink"), stock->name
   ? FIELDBLOCK(3) == NIL, FIELDWBLOCK("NAME", "x") == NIL, VALTYPE(FIELDBLOCK("NOSUCH"))
   bM := MEMVARBLOCK("cWho")
   ? EVAL(bM), EVAL(bM, "you"), cWho, MEMVARBLOCK("nothere") == NIL
   CLOSE ALL
RETURN
