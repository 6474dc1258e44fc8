? (1 + 
? "open
f(1 2)
