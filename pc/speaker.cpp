/*
 * Works out from port 61h and PIT counter 2 when a tone sounds, and records each as an event. Port
 * writes, resets and counter 2 changes all lead to update(), which compares what should sound with
 * sounding_. While sounding_ is true, the last event is the open tone, and clear_events() keeps
 * that link.
 */
#include "pc/speaker.h"

#include "pc/clock.h"
#include "pc/io_bus.h"
#include "pc/pit.h"

namespace pc {

namespace {
constexpr uint8_t bit_gate2 = 0x01;
constexpr uint8_t bit_speaker_data = 0x02;
constexpr uint8_t writable_bits = 0x0F;
constexpr uint8_t bit_refresh_toggle = 0x10;
constexpr uint8_t bit_out2 = 0x20;
}  // namespace

Speaker::Speaker(IoBus& io, Clock& clock, Pit& pit) : io_(io), clock_(clock), pit_(pit)
{
    ports_.install(
        system_control_port, [this](uint16_t) { return read_port(); },
        [this](uint16_t, uint8_t value) { write_port(value); });
    ports_.install_peek(system_control_port, [this](uint16_t) { return read_port(); });
    pit_.set_change_listener([this](int counter) {
        if (counter == 2)
            update();
    });
    reset();
}

Speaker::~Speaker()
{
    // The listener captures this speaker, so it must go first; the Pit has to outlive the speaker.
    pit_.set_change_listener(nullptr);
}

void Speaker::reset()
{
    bits_ = 0;
    pit_.set_gate(2, false);
    update();
}

uint8_t Speaker::read_port() const
{
    uint8_t value = bits_;
    // The refresh request flip-flop follows counter 1 (mode 2): it flips once
    // per period.
    uint32_t refresh = pit_.reload(1);
    // With reload 18, cycles 0-17 give 0 and 18-35 give 1. A reload of 0 would divide by zero.
    if (refresh != 0 && (clock_.now() / refresh) % 2 == 1)
        value |= bit_refresh_toggle;
    if (pit_.out(2))
        value |= bit_out2;
    return value;
}

void Speaker::write_port(uint8_t value)
{
    // Stored before the gate moves, because a gate change calls back into update(), which reads
    // bits_. The explicit update() covers writes that change only bit 1.
    bits_ = value & writable_bits;
    pit_.set_gate(2, (bits_ & bit_gate2) != 0);
    update();
}

void Speaker::clear_events()
{
    if (sounding_) {
        // Keep the tone that sounds now, so its end still has an event.
        ToneEvent current = events_.back();
        events_.assign(1, current);
    } else {
        events_.clear();
    }
}

void Speaker::update()
{
    const bool on = (bits_ & (bit_gate2 | bit_speaker_data)) == (bit_gate2 | bit_speaker_data);
    const uint8_t mode = pit_.mode(2);
    const uint32_t reload = pit_.written_reload(2);
    const bool should_sound = on && (mode == 2 || mode == 3) && pit_.counting(2) && reload != 0;
    const uint64_t now = clock_.now();

    // A new count ends the old tone here and starts another below at the same time; rewriting the
    // same count leaves the tone running.
    if (sounding_ && (!should_sound || events_.back().reload != reload)) {
        ToneEvent& last = events_.back();
        last.end_cycles = now;
        // Copied because pop_back() would invalidate the reference, and the listener must still
        // hear the end.
        ToneEvent ended = last;
        if (last.end_cycles == last.start_cycles)
            events_.pop_back();  // started and stopped at one moment: no sound
        sounding_ = false;
        if (listener_)
            listener_(ended);
    }
    if (should_sound && !sounding_) {
        ToneEvent event;
        event.start_cycles = now;
        event.reload = reload;
        event.frequency_hz = static_cast<double>(pit_input_hz) / reload;
        events_.push_back(event);
        sounding_ = true;
        if (listener_)
            listener_(event);
    }
}

}  // namespace pc
