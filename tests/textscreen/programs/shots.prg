// Boxes as a person sees them in mode 03h, for screenshots on drive C:: a
// desktop of shade characters written with @ SAY, a title bar, three boxes
// with shadows and titles (one cut by the screen's right edge), text
// written into the first one afterwards in its colours; then the whole
// screen grown over with GROWBOX's frames and a box in the middle.
#define DOUBLE_FRAME  CHR(201) + CHR(205) + CHR(187) + CHR(186) + CHR(188) + CHR(205) + CHR(200) + CHR(186)
#define LINE_FRAME    CHR(218) + CHR(196) + CHR(191) + CHR(179) + CHR(217) + CHR(196) + CHR(192) + CHR(179) + " "

PROCEDURE Main()
   LOCAL nRow, lFirst, lSecond

   SETCURSOR(0)
   SET COLOR TO "W+/BG"
   FOR nRow := 0 TO MAXROW()
      @ nRow, 0 SAY REPLICATE(CHR(176), MAXCOL() + 1)
   NEXT
   SET COLOR TO "N/W"
   @ 0, 0 SAY PADR(" Boxes from a program", MAXCOL() + 1)

   OTHERBOX(3, 4, 12, 38, "Other box", , .T., "W+/B", 10, 1, 0x1F)
   GROWBOX(5, 44, 16, 74, "Grown box", DOUBLE_FRAME, .T., "GR+/R, W/N")
   OTHERBOX(15, 50, 21, 78, "At the right edge, with a title wider than the box", LINE_FRAME, .T., "N/W", 3, 0, 0x70)
   SET COLOR TO "W+/B"
   @ 6, 7 SAY "Written with @ SAY"
   @ 7, 7 SAY "in the box's colours"
   lFirst := SCREENSHOT("boxes.png")

   SET COLOR TO "W/N"
   CLS
   GROWBOX(0, 0, 24, 79, "Whole screen", DOUBLE_FRAME, .T., "BG+/B")
   OTHERBOX(9, 25, 15, 54, "Centre", , .T., "W+/R", 5, 1, 0x4F)
   SET COLOR TO "GR+/R"
   @ 12, 33 SAY "from SET COLOR"
   lSecond := SCREENSHOT("grow.png")

   SET COLOR TO "W/N"
   CLS
   ? "shots", lFirst, lSecond
RETURN
