// A VGA card and its video BIOS on bare memory, clock and I/O bus: no PIT,
// keyboard or host. Interrupt 10h is called directly on the BIOS, and the card is watched
// through its units without port cycles.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "pc/clock.h"
#include "pc/io_bus.h"
#include "pc/memory.h"
#include "pc/font.h"
#include "pc/machine.h"
#include "pc/regs.h"
#include "pc/vga/attribute.h"
#include "pc/vga/crtc.h"
#include "pc/vga/dac.h"
#include "pc/vga/graphics_controller.h"
#include "pc/vga/sequencer.h"
#include "pc/vga/timing.h"
#include "pc/vga/vga.h"
#include "pc/vga/vga_memory.h"
#include "pc/bios/video.h"

namespace pc_test {

inline constexpr const char* console_fonts = "/usr/share/consolefonts";

struct VgaParts {
    pc::Memory memory;
    pc::Clock clock;
    pc::IoBus io{clock};

    explicit VgaParts(pc::Adapter adapter = pc::Adapter::svga)
        : vga(memory, io, clock, adapter, console_fonts), bios(memory, io, clock, vga)
    {
        bios.boot();
    }

    pc::Regs int10(pc::Regs regs)
    {
        clock.advance(pc::bios_call_cycles);
        bios.service(regs);
        return regs;
    }
    pc::Regs int10(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0)
    {
        pc::Regs regs;
        regs.ax = ax;
        regs.bx = bx;
        regs.cx = cx;
        regs.dx = dx;
        return int10(regs);
    }
    void set_mode(uint8_t mode) { int10(mode); }
    uint16_t bios_mode() { return static_cast<uint8_t>(int10(0x0F00).ax); }

    uint8_t bda8(uint16_t offset) { return memory.read8(0x400u + offset); }
    uint16_t bda16(uint16_t offset) { return memory.read16(0x400u + offset); }
    uint32_t vector(uint8_t number)
    {
        return (static_cast<uint32_t>(memory.read16(number * 4u + 2)) << 16) | memory.read16(number * 4u);
    }

    const pc::ScanGeometry& geometry() { return vga.timing().geometry(); }

    // Attribute register write as a program does it.
    void attribute_w(uint8_t index, uint8_t value)
    {
        io.in8(0x3DA);
        io.out8(0x3C0, static_cast<uint8_t>(index | 0x20));
        io.out8(0x3C0, value);
    }

    pc::Memory& mem() { return memory; }
    pc::Vga vga;
    pc::VideoBios bios;
};

}  // namespace pc_test
