// Internals of the video BIOS shared by its source files.
#pragma once

#include <cstdint>

#include "pc/clock.h"
#include "pc/io_bus.h"
#include "pc/memory.h"
#include "pc/regs.h"
#include "pc/bios/video.h"
#include "pc/bios/video_modes.h"
#include "pc/vga/direct_ports.h"
#include "pc/vga/ports.h"
#include "pc/vga/vga.h"

namespace pc {

// BIOS data area offsets (segment 0040h) that the video BIOS keeps.
namespace bda {
inline constexpr uint32_t base = 0x400;
inline constexpr uint16_t video_mode = 0x49;
inline constexpr uint16_t columns = 0x4A;
inline constexpr uint16_t page_size = 0x4C;
inline constexpr uint16_t page_start = 0x4E;
inline constexpr uint16_t cursor_positions = 0x50;  // 8 words: column, row
inline constexpr uint16_t cursor_type = 0x60;       // end line, start line
inline constexpr uint16_t active_page = 0x62;
inline constexpr uint16_t crtc_base = 0x63;
inline constexpr uint16_t crt_mode = 0x65;
inline constexpr uint16_t crt_palette = 0x66;
inline constexpr uint16_t rows_minus_one = 0x84;
inline constexpr uint16_t char_height = 0x85;
inline constexpr uint16_t video_control = 0x87;  // bit 7: memory kept by the last mode set
inline constexpr uint16_t switches = 0x88;
inline constexpr uint16_t vga_flags = 0x89;
inline constexpr uint16_t dcc_index = 0x8A;
}  // namespace bda

// The VESA controller's own strings, kept in the video ROM.
inline constexpr char vbe_oem_string[] = "dosgfx virtual SVGA";
inline constexpr char vbe_vendor_name[] = "dosgfx project";
inline constexpr char vbe_product_name[] = "dosgfx virtual SVGA";
inline constexpr char vbe_product_revision[] = "1.0";

// The port accesses of a mode set. Each one takes its time and is traced as
// on the bus; when the card's own handlers are on the port (none replaced
// since these ports were made) and nothing falls due on the clock during the
// access, it goes straight to the card's registers instead of through the
// bus's table of handlers. Otherwise it is the bus's access. Inlined into
// the mode set, where each access's port is known, so that the card's unit
// is picked at compile time.
class ModePorts {
public:
    ModePorts(IoBus& io, Clock& clock, Vga& vga)
        : io_(io), clock_(clock), vga_(vga), generation_(io.generation()), own_(vga.has_own_handlers())
    {
    }

    [[gnu::always_inline]] void out8(uint16_t port, uint8_t value)
    {
        if (!direct(port, port_access_cycles)) {
            io_.out8(port, value);
            return;
        }
        clock_.advance(port_access_cycles);
        note(port, value, IoDir::out, IoWidth::byte);
        vga_.direct_out8(port, value);
    }
    // Index and data at once, as the bus carries out a word write.
    [[gnu::always_inline]] void out16(uint16_t port, uint16_t value)
    {
        const auto next = static_cast<uint16_t>(port + 1);
        if (!direct(port, port_access_cycles) || !Vga::is_direct_port(next)) {
            io_.out16(port, value);
            return;
        }
        clock_.advance(port_access_cycles);
        note(port, value, IoDir::out, IoWidth::word);
        vga_.direct_out8(port, static_cast<uint8_t>(value));
        vga_.direct_out8(next, static_cast<uint8_t>(value >> 8));
    }
    [[gnu::always_inline]] uint8_t in8(uint16_t port)
    {
        if (!direct(port, port_access_cycles))
            return io_.in8(port);
        clock_.advance(port_access_cycles);
        const uint8_t value = vga_.direct_in8(port);
        note(port, value, IoDir::in, IoWidth::byte);
        return value;
    }
    // `count` writes of the DAC's data port (IoBus::out8_block).
    void dac_data_block(const uint8_t* values, size_t count)
    {
        const uint64_t cycles = port_access_cycles * count;
        if (count == 0 || clock_.now() > UINT64_MAX - cycles || !direct(vga_port::dac_data, cycles)) {
            io_.out8_block(vga_port::dac_data, values, count);
            return;
        }
        if (io_.tracing()) {
            for (size_t i = 0; i < count; ++i) {
                clock_.advance(port_access_cycles);
                io_.note_access(vga_port::dac_data, values[i], IoDir::out, IoWidth::byte);
            }
        } else {
            clock_.advance(cycles);
        }
        vga_.direct_dac_data_block(values, count);
    }

private:
    void note(uint16_t port, uint16_t value, IoDir dir, IoWidth width)
    {
        if (io_.tracing())
            io_.note_access(port, value, dir, width);
    }
    bool direct(uint16_t port, uint64_t cycles) const
    {
        return Vga::is_direct_port(port) && own_ && io_.generation() == generation_ &&
               clock_.quiet_until(clock_.now() + cycles);
    }

    IoBus& io_;
    Clock& clock_;
    Vga& vga_;
    uint64_t generation_;
    bool own_;
};

struct VideoBios::State {
    Memory& memory;
    IoBus& io;
    Clock& clock;
    Vga& vga;

    // The mode the BIOS set last (null before boot).
    const VideoModeParams* mode = nullptr;
    // Bytes per scan line set with VBE 4F06h since that mode set (0: the mode's own).
    uint32_t logical_pitch = 0;

    uint8_t bda8(uint16_t offset) { return memory.read8(bda::base + offset); }
    uint16_t bda16(uint16_t offset) { return memory.read16(bda::base + offset); }
    void set_bda8(uint16_t offset, uint8_t v) { memory.write8(bda::base + offset, v); }
    void set_bda16(uint16_t offset, uint16_t v) { memory.write16(bda::base + offset, v); }
    uint16_t crtc_port() { return bda16(bda::crtc_base); }

    void crtc_w(uint8_t index, uint8_t value)
    {
        io.out16(crtc_port(), static_cast<uint16_t>(index | (value << 8)));
    }
    uint8_t crtc_r(uint8_t index)
    {
        io.out8(crtc_port(), index);
        return io.in8(static_cast<uint16_t>(crtc_port() + 1));
    }
    void gc_w(uint8_t index, uint8_t value) { io.out16(vga_port::graphics_index, static_cast<uint16_t>(index | (value << 8))); }
    uint8_t gc_r(uint8_t index)
    {
        io.out8(vga_port::graphics_index, index);
        return io.in8(vga_port::graphics_data);
    }
    void seq_w(uint8_t index, uint8_t value) { io.out16(vga_port::sequencer_index, static_cast<uint16_t>(index | (value << 8))); }
    uint8_t seq_r(uint8_t index)
    {
        io.out8(vga_port::sequencer_index, index);
        return io.in8(vga_port::sequencer_data);
    }
    // Attribute registers: reset the flip-flop, write, and give the palette
    // back to the display.
    void attr_w(uint8_t index, uint8_t value)
    {
        io.in8(static_cast<uint16_t>(crtc_port() + vga_port::input_status1_offset));
        io.out8(vga_port::attribute, index);
        io.out8(vga_port::attribute, value);
        io.out8(vga_port::attribute, 0x20);
    }
    uint8_t attr_r(uint8_t index)
    {
        io.in8(static_cast<uint16_t>(crtc_port() + vga_port::input_status1_offset));
        io.out8(vga_port::attribute, index);
        uint8_t value = io.in8(vga_port::attribute_read);
        io.in8(static_cast<uint16_t>(crtc_port() + vga_port::input_status1_offset));
        io.out8(vga_port::attribute, 0x20);
        return value;
    }

    // Far memory with the 64 KB offset wrap of a real-mode segment.
    void read_far(uint16_t segment, uint16_t offset, uint8_t* dst, size_t count);
    void write_far(uint16_t segment, uint16_t offset, const uint8_t* src, size_t count);

    // A mode set in its three steps: the registers, the video memory (cleared
    // unless kept; a text mode's character generator loaded), and the BIOS
    // data area and font vector.
    void set_mode(const VideoModeParams& params, bool keep_memory);
    void program_registers(const VideoModeParams& params);
    void load_palette(ModePorts& ports, PaletteKind kind);
    // The CRTC's registers of a mode, at its index port `Port`.
    template <uint16_t Port>
    void program_crtc(ModePorts& ports, const VideoModeParams& params);
    void prepare_memory(const VideoModeParams& params, bool keep_memory);
    void record_mode(const VideoModeParams& params, bool keep_memory);
    // A mode by its AH=00h number (bit 7 removed), recorded in the data area
    // as asked for; false, changing nothing, when the adapter has no such mode.
    bool set_bios_mode(uint8_t number, bool keep_memory);
    void load_palette(PaletteKind kind);
    // Bytes per scan line of the current graphics mode.
    uint32_t pitch() const { return logical_pitch != 0 ? logical_pitch : mode ? mode->pitch : 0; }

    // Cursor of a page (high byte row, low byte column), shown by the CRTC
    // when it is the active page.
    void set_cursor(uint8_t page, uint16_t position);

    // Pixels of the CGA graphics modes (video_cga.cpp); the position is
    // inside the mode.
    uint8_t cga_read_pixel(uint16_t x, uint16_t y);
    void cga_write_pixel(uint16_t x, uint16_t y, uint8_t colour);

    // The text services (video_text.cpp): AH = 06h, 07h, 08h, 09h, 0Ah,
    // 0Eh and 13h.
    void text_service(Regs& regs);

    // The VESA functions (AH = 4Fh).
    void vbe_service(Regs& regs);
};

}  // namespace pc
