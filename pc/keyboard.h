// The keyboard: the BIOS ring buffer in the data area, the sources that fill
// it, and the keyboard BIOS (interrupt 16h) that empties it.
//
// The ring buffer, as the BIOS keeps it (offsets in segment 0040h):
//   001Ah  head: offset of the next key to read
//   001Ch  tail: offset where the next key is stored
//   001Eh-003Dh  16 words of key (scan code high, character low)
//   0080h / 0082h  start / end of the buffer (001Eh / 003Eh)
//   0096h  keyboard status 3: bit 4 = enhanced (101-key) keyboard
// head == tail means empty; one word always stays free, so it holds 15 keys.
//
// Keys come from input sources (a key script, the terminal, a window), each
// key when its time has come. When the buffer is full a source keeps its key
// until there is room: where a BIOS would beep and drop the key, nothing is
// lost here, so a script types exactly what it says whatever the program does.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pc/clock.h"
#include "pc/regs.h"

namespace pc {

class Memory;

inline constexpr uint64_t no_key_time = UINT64_MAX;

// A wait for a key that no source can ever satisfy.
class NoInputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// BIOS key words (scan code << 8 | character) of named keys, as an enhanced
// keyboard gives them: the grey cursor block in its E0 form, F11/F12 only
// through the enhanced functions.
namespace key {
inline constexpr uint16_t enter = 0x1C0D;
inline constexpr uint16_t esc = 0x011B;
inline constexpr uint16_t space = 0x3920;
inline constexpr uint16_t tab = 0x0F09;
inline constexpr uint16_t backspace = 0x0E08;
inline constexpr uint16_t f1 = 0x3B00;
inline constexpr uint16_t f10 = 0x4400;
inline constexpr uint16_t f11 = 0x8500;
inline constexpr uint16_t f12 = 0x8600;
inline constexpr uint16_t up = 0x48E0;
inline constexpr uint16_t down = 0x50E0;
inline constexpr uint16_t left = 0x4BE0;
inline constexpr uint16_t right = 0x4DE0;
inline constexpr uint16_t home = 0x47E0;
inline constexpr uint16_t end = 0x4FE0;
inline constexpr uint16_t page_up = 0x49E0;
inline constexpr uint16_t page_down = 0x51E0;
inline constexpr uint16_t insert = 0x52E0;
inline constexpr uint16_t del = 0x53E0;
inline constexpr uint16_t keypad_enter = 0xE00D;
}  // namespace key

// The key word a US keyboard gives for a printable ASCII character (20h-7Eh)
// or for CR, LF (Enter), tab, backspace, ESC and control characters.
std::optional<uint16_t> key_for_char(char c);

// Something that produces keys. Keyboard asks each source for the keys whose
// time has come; a source hands them over in order.
class KeySource {
public:
    using Store = std::function<bool(uint16_t key)>;
    virtual ~KeySource() = default;

    // Called once when the source is connected, with the time then.
    virtual void start(uint64_t now) { (void)now; }
    // Offers every key due by `now` to `store`, in order. A key `store`
    // refuses (the buffer is full) stays with the source, and so does every
    // key after it.
    virtual void deliver(uint64_t now, const Store& store) = 0;
    // Whether the source may still produce a key.
    virtual bool can_ever_deliver() const = 0;
    // Time its next key is due, when known; no_key_time otherwise.
    virtual uint64_t next_key_time() const { return no_key_time; }
    // How the source is named in messages ("the key script").
    virtual std::string description() const = 0;
    // Whether its keys come in wall-clock time (a person typing): a run fed
    // by such a source wants the paced clock, or virtual time races ahead
    // while it waits.
    virtual bool live() const { return false; }
};

struct ScriptedKey {
    uint64_t offset_cycles = 0;  // from the start of the script
    uint16_t key = 0;
    bool operator==(const ScriptedKey&) const = default;
};

// A key script: keys on one timeline from the time the script is connected,
// each due at its offset; keys with the same offset are due together and go
// into the buffer in order. (The program reads scripts from their text form,
// app/key_script.h.)
class KeyScript : public KeySource {
public:
    KeyScript() = default;
    explicit KeyScript(std::vector<ScriptedKey> keys) : keys_(std::move(keys)) {}

    const std::vector<ScriptedKey>& keys() const { return keys_; }
    size_t remaining() const { return keys_.size() - next_; }

    void start(uint64_t now) override { origin_ = now; }
    void deliver(uint64_t now, const Store& store) override;
    bool can_ever_deliver() const override { return next_ < keys_.size(); }
    uint64_t next_key_time() const override;
    std::string description() const override { return "the key script"; }

private:
    std::vector<ScriptedKey> keys_;
    size_t next_ = 0;
    uint64_t origin_ = 0;
};

// Keys pushed by a front end's own event loop (a window): due at once. It can
// deliver until it is closed and emptied. Safe to push from another thread.
class KeyQueue : public KeySource {
public:
    explicit KeyQueue(std::string description = "the window") : description_(std::move(description)) {}
    void push(uint16_t key);
    void close();
    bool closed() const;

    void deliver(uint64_t now, const Store& store) override;
    bool can_ever_deliver() const override;
    std::string description() const override { return description_; }
    bool live() const override { return true; }

private:
    mutable std::mutex mutex_;
    std::vector<uint16_t> pending_;
    bool closed_ = false;
    std::string description_;
};

class Keyboard {
public:
    Keyboard(Memory& memory, Clock& clock);
    ~Keyboard();
    Keyboard(const Keyboard&) = delete;
    Keyboard& operator=(const Keyboard&) = delete;

    // Sets up the BIOS data area fields (empty buffer at 001Eh-003Dh, the
    // enhanced-keyboard flag, shift states clear). Sources stay connected.
    void reset();

    // Connects a source; it starts now.
    void add_source(std::shared_ptr<KeySource> source);
    const std::vector<std::shared_ptr<KeySource>>& sources() const { return sources_; }

    // Lets every due key in from the sources, as far as there is room.
    void pump();
    // Whether any source may still produce a key.
    bool can_ever_deliver() const;
    // Earliest time a source has its next key due (no_key_time if unknown).
    uint64_t next_key_time() const;
    // Whether a source that can still deliver is live (see KeySource::live).
    bool has_live_source() const;

    // The ring buffer, as the BIOS's keyboard interrupt and AH=05h use it.
    bool store(uint16_t key);  // false when full
    std::optional<uint16_t> peek_buffer() const;
    std::optional<uint16_t> take_buffer();
    size_t buffered() const;
    void clear_buffer();

    // Interrupt 16h. AH=00h/10h wait for a key (NoInputError when none can
    // come), 01h/11h peek with the zero flag, 02h/12h shift states, 05h stores
    // CX. Any other AH returns with the registers unchanged.
    void service(Regs& regs);

private:
    uint16_t wait_key(bool enhanced);
    std::optional<uint16_t> check_key(bool enhanced, bool remove);
    [[noreturn]] void throw_no_input() const;
    void schedule_next();

    Memory& memory_;
    Clock& clock_;
    std::vector<std::shared_ptr<KeySource>> sources_;
    Clock::EventId event_ = 0;
    uint64_t event_time_ = no_key_time;
};

}  // namespace pc
