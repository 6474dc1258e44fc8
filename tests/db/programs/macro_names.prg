// Macros real modules build names with: name&var (the variable whose name
// is "NVALOR" + cParc), with and without the ending point, read and
// assigned; &cAlias->field read and assigned.
PRIVATE nValor1 := 10, nValor2 := 20, cParc := "2", cAl := "ITEMS"
? nValor&cParc, nValor&cParc. + 1
nValor&cParc := 25
? nValor2
DBCREATE("items", { { "QTY", "N", 3, 0 } })
USE items NEW
APPEND BLANK
REPLACE qty WITH 4
? &cAl->qty
&cAl->qty := 6
? qty
CLOSE ALL
