// The animation player's sense of time and of the keyboard: a clock in PIT
// input cycles (1,193,182 a second) made of the BIOS tick count and the
// position of timer channel 0 within the tick, and the BIOS's key check.
#pragma once

#include <cstdint>

#include "host/far_ptr.h"

namespace dosgfx {

inline constexpr uint64_t pit_cycles_per_second = 1'193'182;

class FrameClock {
public:
    FrameClock();
    ~FrameClock();
    FrameClock(const FrameClock&) = delete;
    FrameClock& operator=(const FrameClock&) = delete;

    // PIT input cycles since the clock was made; never goes back, also not
    // when the tick count passes midnight.
    uint64_t now();

    // Polls the keyboard until `deadline` (a time of now()) has come or a key
    // is pressed; the key is taken. True when a key ended the wait. Polls at
    // least once, also when the deadline has passed. Where no key can come,
    // the host lets the time of the polls pass at once (host/idle_polls.h):
    // the wait ends at the same moment of the clock as polling through it.
    bool wait_until(uint64_t deadline);

private:
    uint64_t read_raw();

    FarPtr tick_count_;   // 0040:006Ch, the BIOS's dword of timer ticks
    uint64_t last_raw_ = 0;
    uint64_t elapsed_ = 0;
};

}  // namespace dosgfx
