* comment
x := {1, , "a", .T., NIL}
? x[3], LEN(x) // note
?? ID(LIST(1,,3))[2] && more
