#include "host/keywait.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "host/events.h"
#include "host/host_impl.h"
#include "pc/keyboard.h"
#include "pc/machine.h"
#include "pc/pit.h"
#include "host/host_api.h"

namespace dosgfx {

namespace {

constexpr uint8_t keyboard_bios = 0x16;
constexpr uint32_t bda_keyboard_status3 = 0x496;  // bit 4: enhanced keyboard
constexpr uint8_t enhanced_keyboard_bit = 0x10;

// Extended keys (character 00h or E0h) by scan code: the host's codes for
// the cursor block and function keys. Others give 256 + scan code, which is
// what the host gives the Alt combinations (Alt-X 301).
struct ExtendedKey {
    uint8_t scan;
    int16_t code;
};
constexpr ExtendedKey extended_keys[] = {
    {0x48, 5},    {0x50, 24},   {0x4B, 19},   {0x4D, 4},    // Up Down Left Right
    {0x47, 1},    {0x4F, 6},    {0x49, 18},   {0x51, 3},    // Home End PgUp PgDn
    {0x52, 22},   {0x53, 7},                                // Ins Del
    {0x73, 26},   {0x74, 2},    {0x77, 29},   {0x75, 23},   // Ctrl-Left Ctrl-Right Ctrl-Home Ctrl-End
    {0x84, 31},   {0x76, 30},                               // Ctrl-PgUp Ctrl-PgDn
    {0x3B, 28},   {0x3C, -1},   {0x3D, -2},   {0x3E, -3},   // F1..F4
    {0x3F, -4},   {0x40, -5},   {0x41, -6},   {0x42, -7},   // F5..F8
    {0x43, -8},   {0x44, -9},   {0x85, -40},  {0x86, -41},  // F9 F10 F11 F12
    {0x87, -42},  {0x88, -43},  {0x89, -44},  {0x8A, -45},  // Shift-F11 Shift-F12 Ctrl-F11 Ctrl-F12
    {0x8B, -46},  {0x8C, -47},                              // Alt-F11 Alt-F12
};
// Shift, Ctrl and Alt with F1..F10 (scan codes 54h-5Dh, 5Eh-67h, 68h-71h).
constexpr int shift_f1_scan = 0x54;
constexpr int shift_f1_code = -10;

// 1,193,182 Hz / 65,536: one BIOS tick in PIT cycles.
constexpr double cycles_per_tick = 65536.0;
constexpr double max_tone_ticks = 65535.0;
constexpr double max_tone_hz = 32767.0;

constexpr double max_wait_cycles = 9223372036854775808.0;  // 2^63

}  // namespace

int host_key_code(uint16_t key_word)
{
    uint8_t ch = static_cast<uint8_t>(key_word);
    uint8_t scan = static_cast<uint8_t>(key_word >> 8);
    if (key_word == 0)
        return 0;
    bool extended = ch == 0 || (ch == 0xE0 && scan != 0);
    if (!extended)
        return ch;
    for (const ExtendedKey& k : extended_keys)
        if (k.scan == scan)
            return k.code;
    if (scan >= shift_f1_scan && scan < shift_f1_scan + 30)
        return shift_f1_code - (scan - shift_f1_scan);
    return 256 + scan;
}

KeyWait::KeyWait(pc::Machine& machine, Events& events) : machine_(machine), events_(events) {}

void KeyWait::keyboard_module_routine()
{
    if (Host* host = Host::current_or_null())
        host->impl().keywait.bookkeeping();
}

bool KeyWait::enhanced() const
{
    return (machine_.memory().read8(bda_keyboard_status3) & enhanced_keyboard_bit) != 0;
}

void KeyWait::bookkeeping()
{
    if (!poll_found_)
        return;  // not inside a poll of the key wait
    if (*poll_found_) {
        empty_polls_ = 0;
        return;
    }
    if (++empty_polls_ % idle_poll_interval == 0 && idle_events_) {
        ++idle_raised_;
        events_.raise(event_class::idle, event_idle);
    }
}

std::optional<uint16_t> KeyWait::poll()
{
    pc::Clock& clock = machine_.clock();
    uint64_t before = clock.now();
    bool enhanced_bios = enhanced();
    pc::Regs peek;
    peek.set_ah(enhanced_bios ? 0x11 : 0x01);
    machine_.interrupt(keyboard_bios, peek);
    if (clock.now() == before)
        clock.advance(pc::key_poll_cycles);  // a poll always takes time
    std::optional<uint16_t> key;
    if (!peek.zf()) {
        // Taken at once, so that nothing the hooks run can take it first.
        pc::Regs take;
        take.set_ah(enhanced_bios ? 0x10 : 0x00);
        try {
            machine_.interrupt(keyboard_bios, take);
        } catch (const pc::NoInputError& e) {
            throw HostError(e.what());
        }
        key = take.ax;
        if (cancel_filter_ && cancel_filter_(*key))
            key.reset();
    }
    std::optional<bool> outer = poll_found_;
    poll_found_ = key.has_value();
    try {
        events_.run_hooks();
    } catch (...) {
        poll_found_ = outer;
        throw;
    }
    poll_found_ = outer;
    return key;
}

int KeyWait::accept(uint16_t key_word)
{
    int code = host_key_code(key_word);
    if (code != 0)
        last_key_ = code;
    events_.call_keyboard_hook(key_word);
    events_.raise(event_class::keyboard, event_keystroke, key_word);
    return code;
}

int KeyWait::inkey(std::optional<double> seconds)
{
    pc::Clock& clock = machine_.clock();
    if (!seconds || !std::isfinite(*seconds) || *seconds < 0) {
        auto key = poll();
        return key ? accept(*key) : 0;
    }
    // A wait longer than the clock can count (2^63 cycles, some 245,000
    // years) is a wait for ever.
    bool forever = *seconds == 0 || *seconds * pc::pit_input_hz >= max_wait_cycles;
    if (wait_observer_)
        wait_observer_();
    uint64_t deadline = forever ? UINT64_MAX : clock.now() + pc::seconds_to_cycles(*seconds);
    pc::Keyboard& keyboard = machine_.keyboard();
    uint64_t last_cost = 0;
    for (;;) {
        const uint64_t started = clock.now();
        if (auto key = poll()) {
            last_cost = 0;
            int code = accept(*key);
            if (code != 0)
                return code;
            continue;
        }
        if (!forever && clock.now() >= deadline)
            return 0;
        if (!forever && nothing_can_happen()) {
            // No key can end the wait and nothing watches it: every further
            // poll would find the same, so the time passes at once.
            clock.advance_to(deadline);
            return 0;
        }
        if (forever && keyboard.buffered() == 0 && !keyboard.can_ever_deliver()) {
            std::string what;
            for (const auto& source : keyboard.sources()) {
                if (!what.empty())
                    what += ", ";
                what += source->description();
            }
            throw HostError("waiting for a key, but no key can ever arrive: " +
                            (what.empty() ? std::string("no input is connected") : what + " has no more keys"));
        }
        // Two empty polls in a row that cost the same: the polls to come
        // cost that too until something acts.
        const uint64_t cost = clock.now() - started;
        if (cost == last_cost)
            skip_empty_polls(deadline, cost);
        last_cost = cost;
    }
}

bool KeyWait::key_can_come() const
{
    const pc::Keyboard& keyboard = machine_.keyboard();
    return keyboard.buffered() > 0 || keyboard.can_ever_deliver();
}

void KeyWait::skip_empty_polls(uint64_t deadline, uint64_t cost)
{
    if (!skip_polls_ || cost == 0)
        return;
    pc::Keyboard& keyboard = machine_.keyboard();
    if (keyboard.buffered() != 0 || keyboard.has_live_source())
        return;  // a key may come at any moment
    const pc::Pit& pit = machine_.pit();
    const uint64_t next_tick = pit.next_irq0_time();
    if (pit.counter0_reload() != pc::bios_tick_cycles || next_tick == UINT64_MAX)
        return;  // the timer does not tick as the BIOS set it up
    const std::optional<uint32_t> hooks = events_.hooks_due(keyboard_module_routine);
    const std::optional<uint32_t> idle =
        idle_events_ ? events_.receivers_due(event_class::idle) : std::optional<uint32_t>(no_due_ticks);
    if (!hooks || !idle || *hooks == 0 || *idle == 0)
        return;  // one of them cannot tell, or may act at the next poll

    pc::Clock& clock = machine_.clock();
    const uint64_t now = clock.now();
    // The time the tick count will have moved on `ticks` ticks.
    auto tick_time = [&](uint32_t ticks) {
        return ticks == no_due_ticks ? UINT64_MAX : next_tick + static_cast<uint64_t>(ticks - 1) * pc::bios_tick_cycles;
    };
    // Polls that end before `time` (the poll that spans it runs for real).
    auto polls_before = [&](uint64_t time) -> uint64_t {
        if (time == UINT64_MAX)
            return UINT64_MAX;
        return time > now ? (time - now - 1) / cost : 0;
    };
    // Nothing else on the clock (a frame, a scripted key), the wait's end
    // and the hooks' moment fall inside a skipped poll.
    uint64_t polls = std::min({polls_before(deadline), polls_before(clock.next_event_time_except(pit.irq0_event())),
                               polls_before(keyboard.next_key_time()), polls_before(tick_time(*hooks))});
    // The idle receivers act only at an idle event (every
    // idle_poll_interval-th empty poll): the first idle poll that ends once
    // their moment has come runs for real.
    if (const uint64_t idle_time = tick_time(*idle); idle_time != UINT64_MAX) {
        const uint64_t first = idle_time > now ? (idle_time - now + cost - 1) / cost - 1 : 0;
        const uint64_t past = (empty_polls_ + first + 1) % idle_poll_interval;
        polls = std::min(polls, first + (past == 0 ? 0 : idle_poll_interval - past));
    }
    // The count of empty polls wraps as the polls make it do, one at a time.
    polls = std::min<uint64_t>(polls, UINT32_MAX - empty_polls_);
    if (polls == UINT64_MAX || polls < 2)
        return;
    if (idle_events_)
        idle_raised_ += (empty_polls_ + polls) / idle_poll_interval - empty_polls_ / idle_poll_interval;
    empty_polls_ = static_cast<uint32_t>(empty_polls_ + polls);
    clock.advance(polls * cost);
}

uint64_t KeyWait::pass_idle_polls(uint64_t rounds, uint64_t cost)
{
    if (!skip_polls_ || cost == 0 || rounds == 0)
        return 0;
    pc::Keyboard& keyboard = machine_.keyboard();
    if (keyboard.buffered() != 0 || keyboard.has_live_source())
        return 0;  // a key may come at any moment
    const pc::Pit& pit = machine_.pit();
    if (pit.counter0_reload() != pc::bios_tick_cycles || pit.next_irq0_time() == UINT64_MAX)
        return 0;  // the timer does not tick as the BIOS set it up
    pc::Clock& clock = machine_.clock();
    const uint64_t now = clock.now();
    // Rounds that end before the next moment anything is due, the timer's
    // tick among them: a round that spans a tick may cost more (a reading
    // of the tick count taken again), so that one runs for real.
    const uint64_t next = std::min(clock.next_event_time(), keyboard.next_key_time());
    if (next != UINT64_MAX)
        rounds = std::min(rounds, next > now ? (next - now - 1) / cost : 0);
    rounds = std::min(rounds, (UINT64_MAX - now) / cost);
    if (rounds != 0)
        clock.advance(rounds * cost);
    return rounds;
}

bool KeyWait::nothing_can_happen() const
{
    const pc::Keyboard& keyboard = machine_.keyboard();
    return keyboard.buffered() == 0 && !keyboard.can_ever_deliver() &&
           !(idle_events_ && events_.listens(event_class::idle)) && !events_.has_other_hooks(keyboard_module_routine);
}

int KeyWait::next_key()
{
    pc::Regs peek;
    peek.set_ah(enhanced() ? 0x11 : 0x01);
    machine_.interrupt(keyboard_bios, peek);
    return peek.zf() ? 0 : host_key_code(peek.ax);
}

void KeyWait::keyboard(std::string_view text)
{
    pc::Keyboard& keyboard = machine_.keyboard();
    keyboard.clear_buffer();
    for (char c : text) {
        if (c == '\0')
            continue;  // no key: a zero word in the buffer is Ctrl+Break
        if (c == ';')
            c = '\r';  // the host stuffs ';' as Enter
        // Character 7Fh is a key of its own, Ctrl+Backspace (0E7Fh), which
        // INKEY gives as 127; a terminal's 7Fh byte is Backspace instead.
        constexpr uint16_t ctrl_backspace = 0x0E7F;
        uint16_t word = c == '\x7F' ? ctrl_backspace : pc::key_for_char(c).value_or(static_cast<uint8_t>(c));
        if (!keyboard.store(word))
            break;  // the BIOS buffer holds 15 keys
    }
}

void KeyWait::tone(double frequency_hz, double duration_ticks)
{
    if (!std::isfinite(frequency_hz) || frequency_hz < 0)
        frequency_hz = 0;
    if (frequency_hz > max_tone_hz)
        frequency_hz = max_tone_hz;
    if (!std::isfinite(duration_ticks) || duration_ticks < 1)
        duration_ticks = 1;  // at least one tick, as the host does
    if (duration_ticks > max_tone_ticks)
        duration_ticks = max_tone_ticks;
    auto cycles = static_cast<uint64_t>(std::llround(duration_ticks * cycles_per_tick));
    double divisor = frequency_hz > 0 ? std::round(pc::pit_input_hz / frequency_hz) : 0;
    pc::IoBus& io = machine_.io();
    pc::Clock& clock = machine_.clock();
    if (divisor < 1 || divisor > 65535) {
        clock.advance(cycles);  // a frequency the PIT cannot make is a pause
        return;
    }
    auto reload = static_cast<uint16_t>(divisor);
    io.out8(pc::pit_control_port, 0xB6);  // counter 2, low then high byte, mode 3, binary
    io.out8(pc::pit_counter2_port, static_cast<uint8_t>(reload));
    io.out8(pc::pit_counter2_port, static_cast<uint8_t>(reload >> 8));
    uint8_t port_b = io.in8(0x61);
    io.out8(0x61, static_cast<uint8_t>(port_b | 0x03));  // gate and speaker on
    clock.advance(cycles);
    port_b = io.in8(0x61);
    io.out8(0x61, static_cast<uint8_t>(port_b & ~0x03));
}

}  // namespace dosgfx
