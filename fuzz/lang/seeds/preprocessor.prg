#include "inkey.ch"
#include <box.ch>
#include "setcurs.ch"
#include "common.ch"

#define WIDTH 40
#define HALF  (WIDTH / 2)
#define MAX(a, b)  IIF((a) > (b), (a), (b))
#define GREET(who) "hello, " + who
#define DEBUG

PROCEDURE Main
   LOCAL x
   ? WIDTH, HALF, MAX(3, 7), MAX("b", "a"), GREET("world")
   ? K_ESC, K_ENTER, K_UP, K_F1, K_F2, K_F10, K_ALT_X, SC_NONE, SC_NORMAL
   ? LEN(B_SINGLE), LEN(B_DOUBLE), ASC(B_DOUBLE), TRUE, FALSE
   ? ISNIL(x), ISNUMBER(WIDTH), ISCHARACTER("c"), ISARRAY({})
#ifdef DEBUG
   ? "DEBUG is defined"
#else
   ? "never"
#endif
#ifndef DEBUG
   ? "never"
#else
#ifdef NOT_DEFINED
   ? "never"
#endif
   ? "nested #ifdef skipped"
#endif
#undef DEBUG
#ifdef DEBUG
   ? "never"
#endif
   DEFAULT x TO "a default"
   ? x
   // Macro names are case-sensitive; variables are not.
   width := 5
   ? Width, WIDTH
RETURN
