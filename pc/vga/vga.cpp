// The VGA card: its units joined, the ports of the 3Bxh/3Cxh/3Dxh block, and
// the memory window.
//
// Port map (the units install their own ports; this file the card-level ones)
//   3B4h/3B5h, 3D4h/3D5h  CRTC index/data (crtc.cpp), by misc output bit 0
//   3BAh, 3DAh   r  input status 1: bit 0 display disabled, bit 3 vertical
//                   retrace; resets the attribute flip-flop. Only the port at
//                   the CRTC base + 6 answers; the other reads FFh.
//                w  feature control (kept, no effect)
//   3C0h/3C1h    attribute controller (attribute.cpp)
//   3C2h         w  misc output: bit 0 CRTC at 3Dxh, bits 2-3 dot clock
//                r  input status 0: bit 4 switch sense
//   3C3h         r/w video subsystem enable (kept)
//   3C4h/3C5h    sequencer (sequencer.cpp)
//   3C6h-3C9h    DAC (dac.cpp)
//   3CAh         r  feature control
//   3CCh         r  misc output
//   3CEh/3CFh    graphics controller (graphics_controller.cpp)
//
// Reset: misc output 00h (CRTC at 3B4h, 25 MHz) as at power-on; the BIOS's
// first mode set moves it to 3D4h.
#include "pc/vga/vga.h"

#include <utility>

#include "pc/font.h"
#include "pc/vga/attribute.h"
#include "pc/vga/crtc.h"
#include "pc/vga/dac.h"
#include "pc/vga/graphics_controller.h"
#include "pc/vga/sequencer.h"
#include "pc/vga/timing.h"
#include "pc/vga/vga_memory.h"

namespace pc {

namespace {
bool is_timing_register(uint8_t index)
{
    return index <= Crtc::overflow || index == Crtc::max_scan_line ||
           (index >= Crtc::vertical_retrace_start && index <= Crtc::vertical_display_end) ||
           index == Crtc::vertical_blank_start || index == Crtc::vertical_blank_end || index == Crtc::ext_clock ||
           index == Crtc::ext_vertical_overflow;
}
}  // namespace

Vga::Vga(Memory& memory, IoBus& io, Clock& clock, Adapter adapter, const std::string& font_dir)
    : memory_(memory), io_(io), clock_(clock), adapter_(adapter)
{
    bool extensions = has_extensions();
    dac_ = std::make_unique<Dac>();
    sequencer_ = std::make_unique<Sequencer>();
    graphics_ = std::make_unique<GraphicsController>();
    crtc_ = std::make_unique<Crtc>(extensions);
    attribute_ = std::make_unique<AttributeController>();
    vram_ = std::make_unique<VgaMemory>(vram_size, *sequencer_, *graphics_, *crtc_, extensions);
    timing_ = std::make_unique<DisplayTiming>(*sequencer_, *crtc_, *attribute_, *graphics_, misc_output_, extensions);
    fonts_ = std::make_unique<RomFonts>(load_rom_fonts(font_dir));

    sequencer_->changed = [this](uint8_t index) {
        if (index == Sequencer::reset_reg || index == Sequencer::clocking_mode)
            timing_->timing_changed(clock_.now());
        else
            timing_->layout_changed();
        vram_->reroute();
    };
    graphics_->changed = [this](uint8_t index) {
        if (index == GraphicsController::mode)
            timing_->layout_changed();  // the CGA shift
        vram_->reroute();
    };
    crtc_->changed = [this](uint8_t index) {
        if (is_timing_register(index))
            timing_->timing_changed(clock_.now());
        else
            timing_->layout_changed();
        if (index == Crtc::ext_mode || index == Crtc::ext_bank)
            vram_->reroute();
    };
    attribute_->changed = [this](uint8_t) { timing_->layout_changed(); };

    install_ports();
    memory_.map(vga_window_base, vga_window_size, vram_.get());
    install_rom_fonts(memory_, *fonts_);
    reset();
}

Vga::~Vga()
{
    memory_.unmap(vga_window_base);
    // The ports go off the bus with the units and the card that own them.
}

void Vga::reset()
{
    dac_->reset();
    sequencer_->reset();
    graphics_->reset();
    crtc_->reset();
    attribute_->reset();
    write_misc_output(0x00);
    vram_->clear();
    vram_->reroute();
    timing_->timing_changed(clock_.now());
}

void Vga::write_misc_output(uint8_t value)
{
    misc_output_ = value;
    crtc_->set_base((value & 0x01) ? 0x3D4 : 0x3B4);
    timing_->timing_changed(clock_.now());
}

uint8_t Vga::peek_input_status1() const
{
    return timing_->status_bits(clock_.now());
}

uint8_t Vga::read_input_status1()
{
    attribute_->reset_flip_flop();
    return timing_->status_bits(clock_.now());
}

void Vga::install_ports()
{
    dac_->install(io_);
    sequencer_->install(io_);
    graphics_->install(io_);
    crtc_->install(io_);
    attribute_->install(io_);

    for (uint16_t port : {uint16_t{0x3BA}, uint16_t{0x3DA}}) {
        ports_.install(
            port,
            [this](uint16_t p) {
                return crtc_->answers(p) ? read_input_status1() : uint8_t{0xFF};
            },
            [this](uint16_t p, uint8_t v) {
                if (crtc_->answers(p))
                    feature_control_ = v;
            });
        ports_.install_peek(port, [this](uint16_t p) { return crtc_->answers(p) ? peek_input_status1() : uint8_t{0xFF}; });
    }
    ports_.install(0x3C2, [](uint16_t) { return uint8_t{0x10}; }, [this](uint16_t, uint8_t v) { write_misc_output(v); });
    ports_.install(0x3C3, [this](uint16_t) { return subsystem_enable_; }, [this](uint16_t, uint8_t v) { subsystem_enable_ = v; });
    ports_.install(0x3CA, [this](uint16_t) { return feature_control_; }, nullptr);
    ports_.install(0x3CC, [this](uint16_t) { return misc_output_; }, nullptr);
    ports_.install_peek(0x3CC, [this](uint16_t) { return misc_output_; });
}

bool Vga::has_own_handlers()
{
    if (handlers_checked_at_ == io_.generation())
        return own_handlers_;
    const std::pair<uint16_t, uint32_t> owners[] = {
        {0x3B4, crtc_->port_owner()},      {0x3B5, crtc_->port_owner()},     {0x3BA, ports_.owner()},
        {0x3C0, attribute_->port_owner()}, {0x3C2, ports_.owner()},          {0x3C4, sequencer_->port_owner()},
        {0x3C5, sequencer_->port_owner()}, {0x3C6, dac_->port_owner()},      {0x3C7, dac_->port_owner()},
        {0x3C8, dac_->port_owner()},       {0x3C9, dac_->port_owner()},      {0x3CE, graphics_->port_owner()},
        {0x3CF, graphics_->port_owner()},  {0x3D4, crtc_->port_owner()},     {0x3D5, crtc_->port_owner()},
        {0x3DA, ports_.owner()},
    };
    own_handlers_ = true;
    for (auto [port, owner] : owners)
        own_handlers_ = own_handlers_ && owner != 0 && io_.owner_of(port) == owner;
    handlers_checked_at_ = io_.generation();
    return own_handlers_;
}


}  // namespace pc
