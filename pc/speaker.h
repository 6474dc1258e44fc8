// The PC speaker: port 61h and PIT counter 2.
//
// Port 61h (system control port B):
//   write  bit 0  gate of PIT counter 2
//          bit 1  speaker data: the speaker follows counter 2's OUT while set
//          bits 2-3 parity / channel check enables (kept, no effect here)
//   read   bits 0-3 as written
//          bit 4  refresh toggle: flips on every DRAM refresh request (PIT
//                 counter 1's period, 18 cycles)
//          bit 5  counter 2's OUT
//          bits 6-7 0 (no parity or channel check error)
//
// A tone sounds while bits 0 and 1 are both set and counter 2 runs in a
// periodic mode (2 or 3), at 1193182 / reload Hz. Each tone is recorded as an
// event; a listener hears tones start and end as they happen, so a front end
// can play them.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "pc/io_bus.h"

namespace pc {

class Clock;
class Pit;

inline constexpr uint16_t system_control_port = 0x61;
inline constexpr uint64_t tone_still_sounding = UINT64_MAX;

struct ToneEvent {
    uint64_t start_cycles = 0;
    uint64_t end_cycles = tone_still_sounding;  // tone_still_sounding while it sounds
    double frequency_hz = 0;
    uint32_t reload = 0;  // PIT counter 2 reload the frequency comes from
    bool operator==(const ToneEvent&) const = default;
    uint64_t duration_cycles() const { return end_cycles - start_cycles; }
};

class Speaker {
public:
    // Called when a tone starts (end_cycles == tone_still_sounding) and again
    // when it ends (end_cycles set).
    using Listener = std::function<void(const ToneEvent& event)>;

    Speaker(IoBus& io, Clock& clock, Pit& pit);
    ~Speaker();
    Speaker(const Speaker&) = delete;
    Speaker& operator=(const Speaker&) = delete;

    // Port 61h back to 0 (speaker off, counter 2's gate low); the event list
    // is kept.
    void reset();

    uint8_t read_port() const;
    void write_port(uint8_t value);
    uint8_t port_bits() const { return bits_; }

    bool sounding() const { return sounding_; }
    // Every tone so far, in order; the last one may still be sounding.
    const std::vector<ToneEvent>& events() const { return events_; }
    void clear_events();

    void set_listener(Listener listener) { listener_ = std::move(listener); }

private:
    void update();

    IoBus& io_;
    Clock& clock_;
    PortSet ports_{io_};  // taken off the bus with the device
    Pit& pit_;
    uint8_t bits_ = 0;
    bool sounding_ = false;
    std::vector<ToneEvent> events_;
    Listener listener_;
};

}  // namespace pc
