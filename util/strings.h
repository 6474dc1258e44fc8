// Host-callable functions on the bytes of character strings. A character is
// its 8-bit code: no code page, no case folding. Where a code is returned or
// summed it is read as a signed byte (200 reads as -56).
//
// The count of parameters is tested where noted; a wrong count gives no
// result (NIL) and changes nothing. A parameter that is not character text
// reads as length 0.
#pragma once

#include <cstdint>

namespace dosgfx {

// ASCIIADD(text, n), exactly 2 parameters: every byte of the lent text plus
// n modulo 256, changed in place; the result ends at the first zero byte.
void ASCIIADD();
// ASCIISUM(text), exactly 1: the signed bytes added in a 16-bit sum.
void ASCIISUM();
// ASCIIPUT(text, position, code), exactly 3: the text with the byte at the
// 1-based position replaced (in place) by the low 8 bits of code; a position
// of 0 or past the end returns the text unchanged.
void ASCIIPUT();
// ASCIIGET(text, position), exactly 2: the signed byte at the position, or
// no result for position 0 or past the end.
void ASCIIGET();
// ODDCHARS(text) / EVENCHARS(text): the bytes at positions 1, 3, 5, ... or
// 2, 4, 6, ...
void ODDCHARS();
void EVENCHARS();
// INTERLEAVE(a, b): pairs (a[j mod La], b[j mod Lb]) until La + Lb bytes,
// rounded up to even, are made; an empty or non-character operand gives a
// zero byte at each of its places. At most 65,534 bytes.
void INTERLEAVE();

// The longest result INTERLEAVE makes.
inline constexpr uint32_t interleave_max_bytes = 65534;

}  // namespace dosgfx
