// Real-mode access services: BIOS interrupts with a register block, pointers
// to real-mode memory and conventional memory blocks, the same way whether the
// library runs in real mode or under a protected-mode extender. This build
// takes the real-mode path; FarPtr's selector is then a segment.
#pragma once

#include <cstdint>

#include "host/far_ptr.h"

namespace dosgfx {

// Ten 16-bit fields in this order. SP is not passed in and reads 0 afterwards;
// the flags are not in the block (real_interrupt returns them).
struct RealRegs {
    uint16_t ds = 0, es = 0, di = 0, si = 0, bp = 0, sp = 0, bx = 0, dx = 0, cx = 0, ax = 0;
};
static_assert(sizeof(RealRegs) == 20);

// Issues software interrupt `number` with DS ES DI SI BP BX DX CX AX from `in`
// and stores all ten fields afterwards into `out` (which may be `in`).
// Returns the flags.
uint16_t real_interrupt(int number, const RealRegs* in, RealRegs* out);

// A pointer through which `size` bytes (0 meaning 65,536) from segment:offset
// are reached; real mode: the normalised address (segment + offset / 16 :
// offset mod 16). Null on failure.
FarPtr real_pointer(uint16_t offset, uint16_t segment, uint16_t size);
int real_pointer_release(FarPtr p);

// n bytes (rounded up to a multiple of 16) below 1 MB; null on failure.
FarPtr low_memory_alloc(uint32_t n);
void low_memory_free(FarPtr p);

// Real-mode segment:offset (offset 0..15) of what p points at, as
// (segment << 16) | offset; 0 when p is null or lies at or above 1 MB.
uint32_t real_address_of(FarPtr p);

int in_protected_mode();

}  // namespace dosgfx
