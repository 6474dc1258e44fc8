// CPU instructions library code issues directly: INT n with the whole
// register set, CLI/STI, IN/OUT. The host hands them to the virtual PC.
#include "host/cpu.h"

#include "host/host_impl.h"
#include "pc/machine.h"

namespace dosgfx {

void cpu_interrupt(uint8_t vector, CpuRegs& regs)
{
    pc::Regs r;
    r.ax = regs.ax;
    r.bx = regs.bx;
    r.cx = regs.cx;
    r.dx = regs.dx;
    r.si = regs.si;
    r.di = regs.di;
    r.bp = regs.bp;
    r.ds = regs.ds;
    r.es = regs.es;
    r.flags = regs.flags;
    current_impl().machine.interrupt(vector, r);
    regs.ax = r.ax;
    regs.bx = r.bx;
    regs.cx = r.cx;
    regs.dx = r.dx;
    regs.si = r.si;
    regs.di = r.di;
    regs.bp = r.bp;
    regs.ds = r.ds;
    regs.es = r.es;
    regs.flags = r.flags;
}

void cpu_disable_interrupts()
{
    current_impl().machine.set_interrupt_flag(false);
}

void cpu_enable_interrupts()
{
    current_impl().machine.set_interrupt_flag(true);
}

uint8_t cpu_in8(uint16_t port)
{
    return current_impl().machine.io().in8(port);
}

void cpu_out8(uint16_t port, uint8_t value)
{
    current_impl().machine.io().out8(port, value);
}

uint16_t cpu_in16(uint16_t port)
{
    return current_impl().machine.io().in16(port);
}

void cpu_out16(uint16_t port, uint16_t value)
{
    current_impl().machine.io().out16(port, value);
}

}  // namespace dosgfx
