// The virtual PC as one object: memory, I/O bus, clock and every device,
// booted as a BIOS leaves a machine before DOS starts a program.
//
// Tests that need only a few devices build those devices directly on a Memory,
// Clock and IoBus of their own; Machine is the full set.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "pc/adapter.h"
#include "pc/clock.h"
#include "pc/io_bus.h"
#include "pc/memory.h"
#include "pc/regs.h"

namespace pc {

class Pit;
class Speaker;
class Keyboard;
class Vga;
class InterruptTable;
class RealTimeClock;

// The time of day a machine boots at unless told otherwise: the same every
// run, so a headless run comes out the same, and well away from midnight,
// where the tick count starts again.
inline constexpr uint32_t default_boot_seconds = 8 * 3600;  // 08:00:00

// BIOS ticks since midnight at a time of day given in seconds (0 up to a
// day; whatever lies outside is taken modulo a day).
uint32_t ticks_at_time_of_day(double seconds);

struct MachineConfig {
    Adapter adapter = Adapter::svga;
    // Folder of the operating system's console fonts (PSF), read at boot into
    // the video ROM.
    std::string font_dir = "/usr/share/consolefonts";
    // Keep virtual time in step with wall time (for a window).
    bool paced = false;
    // Seconds since midnight when the machine boots: the BIOS tick count
    // (0040:006Ch) starts at the matching tick.
    double boot_seconds = default_boot_seconds;
    // The real-time clock's time at power-on, in seconds since 1970-01-01
    // (local civil time); the host's local time when not given.
    std::optional<int64_t> rtc_start_seconds = std::nullopt;
};

class Machine {
public:
    explicit Machine(const MachineConfig& config = {});
    ~Machine();
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    const MachineConfig& config() const { return config_; }
    Memory& memory() { return memory_; }
    Clock& clock() { return clock_; }
    IoBus& io() { return io_; }
    Pit& pit() { return *pit_; }
    Speaker& speaker() { return *speaker_; }
    Keyboard& keyboard() { return *keyboard_; }
    Vga& vga() { return *vga_; }
    InterruptTable& interrupts() { return *interrupts_; }
    RealTimeClock& rtc() { return *rtc_; }

    // Issues software interrupt `vector` with the given registers, as an INT
    // instruction would: the BIOS service installed for it runs and leaves its
    // results in `regs`. A vector with no service returns with the registers
    // unchanged. Costs bios_call_cycles of virtual time.
    void interrupt(uint8_t vector, Regs& regs);
    // The same for a service known to take `call_cycles` (a short one).
    void interrupt(uint8_t vector, Regs& regs, uint64_t call_cycles);

    // Each rising edge of PIT counter 0 runs vector 08h's service: the BIOS
    // tick handler (0040:006Ch, midnight flag), which then runs whatever
    // service a program put on vector 1Ch. The keyboard BIOS (16h) enables
    // interrupts while it works and gives the flag back as it was.
    //
    // The CPU's interrupt flag (CLI/STI). While it is clear, the timer tick is
    // held back and delivered when it is set again; the PIT keeps counting.
    // As with the interrupt controller's request latch, ticks that come while
    // one is already held are not counted twice: one tick is delivered.
    void set_interrupt_flag(bool enabled);
    bool interrupt_flag() const { return interrupt_flag_; }
    bool timer_tick_held() const { return irq0_held_; }

    // Addresses the interrupt vector table holds at boot for the services the
    // BIOS installs (F000:xxxx), and for every other vector a handler that
    // only returns.
    static constexpr uint16_t bios_segment = 0xF000;
    static constexpr uint16_t dummy_handler_offset = 0xFF53;

private:
    void boot_bios_data_area();
    void boot_vector_table();
    void on_timer_request();
    void run_timer_interrupt();

    MachineConfig config_;
    Memory memory_;
    Clock clock_;
    IoBus io_{clock_};
    std::unique_ptr<InterruptTable> interrupts_;
    std::unique_ptr<Pit> pit_;
    std::unique_ptr<Speaker> speaker_;
    std::unique_ptr<Keyboard> keyboard_;
    std::unique_ptr<Vga> vga_;
    std::unique_ptr<RealTimeClock> rtc_;
    bool interrupt_flag_ = true;
    bool irq0_held_ = false;
};

// A table of BIOS services by interrupt vector.
class InterruptTable {
public:
    using Service = std::function<void(Regs&)>;
    void set(uint8_t vector, Service service) { services_[vector] = std::move(service); }
    bool has(uint8_t vector) const { return static_cast<bool>(services_[vector]); }
    // Runs the service; returns false (registers untouched) when there is none.
    bool dispatch(uint8_t vector, Regs& regs) const
    {
        if (!services_[vector])
            return false;
        services_[vector](regs);
        return true;
    }

private:
    Service services_[256];
};

}  // namespace pc
