#include "pc/pit.h"

#include <algorithm>
#include <stdexcept>

#include "pc/io_bus.h"

namespace pc {

namespace {

// Control word (port 43h):
//   bits 7-6  SC: counter 0-2, or 3 = read-back command
//   bits 5-4  RW: 00 counter latch, 01 LSB, 10 MSB, 11 LSB then MSB
//   bits 3-1  M: mode 0-5 (110b and 111b are modes 2 and 3)
//   bit 0     BCD
// Read-back command: bit 5 = 0 latches the counts, bit 4 = 0 the status
// bytes, of the counters selected by bits 1 (0), 2 (1) and 3 (2).
constexpr uint8_t readback_no_count = 0x20;
constexpr uint8_t readback_no_status = 0x10;
// Status byte: OUT, null count, then the control word's bits 5-0.
constexpr uint8_t status_out = 0x80;
constexpr uint8_t status_null_count = 0x40;

constexpr uint8_t access_lsb = 1;
constexpr uint8_t access_msb = 2;
constexpr uint8_t access_word = 3;

struct CounterReset {
    uint8_t control;
    uint32_t reload;
    bool gate;
};
// What the BIOS leaves (see pit.h): counter 0 the 18.2 Hz tick, counter 1
// the refresh timer, counter 2 set up for the beep with its gate low.
constexpr CounterReset reset_values[3] = {
    {0x36, 65536, true},
    {0x14, 18, true},
    {0x36, 1331, false},
};

uint32_t from_bcd(uint16_t value)
{
    uint32_t result = 0;
    for (int shift = 12; shift >= 0; shift -= 4)
        result = result * 10 + std::min<uint32_t>((value >> shift) & 0xF, 9);
    return result;
}

uint16_t to_bcd(uint32_t value)
{
    value %= 10000;
    return static_cast<uint16_t>((value / 1000) << 12 | (value / 100 % 10) << 8 | (value / 10 % 10) << 4 |
                                 (value % 10));
}

bool periodic(uint8_t mode)
{
    return mode == 2 || mode == 3;
}

bool gate_holds(uint8_t mode)
{
    return mode == 0 || mode == 2 || mode == 3 || mode == 4;
}

bool triggered_mode(uint8_t mode)
{
    return mode == 1 || mode == 5;
}

// Clocks of the high half of a mode 3 period: (N + 1) / 2 for odd N.
uint64_t high_half(uint32_t reload)
{
    return (static_cast<uint64_t>(reload) + 1) / 2;
}

}  // namespace

Pit::Pit(IoBus& io, Clock& clock) : io_(io), clock_(clock)
{
    for (int i = 0; i < 3; ++i) {
        auto port = static_cast<uint16_t>(pit_counter0_port + i);
        ports_.install(
            port, [this, i](uint16_t) { return read_counter(i); },
            [this, i](uint16_t, uint8_t value) { write_counter(i, value); });
        ports_.install_peek(port, [this, i](uint16_t) {
            // The byte a read would give, without moving the byte pointer or
            // releasing a latch.
            const Counter& c = counters_[i];
            if (c.status_latched)
                return c.latched_status;
            uint16_t value = c.count_latched ? c.latched_count : output_value(c, state(i).count);
            bool high = c.access == access_msb || (c.access == access_word && c.read_high_next);
            return static_cast<uint8_t>(high ? value >> 8 : value);
        });
    }
    // The control register cannot be read on an 8254: the bus floats.
    ports_.install(pit_control_port, nullptr, [this](uint16_t, uint8_t value) { write_control(value); });
    reset();
}

Pit::~Pit()
{
    if (irq0_event_ != 0)
        clock_.cancel(irq0_event_);
}

void Pit::reset()
{
    auto now = static_cast<int64_t>(clock_.now());
    for (int i = 0; i < 3; ++i) {
        Counter c;
        c.control = reset_values[i].control & 0x3F;
        c.access = (c.control >> 4) & 3;
        c.mode = (c.control >> 1) & 7;
        c.loaded = true;
        c.reload = reset_values[i].reload;
        c.start = now;
        c.gate = reset_values[i].gate;
        if (!c.gate) {
            c.frozen = true;
            c.held_count = static_cast<uint16_t>(c.reload);
        }
        counters_[i] = c;
    }
    reschedule_irq0();
    for (int i = 0; i < 3; ++i)
        notify(i);
}

void Pit::settle(Counter& c, uint64_t now)
{
    if (c.switch_pending && !triggered_mode(c.mode) && static_cast<int64_t>(now) >= c.switch_at) {
        c.reload = c.next_reload;
        c.start = c.next_start;
        c.switch_pending = false;
    }
}

Pit::State Pit::state_at(const Counter& in, uint64_t now)
{
    Counter c = in;
    settle(c, now);
    if (!c.loaded)
        return {c.held_count, c.mode != 0};
    if (c.frozen && periodic(c.mode))
        return {c.held_count, true};
    if (triggered_mode(c.mode) && !c.triggered)
        return {c.held_count, true};

    const uint64_t n = c.reload;
    const uint64_t modulus = c.bcd ? 10000 : 65536;
    uint64_t k = c.frozen ? c.frozen_elapsed : static_cast<uint64_t>(static_cast<int64_t>(now) - c.start);
    switch (c.mode) {
    case 0:
    case 1:
    case 4:
    case 5: {
        // Counts down by one through 0 and on round the modulus.
        auto count = static_cast<uint16_t>((n + modulus - k % modulus) % modulus);
        bool out = (c.mode == 0 || c.mode == 1) ? k >= n : k != n;
        return {count, out};
    }
    case 2: {
        // N, N-1, ..., 1, then N again; OUT low while the count is 1.
        uint64_t count = n - k % n;
        return {static_cast<uint16_t>(count), count != 1};
    }
    case 3: {
        // Counts down by two through each half; an odd N starts each half
        // from N-1 and keeps OUT high one clock longer.
        uint64_t p = k % n;
        uint64_t first = (n & 1) ? n - 1 : n;
        uint64_t hh = high_half(c.reload);
        if (p < hh)
            return {static_cast<uint16_t>(first - 2 * p), true};
        return {static_cast<uint16_t>(first - 2 * (p - hh)), false};
    }
    default:
        return {c.held_count, true};
    }
}

uint64_t Pit::next_rising_edge(const Counter& in, uint64_t after)
{
    Counter c = in;
    settle(c, after);
    if (!c.loaded || c.frozen || (triggered_mode(c.mode) && !c.triggered))
        return UINT64_MAX;

    auto edge_after = [&](int64_t start, uint32_t reload) -> uint64_t {
        auto t = static_cast<int64_t>(after);
        switch (c.mode) {
        case 0:
        case 1:
            return start + reload > t ? static_cast<uint64_t>(start + reload) : UINT64_MAX;
        case 4:
        case 5:
            return start + reload + 1 > t ? static_cast<uint64_t>(start + reload + 1) : UINT64_MAX;
        case 2:
        case 3: {
            // OUT rises as each new period begins: start + j*N, j >= 1. A
            // mode 3 count of 1 never lets OUT fall, a mode 2 count of 1
            // never lets it rise.
            if (reload == 1)
                return UINT64_MAX;
            int64_t j = t < start ? 1 : std::max<int64_t>(1, (t - start) / reload + 1);
            return static_cast<uint64_t>(start + j * reload);
        }
        default:
            return UINT64_MAX;
        }
    };

    uint64_t edge = edge_after(c.start, c.reload);
    if (!c.switch_pending || edge <= static_cast<uint64_t>(c.switch_at))
        return edge;
    // No edge left before the new count takes over: the first with it.
    after = std::max(after, static_cast<uint64_t>(c.switch_at));
    return edge_after(c.next_start, c.next_reload);
}

uint8_t Pit::status_of(const Counter& in, uint64_t now)
{
    Counter c = in;
    settle(c, now);
    State s = state_at(c, now);
    bool null_count = !c.loaded || c.switch_pending || (triggered_mode(c.mode) && !c.triggered);
    return static_cast<uint8_t>((s.out ? status_out : 0) | (null_count ? status_null_count : 0) | c.control);
}

uint16_t Pit::output_value(const Counter& c, uint16_t count) const
{
    return c.bcd ? to_bcd(count) : count;
}

Pit::State Pit::state(int counter) const
{
    return state_at(counters_.at(counter), clock_.now());
}

uint8_t Pit::mode(int counter) const
{
    return counters_.at(counter).mode;
}

uint32_t Pit::reload(int counter) const
{
    Counter c = counters_.at(counter);
    settle(c, clock_.now());
    return c.loaded ? c.reload : 0;
}

uint32_t Pit::written_reload(int counter) const
{
    const Counter& c = counters_.at(counter);
    if (!c.loaded)
        return 0;
    return c.switch_pending ? c.next_reload : c.reload;
}

bool Pit::counting(int counter) const
{
    const Counter& c = counters_.at(counter);
    return c.loaded && !c.frozen && (!triggered_mode(c.mode) || c.triggered);
}

uint8_t Pit::status(int counter) const
{
    return status_of(counters_.at(counter), clock_.now());
}

bool Pit::gate(int counter) const
{
    return counters_.at(counter).gate;
}

uint64_t Pit::next_irq0_time() const
{
    return irq0_time_;
}

uint8_t Pit::read_counter(int counter)
{
    Counter& c = counters_.at(counter);
    uint64_t now = clock_.now();
    settle(c, now);
    if (c.status_latched) {
        c.status_latched = false;
        return c.latched_status;
    }
    uint16_t value = c.count_latched ? c.latched_count : output_value(c, state_at(c, now).count);
    bool high = false;
    bool done = true;  // the read completes a latched count
    switch (c.access) {
    case access_lsb:
        break;
    case access_msb:
        high = true;
        break;
    default:
        high = c.read_high_next;
        done = c.read_high_next;
        c.read_high_next = !c.read_high_next;
        break;
    }
    if (done)
        c.count_latched = false;
    return static_cast<uint8_t>(high ? value >> 8 : value);
}

void Pit::write_counter(int counter, uint8_t value)
{
    Counter& c = counters_.at(counter);
    switch (c.access) {
    case access_lsb:
        load(counter, value);
        break;
    case access_msb:
        load(counter, static_cast<uint16_t>(value << 8));
        break;
    default:
        if (!c.write_high_next) {
            c.written_low = value;
            c.write_high_next = true;
        } else {
            c.write_high_next = false;
            load(counter, static_cast<uint16_t>(c.written_low | (value << 8)));
        }
        break;
    }
}

void Pit::load(int counter, uint16_t written)
{
    Counter& c = counters_.at(counter);
    uint64_t now = clock_.now();
    auto t = static_cast<int64_t>(now);
    settle(c, now);
    uint32_t n = c.bcd ? from_bcd(written) : written;
    if (n == 0)
        n = c.bcd ? 10000 : 65536;

    if (!c.loaded) {
        // The first count after a control word starts the counter (modes 1
        // and 5: arms it for the next gate edge).
        c.loaded = true;
        c.reload = n;
        c.start = t;
        c.triggered = false;
        c.switch_pending = false;
        if (!c.gate && gate_holds(c.mode)) {
            c.frozen = true;
            c.frozen_elapsed = 0;
            c.held_count = static_cast<uint16_t>(n);
        }
    } else if (c.mode == 0 || c.mode == 4) {
        // A new count restarts the run.
        c.reload = n;
        c.start = t;
        c.frozen_elapsed = 0;
        if (c.frozen)
            c.held_count = static_cast<uint16_t>(n);
    } else if (triggered_mode(c.mode)) {
        // Used from the next trigger on.
        c.next_reload = n;
        c.switch_pending = true;
    } else if (c.frozen) {
        // Modes 2 and 3 with the gate low: the gate's rising edge reloads.
        c.reload = n;
    } else {
        // Modes 2 and 3 keep their period and take the new count at its end
        // (mode 3: at the end of the current half-cycle).
        uint64_t k = static_cast<uint64_t>(t - c.start);
        uint64_t old = c.reload;
        int64_t period_base = c.start + static_cast<int64_t>(k / old * old);
        if (c.mode == 2) {
            c.switch_at = period_base + static_cast<int64_t>(old);
            c.next_start = c.switch_at;
        } else if (k % old < high_half(c.reload)) {
            // The new count's low half begins where the old high half ends.
            c.switch_at = period_base + static_cast<int64_t>(high_half(c.reload));
            c.next_start = c.switch_at - static_cast<int64_t>(high_half(n));
        } else {
            c.switch_at = period_base + static_cast<int64_t>(old);
            c.next_start = c.switch_at;
        }
        c.next_reload = n;
        c.switch_pending = true;
    }
    if (counter == 0)
        reschedule_irq0();
    notify(counter);
}

void Pit::write_control(uint8_t value)
{
    uint64_t now = clock_.now();
    const int select = value >> 6;
    if (select == 3) {
        for (int i = 0; i < 3; ++i) {
            if ((value & (2 << i)) == 0)
                continue;
            Counter& c = counters_[i];
            settle(c, now);
            // A latch already holding an unread value is left alone.
            if ((value & readback_no_status) == 0 && !c.status_latched) {
                c.latched_status = status_of(c, now);
                c.status_latched = true;
            }
            if ((value & readback_no_count) == 0 && !c.count_latched) {
                c.latched_count = output_value(c, state_at(c, now).count);
                c.count_latched = true;
            }
        }
        return;
    }

    Counter& c = counters_[select];
    settle(c, now);
    const uint8_t access = (value >> 4) & 3;
    if (access == 0) {
        // Counter latch command: a second one before the first is read has
        // no effect.
        if (!c.count_latched) {
            c.latched_count = output_value(c, state_at(c, now).count);
            c.count_latched = true;
        }
        return;
    }

    // Mode set: the counter stops until it gets a count; all its bus logic
    // starts over.
    c.held_count = state_at(c, now).count;
    c.control = value & 0x3F;
    c.access = access;
    c.mode = (value >> 1) & 7;
    if (c.mode > 5)
        c.mode = static_cast<uint8_t>(c.mode - 4);
    c.bcd = (value & 1) != 0;
    c.loaded = false;
    c.triggered = false;
    c.frozen = false;
    c.frozen_elapsed = 0;
    c.switch_pending = false;
    c.write_high_next = false;
    c.read_high_next = false;
    c.count_latched = false;
    c.status_latched = false;
    if (select == 0)
        reschedule_irq0();
    notify(select);
}

void Pit::set_gate(int counter, bool high)
{
    Counter& c = counters_.at(counter);
    uint64_t now = clock_.now();
    auto t = static_cast<int64_t>(now);
    settle(c, now);
    if (c.gate == high)
        return;
    c.gate = high;
    if (c.loaded) {
        if (!high) {
            if (c.mode == 0 || c.mode == 4) {
                if (!c.frozen)
                    c.frozen_elapsed = static_cast<uint64_t>(t - c.start);
                c.frozen = true;
            } else if (periodic(c.mode)) {
                c.held_count = state_at(c, now).count;
                c.frozen = true;
            }
        } else if (c.mode == 0 || c.mode == 4) {
            if (c.frozen)
                c.start = t - static_cast<int64_t>(c.frozen_elapsed);
            c.frozen = false;
        } else {
            // Modes 1, 2, 3 and 5: the rising edge (re)loads the count and
            // starts a fresh period.
            if (c.switch_pending) {
                c.reload = c.next_reload;
                c.switch_pending = false;
            }
            c.frozen = false;
            c.start = t;
            if (triggered_mode(c.mode))
                c.triggered = true;
        }
    }
    if (counter == 0)
        reschedule_irq0();
    notify(counter);
}

void Pit::reschedule_irq0()
{
    if (irq0_event_ != 0) {
        clock_.cancel(irq0_event_);
        irq0_event_ = 0;
    }
    irq0_time_ = next_rising_edge(counters_[0], clock_.now());
    if (irq0_time_ != UINT64_MAX) {
        uint64_t when = irq0_time_;
        irq0_event_ = clock_.schedule(when, [this, when] { on_irq0_event(when); });
    }
}

void Pit::on_irq0_event(uint64_t when)
{
    // Schedule the next edge from this one (not from now(), which may lie
    // further on when the clock moved in one long step), then raise the
    // request. A handler that reprograms counter 0 reschedules itself.
    irq0_event_ = 0;
    irq0_time_ = next_rising_edge(counters_[0], when);
    if (irq0_time_ != UINT64_MAX) {
        uint64_t next = irq0_time_;
        irq0_event_ = clock_.schedule(next, [this, next] { on_irq0_event(next); });
    }
    if (irq0_)
        irq0_();
}

void Pit::notify(int counter)
{
    if (changed_)
        changed_(counter);
}

}  // namespace pc
