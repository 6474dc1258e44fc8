// The programmable interval timer: an 8254 on ports 40h-43h.
//
//   40h-42h  counter 0-2: count reads (latched or live) and count writes
//   43h      control word: mode set, counter latch (RW = 00) and read-back (11xxxxxxb)
//
// The counters are not clocked one by one: every count and OUT level is worked
// out from Clock::now(), the time the counter was loaded and its mode, so a
// read costs the same whatever time has passed. Counter 0 raises IRQ0 on each
// rising edge of its OUT pin (scheduled on the clock); counter 1 is the DRAM
// refresh timer; counter 2's gate and output belong to the speaker (port 61h).
//
// Reset values, as a BIOS leaves the timer before DOS starts:
//   counter 0  mode 3, lo/hi, binary, reload 65536: 18.2065 IRQ0 ticks a second
//   counter 1  mode 2, LSB only, reload 18 (refresh request every 15.1 us)
//   counter 2  mode 3, lo/hi, reload 1331 (the BIOS beep, 896 Hz), gate low
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "pc/clock.h"
#include "pc/io_bus.h"

namespace pc {

inline constexpr uint16_t pit_counter0_port = 0x40;
inline constexpr uint16_t pit_counter2_port = 0x42;
inline constexpr uint16_t pit_control_port = 0x43;

// One BIOS tick: counter 0 with reload 65536.
inline constexpr uint64_t bios_tick_cycles = 65536;
inline constexpr double bios_ticks_per_second = static_cast<double>(pit_input_hz) / bios_tick_cycles;

class Pit {
public:
    // What the counter is and does at one moment.
    struct State {
        uint16_t count = 0;  // as the counter holds it (binary; 65536 and 10000 read as 0)
        bool out = false;    // level of the OUT pin
    };

    Pit(IoBus& io, Clock& clock);
    ~Pit();
    Pit(const Pit&) = delete;
    Pit& operator=(const Pit&) = delete;

    // Puts all three counters back to the values a BIOS leaves (see above),
    // with counter 0 starting a fresh period now.
    void reset();

    // Called at each rising edge of counter 0's OUT: the timer interrupt
    // request. With the BIOS setting that is once every 65536 cycles.
    void set_irq0_handler(std::function<void()> handler) { irq0_ = std::move(handler); }
    // The timer interrupt request's event on the clock (0: none).
    Clock::EventId irq0_event() const { return irq0_event_; }
    // Counter 0's count: 65536 as the BIOS leaves it.
    uint32_t counter0_reload() const { return counters_[0].reload; }

    // Called whenever a counter is programmed (control word or new count) or
    // its gate changes, with the counter number. The speaker listens to 2.
    void set_change_listener(std::function<void(int counter)> listener) { changed_ = std::move(listener); }

    // The gate input of a counter. Counters 0 and 1 have theirs tied high;
    // counter 2's is port 61h bit 0.
    void set_gate(int counter, bool high);
    bool gate(int counter) const;

    // Side-effect-free views for devices, tests and debuggers (no latch is
    // taken or released, no time passes).
    State state(int counter) const;
    bool out(int counter) const { return state(counter).out; }
    uint8_t mode(int counter) const;
    // Count the counter reloads with: 1..65536 (binary) or 1..10000 (BCD);
    // 0 while it waits for a count after a control word.
    uint32_t reload(int counter) const;
    // The count most recently written: what the counter reloads with once a
    // count written while it runs has taken over (0 while it waits for one).
    uint32_t written_reload(int counter) const;
    bool counting(int counter) const;
    // Status byte as a read-back command would latch it.
    uint8_t status(int counter) const;

    // Time of the next IRQ0 (rising edge of counter 0's OUT), or UINT64_MAX.
    uint64_t next_irq0_time() const;

    // The port handlers, callable directly (tests, the BIOS).
    uint8_t read_counter(int counter);
    void write_counter(int counter, uint8_t value);
    void write_control(uint8_t value);

private:
    struct Counter {
        uint8_t control = 0;  // bits 5-0 of the last control word: RW, M2-M0, BCD
        uint8_t mode = 0;     // effective mode 0-5 (6 and 7 act as 2 and 3)
        uint8_t access = 3;   // 1 LSB only, 2 MSB only, 3 LSB then MSB
        bool bcd = false;
        bool gate = true;

        // Counting element. `start` is the time the count N was (notionally)
        // loaded, so that at `start` + k the counter is k clocks into its run.
        bool loaded = false;     // false from a control word until its count
        bool triggered = false;  // modes 1 and 5: a gate edge has started it
        uint32_t reload = 0;     // N: 1..65536, or 1..10000 in BCD
        int64_t start = 0;  // may lie before 0 after a mid-period mode 3 reload
        uint16_t held_count = 0;  // what reads give while nothing counts
        // Gate low in modes 0, 2, 3, 4 holds the counter.
        bool frozen = false;
        uint64_t frozen_elapsed = 0;
        // A count written while modes 2/3 run takes effect at the end of the
        // current period (mode 2) or half-cycle (mode 3).
        bool switch_pending = false;
        uint32_t next_reload = 0;
        int64_t switch_at = 0;
        int64_t next_start = 0;

        // Bus side: byte pointers of the lo/hi access and the output latches.
        bool write_high_next = false;
        uint8_t written_low = 0;
        bool read_high_next = false;
        bool count_latched = false;
        uint16_t latched_count = 0;
        bool status_latched = false;
        uint8_t latched_status = 0;
    };

    // Applies a pending reload whose time has come by `now`.
    static void settle(Counter& c, uint64_t now);
    static State state_at(const Counter& c, uint64_t now);
    // The first rising edge of OUT strictly after `after`, or UINT64_MAX.
    static uint64_t next_rising_edge(const Counter& c, uint64_t after);
    static uint8_t status_of(const Counter& c, uint64_t now);
    uint16_t output_value(const Counter& c, uint16_t count) const;
    void load(int counter, uint16_t written);
    void reschedule_irq0();
    void on_irq0_event(uint64_t when);
    void notify(int counter);

    IoBus& io_;
    Clock& clock_;
    PortSet ports_{io_};  // taken off the bus with the device
    std::array<Counter, 3> counters_{};
    std::function<void()> irq0_;
    std::function<void(int)> changed_;
    Clock::EventId irq0_event_ = 0;
    uint64_t irq0_time_ = UINT64_MAX;
};

}  // namespace pc
