CLS
@ 2, 2, 12, 60 BOX "+-+|+-+| "
GROWBOX(3, 3, 10, 40, "W/R")
OTHERBOX(5, 5, 12, 50)
@ 4, 4 SAY "Menu" COLOR "GR+/B"
? ASCIISUM("abc"), ODDCHARS("abcdef"), EVENCHARS("abcdef"), INTERLEAVE("ace", "bdf")
? PAL8TO6(REPLICATE(CHR(255), 12)), NRANDOM(10)
