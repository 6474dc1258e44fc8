// What library code does with the CPU itself: INT n issued directly with the
// full register set, CLI/STI, and IN/OUT on a port. On the real machine these
// are single instructions; here the host passes them to the virtual PC.
#pragma once

#include <cstdint>

namespace dosgfx {

struct CpuRegs {
    uint16_t ax = 0, bx = 0, cx = 0, dx = 0;
    uint16_t si = 0, di = 0, bp = 0;
    uint16_t ds = 0, es = 0;
    uint16_t flags = 0;

    uint8_t al() const { return static_cast<uint8_t>(ax); }
    uint8_t ah() const { return static_cast<uint8_t>(ax >> 8); }
    bool zero_flag() const { return (flags & 0x0040) != 0; }
    bool carry_flag() const { return (flags & 0x0001) != 0; }
};

void cpu_interrupt(uint8_t vector, CpuRegs& regs);
void cpu_disable_interrupts();
void cpu_enable_interrupts();
uint8_t cpu_in8(uint16_t port);
void cpu_out8(uint16_t port, uint8_t value);
uint16_t cpu_in16(uint16_t port);
void cpu_out16(uint16_t port, uint16_t value);

}  // namespace dosgfx
