// The real-mode access services. Real mode: interrupts go to the virtual PC's
// BIOS services, pointers are normalised segment:offset pairs that carry
// their limit, low memory is the host's fixed memory. Under the extender:
// interrupts are simulated real-mode interrupts (the register block holds
// real-mode segments), pointers are descriptors, and low memory is a DOS
// block below 1 MB with a selector of its own.
#include "host/real_mode.h"

#include "host/host_impl.h"
#include "pc/machine.h"

namespace dosgfx {

namespace {

constexpr uint32_t paragraph = 16;
// The extender hands out DOS blocks of at most one segment.
constexpr uint32_t max_dos_block = 0x10000;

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
    Host::Impl& impl = current_impl();
    if (!impl.config.dpmi) {
        try {
            return impl.allocate_fixed(size, BlockKind::fixed);
        } catch (const HostError&) {
            return null_far;  // this service reports failure with a null pointer
        }
    }
    if (size == 0 || size > max_dos_block)
        return null_far;
    uint32_t linear = 0;
    try {
        linear = impl.dos_memory.allocate(size, BlockKind::fixed);
    } catch (const HostError&) {
        return null_far;  // no DOS memory left
    }
    FarPtr block = impl.address_space->make_real_pointer(static_cast<uint16_t>(linear & 15),
                                                          static_cast<uint16_t>(linear >> 4), size);
    if (block.is_null()) {
        impl.dos_memory.free(linear, BlockKind::fixed);  // no descriptor: give the block back
        return null_far;
    }
    impl.dos_blocks.insert(block.selector);
    return block;
}

void low_memory_free(FarPtr p)
{
    if (p.is_null())
        return;
    Host::Impl& impl = current_impl();
    if (!impl.config.dpmi) {
        impl.free_fixed(p, BlockKind::fixed);
        return;
    }
    if (impl.dos_blocks.erase(p.selector) == 0)
        throw HostError("low_memory_free: not a DOS memory block");
    impl.dos_memory.free(impl.address_space->linear(p), BlockKind::fixed);
    impl.address_space->release_real_pointer(p);
}

uint32_t real_address_of(FarPtr p)
{
    if (p.is_null())
        return 0;
    uint32_t linear = 0;
    try {
        linear = current_impl().address_space->linear(p);
    } catch (const FarPointerFault&) {
        return 0;  // a selector with no descriptor: its base cannot be found
    }
    if (linear >= pc::address_space_size)
        return 0;
    return ((linear >> 4) << 16) | (linear & 15);
}

int in_protected_mode()
{
    return current_impl().address_space->protected_mode() ? 1 : 0;
}

}  // namespace dosgfx
