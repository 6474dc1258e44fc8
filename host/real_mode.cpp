// The real-mode access services on their real-mode path: interrupts go to
// the virtual PC's BIOS services, pointers are normalised segment:offset
// pairs that carry their limit, low memory is the host's fixed memory.
#include "host/real_mode.h"

#include "host/host_impl.h"
#include "pc/machine.h"

namespace dosgfx {

namespace {

constexpr uint32_t paragraph = 16;

}  // namespace

uint16_t real_interrupt(int number, const RealRegs* in, RealRegs* out)
{
    Host::Impl& impl = current_impl();
    RealRegs block = in != nullptr ? *in : RealRegs{};
    pc::Regs regs;
    if (number >= 0 && number <= 0xFF) {
        regs.ds = block.ds;
        regs.es = block.es;
        regs.di = block.di;
        regs.si = block.si;
        regs.bp = block.bp;
        regs.bx = block.bx;
        regs.dx = block.dx;
        regs.cx = block.cx;
        regs.ax = block.ax;
        // The service supplies the stack; SP is not the caller's.
        impl.machine.interrupt(static_cast<uint8_t>(number), regs);
        block = RealRegs{regs.ds, regs.es, regs.di, regs.si, regs.bp, 0, regs.bx, regs.dx, regs.cx, regs.ax};
    }
    block.sp = 0;
    if (out != nullptr)
        *out = block;
    return regs.flags;
}

FarPtr real_pointer(uint16_t offset, uint16_t segment, uint16_t size)
{
    uint32_t bytes = size == 0 ? 0x10000u : size;
    return current_impl().address_space->make_real_pointer(offset, segment, bytes);
}

int real_pointer_release(FarPtr p)
{
    return current_impl().address_space->release_real_pointer(p);
}

FarPtr low_memory_alloc(uint32_t n)
{
    if (n > 0xFFFFFFFFu - (paragraph - 1))
        return null_far;
    uint32_t size = (n + paragraph - 1) & ~(paragraph - 1);
    try {
        return current_impl().allocate_fixed(size, BlockKind::fixed);
    } catch (const HostError&) {
        return null_far;  // this service reports failure with a null pointer
    }
}

void low_memory_free(FarPtr p)
{
    if (p.is_null())
        return;
    current_impl().free_fixed(p, BlockKind::fixed);
}

uint32_t real_address_of(FarPtr p)
{
    if (p.is_null())
        return 0;
    uint32_t linear = current_impl().address_space->linear(p);
    if (linear >= pc::address_space_size)
        return 0;
    return ((linear >> 4) << 16) | (linear & 15);
}

int in_protected_mode()
{
    return current_impl().address_space->protected_mode() ? 1 : 0;
}

}  // namespace dosgfx
