// The host's wait for a key, and TONE.
//
// Every poll asks the keyboard BIOS (interrupt 16h, the enhanced functions
// when the data area reports an enhanced keyboard, so F11 and F12 come
// through) whether a key waits, which costs virtual time, and runs the
// host's hook list. The list starts with one entry of the host's keyboard
// module (owner hook_owner_keyboard): the bookkeeping of empty polls, which
// raises the idle event after every 1000 polls in a row that found no key.
// A key found is taken from the buffer, passed through the keyboard hook
// once, announced as a keyboard event, and returned as the host's key code.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

namespace pc {
class Machine;
}

namespace dosgfx {

class Events;

inline constexpr uint32_t idle_poll_interval = 1000;

// The host's code for a BIOS key word (scan code high, character low):
// the character for ordinary keys, the host's own codes for cursor and
// function keys (Up 5, F1 28, F2 -1, F11 -40, ...), 256 + scan code for the
// Alt and other extended keys; 0 for the empty word.
int host_key_code(uint16_t key_word);

class KeyWait {
public:
    KeyWait(pc::Machine& machine, Events& events);

    // The keyboard module's entry of the hook list (runs on every poll).
    static void keyboard_module_routine();

    // INKEY: no argument polls once; 0 waits for ever; n > 0 waits up to n
    // seconds of virtual time (one longer than the clock counts waits for
    // ever). Raises HostError when it would wait for ever
    // and no input can deliver a key.
    int inkey(std::optional<double> seconds);
    // The next key's code without taking it (NEXTKEY), 0 when none waits.
    int next_key();
    int last_key() const { return last_key_; }
    // Whether a key can still come: one waits in the buffer, or an input can
    // still deliver one.
    bool key_can_come() const;

    // KEYBOARD: empties the buffer and puts the text's characters in, ';' as
    // Enter; what does not fit into the BIOS buffer is dropped.
    void keyboard(std::string_view text);

    // TONE: frequency in Hz (0..32767; one the PIT cannot make is a pause),
    // duration in BIOS ticks (18.2 a second; at least one, at most 65535).
    void tone(double frequency_hz, double duration_ticks);

    void set_idle_events(bool on) { idle_events_ = on; }
    // Called as each wait for a key begins (INKEY(0), INKEY(n) with n > 0),
    // before its first poll: a front end takes its screenshots or schedules
    // its automatic keys there.
    void set_wait_observer(std::function<void()> observer) { wait_observer_ = std::move(observer); }
    // Called with each key word a poll takes, before anything else sees it:
    // true when the key was a cancel request and has been dealt with (the
    // callback may raise to stop the program); the key is then dropped.
    void set_cancel_filter(std::function<bool(uint16_t)> filter) { cancel_filter_ = std::move(filter); }
    uint32_t empty_polls() const { return empty_polls_; }
    // Whether waits let the time of empty polls pass at once (on; off for
    // tests that compare with polling through it).
    void set_skip_empty_polls(bool on) { skip_polls_ = on; }
    uint64_t idle_events_raised() const { return idle_raised_; }
    // A loop of the library polling the keyboard BIOS, each round costing
    // `cost`: lets up to `rounds` of them pass at once while nothing can
    // make one find a key (host/idle_polls.h). Off with skipping.
    uint64_t pass_idle_polls(uint64_t rounds, uint64_t cost);

private:
    std::optional<uint16_t> poll();
    int accept(uint16_t key_word);
    void bookkeeping();
    bool enhanced() const;
    // A wait for a key from now on could only run out: no key is buffered or
    // can come, no receiver takes the idle event, no hook but the host's own
    // runs.
    bool nothing_can_happen() const;
    // With no key to come, lets the time of the empty polls before anything
    // is due pass at once (each costs `cost`), with the count of empty polls
    // and idle events they would have made.
    void skip_empty_polls(uint64_t deadline, uint64_t cost);

    pc::Machine& machine_;
    Events& events_;
    int last_key_ = 0;
    uint32_t empty_polls_ = 0;
    uint64_t idle_raised_ = 0;
    bool idle_events_ = true;
    std::function<void()> wait_observer_;
    std::function<bool(uint16_t)> cancel_filter_;
    bool skip_polls_ = true;
    // The result of the poll whose hook list is running (nested waits keep
    // their own); empty outside a poll.
    std::optional<bool> poll_found_;
};

}  // namespace dosgfx
