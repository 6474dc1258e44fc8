// CPU instructions library code issues directly: INT n with the whole
// register set, CLI/STI, IN/OUT. The host hands them to the virtual PC.
//
// Under the extender an INT from protected mode is reflected to real mode,
// as a DPMI extender does: the video BIOS functions that take a buffer in
// ES:DX or ES:DI (and ES:BP for the string write) have it copied through a
// transfer buffer below 1 MB, in before the call and out after it; the
// caller's selectors come back unchanged. Other functions get no segment
// registers translated (they see 0); a segment a function returns (the font
// information's ES:BP) is the real-mode one.
#include "host/cpu.h"

#include <algorithm>
#include <vector>

#include "host/host_impl.h"
#include "pc/machine.h"

namespace dosgfx {

namespace {

constexpr uint8_t video_bios = 0x10;

// The extender's transfer buffer: 9000h:0000 up to EFFFh, below the host's
// arena, in conventional memory no DOS block is made from.
constexpr uint32_t transfer_linear = 0x9000;
constexpr uint32_t transfer_size = 0x6000;

enum class Direction : uint8_t { in, out, both };

// The buffer a video BIOS function reads or writes: which registers hold its
// address and how long it is.
struct BufferRule {
    bool matches = false;
    bool via_di = false;  // ES:DI (else ES:DX)
    bool via_bp = false;  // ES:BP
    uint32_t bytes = 0;
    uint32_t unit = 0;    // a call longer than the buffer is split into units of this many bytes
    Direction direction = Direction::in;
};

BufferRule video_buffer(const CpuRegs& regs)
{
    BufferRule rule;
    switch (regs.ax) {
    case 0x1012:  // set a block of DAC registers: BX first, CX count, ES:DX table
        return {true, false, false, uint32_t{regs.cx} * 3, 3, Direction::in};
    case 0x1017:  // read a block of DAC registers
        return {true, false, false, uint32_t{regs.cx} * 3, 3, Direction::out};
    case 0x1002:  // set all palette registers and overscan: 17 bytes
        return {true, false, false, 17, 17, Direction::in};
    case 0x1009:  // read them
        return {true, false, false, 17, 17, Direction::out};
    case 0x4F00:  // VBE controller information: 512 bytes (the signature in)
        return {true, true, false, 512, 512, Direction::both};
    case 0x4F01:  // VBE mode information: 256 bytes
        return {true, true, false, 256, 256, Direction::out};
    default:
        break;
    }
    if ((regs.ax >> 8) == 0x13)  // write string: CX characters (twice as many bytes with attributes)
        return {true, false, true, uint32_t{regs.cx} * ((regs.ax & 2) != 0 ? 2u : 1u), 0, Direction::in};
    return rule;
}

void to_pc(const CpuRegs& regs, pc::Regs& r)
{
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
}

void from_pc(const pc::Regs& r, CpuRegs& regs)
{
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

// One reflected call of `count` bytes of the buffer from `index` on.
void reflect_part(Host::Impl& impl, uint8_t vector, CpuRegs& regs, const BufferRule& rule, FarPtr buffer,
                  uint32_t index, uint32_t count)
{
    pc::Memory& memory = impl.machine.memory();
    if (rule.direction != Direction::out && count != 0) {
        std::vector<uint8_t> bytes(count);
        far_copy_out(bytes.data(), buffer, index, count);
        memory.write_block(transfer_linear, bytes.data(), count);
    }
    pc::Regs r;
    to_pc(regs, r);
    r.ds = 0;
    r.es = static_cast<uint16_t>(transfer_linear >> 4);
    if (rule.via_di)
        r.di = 0;
    else if (rule.via_bp)
        r.bp = 0;
    else
        r.dx = 0;
    impl.machine.interrupt(vector, r);
    const CpuRegs caller = regs;
    from_pc(r, regs);
    regs.ds = caller.ds;
    regs.es = caller.es;
    regs.di = rule.via_di ? caller.di : regs.di;
    regs.bp = rule.via_bp ? caller.bp : regs.bp;
    regs.dx = rule.via_di || rule.via_bp ? regs.dx : caller.dx;
    if (rule.direction != Direction::in && count != 0) {
        std::vector<uint8_t> bytes(count);
        memory.read_block(transfer_linear, bytes.data(), count);
        far_copy_in(buffer, index, bytes.data(), count);
    }
}

void reflect(Host::Impl& impl, uint8_t vector, CpuRegs& regs)
{
    const BufferRule rule = vector == video_bios ? video_buffer(regs) : BufferRule{};
    if (!rule.matches) {
        pc::Regs r;
        to_pc(regs, r);
        r.ds = 0;
        r.es = 0;
        const CpuRegs caller = regs;
        impl.machine.interrupt(vector, r);
        from_pc(r, regs);
        // The font information returns a real-mode segment in ES; every
        // other function leaves the caller's selectors as they were.
        if (!(vector == video_bios && caller.ax == 0x1130)) {
            regs.ds = caller.ds;
            regs.es = caller.es;
        }
        return;
    }
    const uint16_t offset = rule.via_di ? regs.di : rule.via_bp ? regs.bp : regs.dx;
    // Checked before the call: a buffer past its descriptor's limit is a
    // fault, as the extender's copy would take it.
    const FarPtr buffer = impl.address_space->pointer_at(regs.es, offset);
    if (rule.bytes <= transfer_size || rule.unit == 0) {
        reflect_part(impl, vector, regs, rule, buffer, 0, std::min(rule.bytes, transfer_size));
        return;
    }
    // A DAC block longer than the transfer buffer goes in parts, each going
    // on at the register after the last one.
    const uint32_t per_part = transfer_size / rule.unit;
    const uint16_t first = regs.bx;
    const uint16_t total = regs.cx;
    for (uint32_t done = 0; done < total;) {
        uint32_t n = std::min<uint32_t>(per_part, total - done);
        regs.bx = static_cast<uint16_t>(first + done);
        regs.cx = static_cast<uint16_t>(n);
        reflect_part(impl, vector, regs, rule, buffer, done * rule.unit, n * rule.unit);
        done += n;
    }
    regs.bx = first;
    regs.cx = total;
}

}  // namespace

void cpu_interrupt(uint8_t vector, CpuRegs& regs)
{
    Host::Impl& impl = current_impl();
    if (impl.config.dpmi) {
        reflect(impl, vector, regs);
        return;
    }
    pc::Regs r;
    to_pc(regs, r);
    impl.machine.interrupt(vector, r);
    from_pc(r, regs);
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
