// The VGA adapter: DAC, sequencer, graphics controller, CRTC, attribute
// controller, status/timing and 2 MB of video memory, joined into one card.
//
// Constructing a Vga installs its ports on the bus (3B4h-3BAh, 3C0h-3CFh,
// 3D4h-3DAh), maps A0000h-BFFFFh on the Memory and loads the ROM fonts into
// the video ROM at C0000h from the operating system's console fonts. The
// registers power up as the card does before its BIOS runs; the video BIOS
// (pc/bios/video.h) then programs a mode through the same ports a program uses.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "pc/adapter.h"
#include "pc/clock.h"
#include "pc/io_bus.h"
#include "pc/memory.h"

namespace pc {

class Dac;
class Sequencer;
class GraphicsController;
class Crtc;
class AttributeController;
class VgaMemory;
class DisplayTiming;
struct RomFonts;

// Size of the card's video memory, and its window into the address space.
inline constexpr uint32_t vram_size = 2u << 20;
inline constexpr uint32_t vga_window_base = 0xA0000;
inline constexpr uint32_t vga_window_size = 0x20000;

class Vga {
public:
    Vga(Memory& memory, IoBus& io, Clock& clock, Adapter adapter, const std::string& font_dir);
    ~Vga();
    Vga(const Vga&) = delete;
    Vga& operator=(const Vga&) = delete;

    Adapter adapter() const { return adapter_; }
    // Whether the card has the extended (SVGA) registers and VESA BIOS.
    bool has_extensions() const { return adapter_ == Adapter::svga || adapter_ == Adapter::svga12; }

    Memory& memory() { return memory_; }
    IoBus& io() { return io_; }
    Clock& clock() { return clock_; }

    Dac& dac() { return *dac_; }
    Sequencer& sequencer() { return *sequencer_; }
    GraphicsController& graphics() { return *graphics_; }
    Crtc& crtc() { return *crtc_; }
    AttributeController& attribute() { return *attribute_; }
    VgaMemory& vram() { return *vram_; }
    DisplayTiming& timing() { return *timing_; }
    const RomFonts& fonts() const { return *fonts_; }

    // Miscellaneous output register (3C2h write, 3CCh read): bit 0 selects the
    // CRTC at 3Dxh (1) or 3Bxh (0), bits 2-3 the dot clock.
    uint8_t misc_output() const { return misc_output_; }

    // Input status 1 as the CPU reads it at the CRTC base + 6: also resets the
    // attribute controller's flip-flop. The peek variant changes nothing.
    uint8_t read_input_status1();
    uint8_t peek_input_status1() const;

    // Powers the card up again: every unit back to its reset values.
    void reset();

    // The card's registers reached without the bus, for the video BIOS's
    // mode set: a write or read of one of the ports the card's handlers
    // serve (the sequencer, misc output, CRTC, graphics controller,
    // attribute controller, DAC and input status 1), doing exactly what
    // the handler on the bus does, but taking no time and leaving no trace
    // (the caller advances the clock and records the access). Valid only
    // while has_own_handlers() holds; other ports are not served. Defined
    // inline in pc/vga/direct_ports.h.
    static bool is_direct_port(uint16_t port);
    // Whether the card's own handlers are on all those ports (none has been
    // replaced or taken off since): worked out again only when the bus's
    // handlers have changed.
    bool has_own_handlers();
    void direct_out8(uint16_t port, uint8_t value);
    uint8_t direct_in8(uint16_t port);
    // `count` writes of the DAC's data port, as its block handler takes them.
    void direct_dac_data_block(const uint8_t* values, size_t count);

private:
    void install_ports();
    void write_misc_output(uint8_t value);

    Memory& memory_;
    IoBus& io_;
    Clock& clock_;
    Adapter adapter_;
    uint8_t misc_output_ = 0;
    uint8_t feature_control_ = 0;
    uint8_t subsystem_enable_ = 0x01;
    uint64_t handlers_checked_at_ = UINT64_MAX;  // the bus's generation then
    bool own_handlers_ = false;
    PortSet ports_{io_};  // the card's own ports (status, misc output, ...)
    std::unique_ptr<Dac> dac_;
    std::unique_ptr<Sequencer> sequencer_;
    std::unique_ptr<GraphicsController> graphics_;
    std::unique_ptr<Crtc> crtc_;
    std::unique_ptr<AttributeController> attribute_;
    std::unique_ptr<VgaMemory> vram_;
    std::unique_ptr<DisplayTiming> timing_;
    std::unique_ptr<RomFonts> fonts_;
};

}  // namespace pc
