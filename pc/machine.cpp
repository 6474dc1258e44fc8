#include "pc/machine.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "pc/keyboard.h"
#include "pc/pit.h"
#include "pc/speaker.h"
#include "pc/bios/time.h"
#include "pc/bios/real_time_clock.h"
#include "pc/vga/vga.h"
#include "pc/bios/video.h"

namespace pc {

namespace {

// BIOS data area fields set here (the keyboard and video BIOS set theirs).
constexpr uint32_t bda_equipment = 0x410;
constexpr uint32_t bda_memory_kb = 0x413;
constexpr uint32_t bda_hard_disks = 0x475;
// Equipment word: bit 0 diskette drives present, bits 5-4 = 10b initial
// video mode 80x25 colour, bits 7-6 = 0 one diskette drive.
constexpr uint16_t equipment_word = 0x0021;
constexpr uint16_t conventional_kb = 640;

constexpr uint8_t iret_opcode = 0xCF;

// Entry points of the BIOS services, at the offsets a PC BIOS keeps them for
// compatibility, so a program that looks at a vector sees a real ROM address.
struct BiosVector {
    uint8_t vector;
    uint16_t offset;
};
constexpr BiosVector bios_vectors[] = {
    {0x08, 0xFEA5},  // timer tick (IRQ0)
    {0x09, 0xE987},  // keyboard (IRQ1)
    {0x10, 0xF065},  // video, until the video BIOS takes it over
    {0x11, 0xF84D},  // equipment list
    {0x12, 0xF841},  // memory size
    {0x16, 0xE82E},  // keyboard services
    {0x1A, 0xFE6E},  // time of day
};

// The system ROM's identification at its top.
constexpr uint32_t rom_reset_vector = 0xFFFF0;
constexpr uint8_t reset_jump[] = {0xEA, 0x5B, 0xE0, 0x00, 0xF0};  // JMP F000:E05B
constexpr uint32_t rom_date = 0xFFFF5;
constexpr char rom_date_text[] = "01/10/92";
constexpr uint32_t rom_model = 0xFFFFE;
constexpr uint8_t model_at = 0xFC;

}  // namespace

uint32_t ticks_at_time_of_day(double seconds)
{
    constexpr double seconds_per_day = 86400.0;
    if (!std::isfinite(seconds))
        seconds = 0;
    seconds = std::fmod(seconds, seconds_per_day);
    if (seconds < 0)
        seconds += seconds_per_day;
    // A tick is 65,536 PIT cycles (about 55 ms); the first tick at or after
    // the time, so the clock read back in whole seconds shows the time asked
    // for (the nearest tick is before it half the time: 12:34:55 for
    // 12:34:56).
    auto ticks = static_cast<uint64_t>(std::ceil(seconds * pit_input_hz / 65536.0));
    return static_cast<uint32_t>(std::min<uint64_t>(ticks, ticks_per_day - 1));
}

Machine::Machine(const MachineConfig& config) : config_(config)
{
    interrupts_ = std::make_unique<InterruptTable>();
    boot_vector_table();
    boot_bios_data_area();

    pit_ = std::make_unique<Pit>(io_, clock_);
    pit_->set_irq0_handler([this] { on_timer_request(); });
    speaker_ = std::make_unique<Speaker>(io_, clock_, *pit_);
    keyboard_ = std::make_unique<Keyboard>(memory_, clock_);

    interrupts_->set(0x08, [this](Regs& regs) {
        bios_timer_tick(memory_);
        // The user timer hook, when a program has put a service there.
        interrupts_->dispatch(0x1C, regs);
    });
    interrupts_->set(0x11, [this](Regs& regs) { regs.ax = memory_.read16(bda_equipment); });
    interrupts_->set(0x12, [this](Regs& regs) { regs.ax = memory_.read16(bda_memory_kb); });
    interrupts_->set(0x16, [this](Regs& regs) {
        // The keyboard BIOS enables interrupts while it works (a wait for a
        // key lets the clock tick); the flags come back with IRET.
        bool was_enabled = interrupt_flag_;
        set_interrupt_flag(true);
        try {
            keyboard_->service(regs);
        } catch (...) {
            interrupt_flag_ = was_enabled;
            throw;
        }
        interrupt_flag_ = was_enabled;
    });
    // The real-time clock's alarm rings as interrupt 4Ah, as the BIOS's
    // RTC interrupt handler calls it.
    rtc_ = std::make_unique<RealTimeClock>(clock_, config_.rtc_start_seconds.value_or(RealTimeClock::host_local_seconds()),
                                           [this] {
                                               Regs regs;
                                               interrupts_->dispatch(0x4A, regs);
                                           });
    interrupts_->set(0x1A, [this](Regs& regs) {
        if (regs.ah() >= 0x02 && regs.ah() <= 0x07)
            rtc_->service(regs);
        else
            time_bios_service(memory_, regs);
    });

    vga_ = std::make_unique<Vga>(memory_, io_, clock_, config_.adapter, config_.font_dir);
    install_video_bios(*this);

    // Setting the boot mode took virtual time; the program starts at the
    // boot time's tick with counter 0 at the start of a period.
    pit_->reset();
    boot_bios_data_area();

    // Booting takes no wall time; from here on the clock may be paced.
    clock_.set_paced(config_.paced);
}

Machine::~Machine() = default;

void Machine::boot_vector_table()
{
    std::span<uint8_t> rom = memory_.plain_span(system_rom_base, system_rom_size);
    rom[dummy_handler_offset] = iret_opcode;
    for (int vector = 0; vector < 256; ++vector) {
        memory_.write16(static_cast<uint32_t>(vector * 4), dummy_handler_offset);
        memory_.write16(static_cast<uint32_t>(vector * 4 + 2), bios_segment);
    }
    for (const auto& v : bios_vectors) {
        rom[v.offset] = iret_opcode;
        memory_.write16(static_cast<uint32_t>(v.vector * 4), v.offset);
    }
    std::span<uint8_t> top = memory_.plain_span(rom_reset_vector, 16);
    std::memcpy(top.data(), reset_jump, sizeof reset_jump);
    std::memcpy(memory_.plain_span(rom_date, sizeof rom_date_text - 1).data(), rom_date_text,
                sizeof rom_date_text - 1);
    memory_.plain_span(rom_model, 1)[0] = model_at;
}

void Machine::boot_bios_data_area()
{
    memory_.write16(bda_equipment, equipment_word);
    memory_.write16(bda_memory_kb, conventional_kb);
    memory_.write8(bda_hard_disks, 0);
    memory_.write32(bda_tick_count, ticks_at_time_of_day(config_.boot_seconds));
    memory_.write8(bda_midnight_flag, 0);
}

void Machine::interrupt(uint8_t vector, Regs& regs)
{
    interrupt(vector, regs, bios_call_cycles);
}

void Machine::interrupt(uint8_t vector, Regs& regs, uint64_t call_cycles)
{
    clock_.advance(call_cycles);
    interrupts_->dispatch(vector, regs);
}

void Machine::set_interrupt_flag(bool enabled)
{
    interrupt_flag_ = enabled;
    if (enabled && irq0_held_) {
        irq0_held_ = false;
        run_timer_interrupt();
    }
}

void Machine::on_timer_request()
{
    if (!interrupt_flag_) {
        irq0_held_ = true;
        return;
    }
    run_timer_interrupt();
}

void Machine::run_timer_interrupt()
{
    // A hardware interrupt: the handler runs with interrupts off and its own
    // registers; the interrupted program's are saved and restored.
    bool was_enabled = interrupt_flag_;
    interrupt_flag_ = false;
    Regs regs;
    regs.flags = 0;
    try {
        interrupts_->dispatch(0x08, regs);
    } catch (...) {
        interrupt_flag_ = was_enabled;
        throw;
    }
    interrupt_flag_ = was_enabled;
    if (interrupt_flag_ && irq0_held_) {
        irq0_held_ = false;
        run_timer_interrupt();
    }
}

}  // namespace pc
