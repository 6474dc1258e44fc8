// A booted virtual PC with the host and the library on it, as every host
// program starts: the library registered and VINITVIDEO(VIDEOMODE()) run.
// Helpers to watch what the library does: the I/O trace, a log of the
// interrupt 10h calls with the registers going in and coming out, and
// side-effect-light reads of the DAC and the CRTC.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "library/registry.h"
#include "host/host.h"
#include "host/value.h"
#include "pc/io_bus.h"
#include "pc/machine.h"
#include "pc/regs.h"
#include "pc/vga/dac.h"
#include "pc/vga/vga.h"
#include "rtl/builtins.h"

namespace dosgfx::testing {

// One interrupt call as the BIOS saw it.
struct InterruptCall {
    uint8_t vector = 0;
    pc::Regs in;
    pc::Regs out;
};

// Records every call of the watched vectors, passing each to the service the
// machine had installed before.
class InterruptLog {
public:
    InterruptLog(pc::Machine& machine, std::vector<uint8_t> vectors)
        : original_(std::make_shared<pc::InterruptTable>(machine.interrupts())),
          calls_(std::make_shared<std::vector<InterruptCall>>())
    {
        for (uint8_t vector : vectors) {
            machine.interrupts().set(vector, [vector, original = original_, calls = calls_](pc::Regs& regs) {
                InterruptCall call{vector, regs, {}};
                original->dispatch(vector, regs);
                call.out = regs;
                calls->push_back(call);
            });
        }
    }

    const std::vector<InterruptCall>& calls() const { return *calls_; }
    void clear() { calls_->clear(); }
    // The AX values the calls went in with, in order.
    std::vector<uint16_t> functions() const
    {
        std::vector<uint16_t> ax;
        for (const auto& call : *calls_)
            ax.push_back(call.in.ax);
        return ax;
    }

private:
    std::shared_ptr<pc::InterruptTable> original_;
    std::shared_ptr<std::vector<InterruptCall>> calls_;
};

class LibraryFixture {
public:
    explicit LibraryFixture(pc::Adapter adapter = pc::Adapter::svga) : LibraryFixture(make_config(adapter)) {}
    explicit LibraryFixture(const pc::MachineConfig& config) : machine_(config), host_(machine_)
    {
        register_builtins(host_);
        register_library(host_);
        call("VINITVIDEO", {call("VIDEOMODE")});
    }

    pc::Machine& machine() { return machine_; }
    Host& host() { return host_; }
    pc::IoBus& io() { return machine_.io(); }

    Value call(const std::string& name, const std::vector<Value>& args = {})
    {
        return host_.call(name, args);
    }

    // Runs `name` with the I/O trace on and returns what it recorded.
    std::vector<pc::IoAccess> traced(const std::string& name, const std::vector<Value>& args = {})
    {
        io().clear_trace();
        io().set_tracing(true);
        call(name, args);
        io().set_tracing(false);
        auto trace = io().trace();
        io().clear_trace();
        return trace;
    }

    // Interrupt 10h as a program issues it, bypassing the library.
    pc::Regs int10(pc::Regs regs)
    {
        machine_.interrupt(0x10, regs);
        return regs;
    }

    uint8_t bios_mode() { return static_cast<uint8_t>(int10(make_regs(0x0F00)).ax); }

    // The DAC's registers as palette bytes, read and set without a port cycle.
    std::array<uint8_t, 768> dac() { return machine_.vga().dac().bytes(); }
    void set_dac(const std::array<uint8_t, 768>& rgb)
    {
        for (int i = 0; i < 256; ++i)
            machine_.vga().dac().set_entry(static_cast<uint8_t>(i), {rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]});
    }

    uint8_t crtc(uint8_t index)
    {
        io().out8(0x3D4, index);
        return io().in8(0x3D5);
    }
    uint8_t attribute(uint8_t index)
    {
        io().in8(0x3DA);  // flip-flop to the index state
        io().out8(0x3C0, static_cast<uint8_t>(index | 0x20));
        const uint8_t value = io().in8(0x3C1);
        io().in8(0x3DA);
        return value;
    }

    static pc::Regs make_regs(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0)
    {
        pc::Regs r;
        r.ax = ax;
        r.bx = bx;
        r.cx = cx;
        r.dx = dx;
        return r;
    }

private:
    static pc::MachineConfig make_config(pc::Adapter adapter)
    {
        pc::MachineConfig config;
        config.adapter = adapter;
        return config;
    }

    pc::Machine machine_;
    Host host_;
};

// Accesses of the trace that touch one of `ports`, in order.
inline std::vector<pc::IoAccess> only_ports(const std::vector<pc::IoAccess>& trace, std::vector<uint16_t> ports)
{
    std::vector<pc::IoAccess> kept;
    for (const auto& a : trace)
        for (uint16_t p : ports)
            if (a.port == p) {
                kept.push_back(a);
                break;
            }
    return kept;
}

inline pc::IoAccess out8(uint16_t port, uint16_t value)
{
    return {port, value, pc::IoDir::out, pc::IoWidth::byte, 0};
}
inline pc::IoAccess out16(uint16_t port, uint16_t value)
{
    return {port, value, pc::IoDir::out, pc::IoWidth::word, 0};
}
inline pc::IoAccess in8(uint16_t port, uint16_t value)
{
    return {port, value, pc::IoDir::in, pc::IoWidth::byte, 0};
}

// The trace with times zeroed, for comparing with expected sequences.
inline std::vector<pc::IoAccess> untimed(std::vector<pc::IoAccess> trace)
{
    for (auto& a : trace)
        a.time = 0;
    return trace;
}

inline Value str(std::string bytes)
{
    return Value::string(std::move(bytes));
}
inline Value num(int64_t n)
{
    return Value::integer(n);
}

}  // namespace dosgfx::testing
