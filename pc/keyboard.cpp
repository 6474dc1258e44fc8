/*
 * Moves keys from the connected sources into the ring buffer in emulated memory and out again, and
 * builds the table that turns ASCII characters into key words. A pump offers the sources the
 * current time and a store callback; a source hands over due keys until one is refused and keeps
 * the rest. A clock event is then set for the next future key, and its callback pumps again, so a
 * scripted key arrives without polling. The buffer's pointers and bounds live in memory rather
 * than in the class, so a program that changes them changes what happens here.
 */
#include "pc/keyboard.h"

#include <algorithm>
#include <cstdlib>
#include <array>
#include <cctype>

#include "pc/memory.h"

namespace pc {

namespace {

// Key words of the US layout for ASCII 00h-7Fh: scan code of the key that
// types the character (with Shift or Ctrl as needed), and the character.
// 0 where no key gives the character.
constexpr std::array<uint16_t, 128> make_ascii_keys()
{
    std::array<uint16_t, 128> keys{};
    auto set = [&keys](char c, uint8_t scan) {
        auto code = static_cast<uint8_t>(c);
        // 'A' on scan code 1Eh becomes 1E41h.
        keys[code] = static_cast<uint16_t>(scan << 8 | code);
    };
    // Unshifted and shifted characters of each key, by scan code.
    constexpr struct {
        uint8_t scan;
        char plain;
        char shifted;
    } layout[] = {
        {0x02, '1', '!'}, {0x03, '2', '@'}, {0x04, '3', '#'}, {0x05, '4', '$'}, {0x06, '5', '%'},
        {0x07, '6', '^'}, {0x08, '7', '&'}, {0x09, '8', '*'}, {0x0A, '9', '('}, {0x0B, '0', ')'},
        {0x0C, '-', '_'}, {0x0D, '=', '+'}, {0x10, 'q', 'Q'}, {0x11, 'w', 'W'}, {0x12, 'e', 'E'},
        {0x13, 'r', 'R'}, {0x14, 't', 'T'}, {0x15, 'y', 'Y'}, {0x16, 'u', 'U'}, {0x17, 'i', 'I'},
        {0x18, 'o', 'O'}, {0x19, 'p', 'P'}, {0x1A, '[', '{'}, {0x1B, ']', '}'}, {0x1E, 'a', 'A'},
        {0x1F, 's', 'S'}, {0x20, 'd', 'D'}, {0x21, 'f', 'F'}, {0x22, 'g', 'G'}, {0x23, 'h', 'H'},
        {0x24, 'j', 'J'}, {0x25, 'k', 'K'}, {0x26, 'l', 'L'}, {0x27, ';', ':'}, {0x28, '\'', '"'},
        {0x29, '`', '~'}, {0x2B, '\\', '|'}, {0x2C, 'z', 'Z'}, {0x2D, 'x', 'X'}, {0x2E, 'c', 'C'},
        {0x2F, 'v', 'V'}, {0x30, 'b', 'B'}, {0x31, 'n', 'N'}, {0x32, 'm', 'M'}, {0x33, ',', '<'},
        {0x34, '.', '>'}, {0x35, '/', '?'}, {0x39, ' ', ' '},
    };
    for (const auto& k : layout) {
        set(k.plain, k.scan);
        set(k.shifted, k.scan);
        // Ctrl with a letter gives 01h-1Ah.
        if (k.plain >= 'a' && k.plain <= 'z')
            keys[static_cast<uint8_t>(k.plain - 'a' + 1)] = static_cast<uint16_t>(k.scan << 8 | (k.plain - 'a' + 1));
    }
    // Keys with a character of their own, and Ctrl forms of punctuation.
    keys[0x08] = key::backspace;
    // These assignments must follow the loop, because they replace Ctrl-letter words it stored:
    // 09h would otherwise stay Ctrl-I, 1709h.
    keys[0x09] = key::tab;
    // LF gives the Enter word, whose low byte is 0Dh, so the program reads CR for either
    // character.
    keys[0x0A] = key::enter;
    keys[0x0D] = key::enter;
    keys[0x1B] = key::esc;
    keys[0x1C] = 0x2B1C;  // Ctrl-backslash
    keys[0x1D] = 0x1B1D;  // Ctrl-]
    keys[0x1E] = 0x071E;  // Ctrl-^ (Ctrl-6)
    keys[0x1F] = 0x0C1F;  // Ctrl-_ (Ctrl-minus)
    keys[0x7F] = key::backspace;
    return keys;
}
constexpr std::array<uint16_t, 128> ascii_keys = make_ascii_keys();

}  // namespace

std::optional<uint16_t> key_for_char(char c)
{
    // Without the unsigned cast a negative char would turn into a bogus index; as it is, E9h
    // becomes 233 and fails the size check below.
    auto code = static_cast<unsigned char>(c);
    if (code >= ascii_keys.size() || ascii_keys[code] == 0)
        return std::nullopt;
    return ascii_keys[code];
}

void KeyScript::deliver(uint64_t now, const Store& store)
{
    // With origin 1000 and offsets 0, 500, 500, a call at 1500 offers all three. The loop stops at
    // the first key not yet due, so a later entry with a smaller offset waits behind it.
    while (next_ < keys_.size() && saturating_add(origin_, keys_[next_].offset_cycles) <= now) {
        if (!store(keys_[next_].key))
            break;
        // Advances only after the key was accepted, so a refused key is offered again next time.
        ++next_;
    }
}

uint64_t KeyScript::next_key_time() const
{
    return next_ < keys_.size() ? saturating_add(origin_, keys_[next_].offset_cycles) : no_key_time;
}

// Key queue --------------------------------------------------------------------

void KeyQueue::push(uint16_t key)
{
    std::lock_guard lock(mutex_);
    if (!closed_)
        pending_.push_back(key);
}

void KeyQueue::close()
{
    std::lock_guard lock(mutex_);
    // Keys already pending stay deliverable; only later pushes are dropped.
    closed_ = true;
}

bool KeyQueue::closed() const
{
    std::lock_guard lock(mutex_);
    return closed_;
}

void KeyQueue::deliver(uint64_t, const Store& store)
{
    // The lock is held while store runs, so store must not call back into this queue: the mutex is
    // not recursive.
    std::lock_guard lock(mutex_);
    size_t taken = 0;
    while (taken < pending_.size() && store(pending_[taken]))
        ++taken;
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(taken));
}

bool KeyQueue::can_ever_deliver() const
{
    std::lock_guard lock(mutex_);
    return !closed_ || !pending_.empty();
}

// The ring buffer ------------------------------------------------------------------

namespace {
// Offsets in segment 0040h.
constexpr uint32_t bda = 0x400;
constexpr uint32_t buffer_head = 0x1A;
constexpr uint32_t buffer_tail = 0x1C;
constexpr uint16_t buffer_first = 0x1E;
constexpr uint16_t buffer_limit = 0x3E;  // one past the last word
constexpr uint32_t buffer_start = 0x80;
constexpr uint32_t buffer_end = 0x82;
constexpr uint32_t shift_flags = 0x17;
constexpr uint32_t shift_flags2 = 0x18;
constexpr uint32_t keyboard_status3 = 0x96;
constexpr uint32_t keyboard_leds = 0x97;
constexpr uint8_t status3_enhanced = 0x10;
}  // namespace

Keyboard::Keyboard(Memory& memory, Clock& clock) : memory_(memory), clock_(clock)
{
    reset();
}

Keyboard::~Keyboard()
{
    // The scheduled callback captures this, so it must not outlive the object.
    if (event_ != 0)
        clock_.cancel(event_);
}

void Keyboard::reset()
{
    memory_.write16(bda + buffer_start, buffer_first);
    memory_.write16(bda + buffer_end, buffer_limit);
    memory_.write16(bda + buffer_head, buffer_first);
    memory_.write16(bda + buffer_tail, buffer_first);
    memory_.fill(bda + buffer_first, 0, buffer_limit - buffer_first);
    memory_.write8(bda + shift_flags, 0);
    memory_.write8(bda + shift_flags2, 0);
    memory_.write8(bda + keyboard_status3, status3_enhanced);
    memory_.write8(bda + keyboard_leds, 0);
}

void Keyboard::add_source(std::shared_ptr<KeySource> source)
{
    if (!source)
        return;
    // The source needs its start time before the pump below, which can then deliver a key with
    // offset 0 at once.
    source->start(clock_.now());
    sources_.push_back(std::move(source));
    pump();
}

bool Keyboard::has_live_source() const
{
    // Both conditions must hold for the same source: a closed and emptied window queue no longer
    // counts, even while a script still has keys.
    return std::any_of(sources_.begin(), sources_.end(),
                       [](const auto& s) { return s->live() && s->can_ever_deliver(); });
}

void Keyboard::pump()
{
    const uint64_t now = clock_.now();
    const KeySource::Store store = [this](uint16_t key) { return this->store(key); };
    for (const auto& source : sources_)
        source->deliver(now, store);
    // Runs after delivery, so the event is set for the first key still left with the sources.
    schedule_next();
}

bool Keyboard::can_ever_deliver() const
{
    return std::any_of(sources_.begin(), sources_.end(), [](const auto& s) { return s->can_ever_deliver(); });
}

uint64_t Keyboard::next_key_time() const
{
    uint64_t next = no_key_time;
    for (const auto& source : sources_)
        next = std::min(next, source->next_key_time());
    return next;
}

void Keyboard::schedule_next()
{
    // A scripted key comes in at its time even while the program is not
    // polling, as the keyboard interrupt would put it there. A key that is
    // due but found the buffer full waits for the next poll instead.
    uint64_t next = next_key_time();
    // An event for a time already reached could fire over and over while the buffer stays full.
    if (next <= clock_.now())
        next = no_key_time;
    if (next == event_time_)
        return;
    if (event_ != 0)
        clock_.cancel(event_);
    event_ = 0;
    event_time_ = next;
    if (next != no_key_time) {
        event_ = clock_.schedule(next, [this] {
            // The event has fired, so its id is forgotten before pump() runs; otherwise
            // schedule_next() would cancel a spent event.
            event_ = 0;
            event_time_ = no_key_time;
            pump();
        });
    }
}

bool Keyboard::store(uint16_t key)
{
    const uint16_t start = memory_.read16(bda + buffer_start);
    const uint16_t end = memory_.read16(bda + buffer_end);
    const uint16_t tail = memory_.read16(bda + buffer_tail);
    auto next = static_cast<uint16_t>(tail + 2);
    // A tail of 3Ch steps to 3Eh, the end, and wraps to 1Eh.
    if (next >= end)
        next = start;
    // Filling the last free word would make head equal tail, which means empty, so the key is
    // refused and nothing is written.
    if (next == memory_.read16(bda + buffer_head))
        return false;
    // The tail is an offset in the segment, hence the added base. The word goes in before the tail
    // moves past it.
    memory_.write16(bda + tail, key);
    memory_.write16(bda + buffer_tail, next);
    return true;
}

std::optional<uint16_t> Keyboard::peek_buffer() const
{
    const uint16_t head = memory_.read16(bda + buffer_head);
    if (head == memory_.read16(bda + buffer_tail))
        return std::nullopt;
    return memory_.read16(bda + head);
}

std::optional<uint16_t> Keyboard::take_buffer()
{
    auto key = peek_buffer();
    // On an empty buffer the head stays put. Room made here is not refilled until the next pump().
    if (key) {
        auto next = static_cast<uint16_t>(memory_.read16(bda + buffer_head) + 2);
        if (next >= memory_.read16(bda + buffer_end))
            next = memory_.read16(bda + buffer_start);
        memory_.write16(bda + buffer_head, next);
    }
    return key;
}

size_t Keyboard::buffered() const
{
    const int start = memory_.read16(bda + buffer_start);
    const int end = memory_.read16(bda + buffer_end);
    const int head = memory_.read16(bda + buffer_head);
    const int tail = memory_.read16(bda + buffer_tail);
    // When the tail has wrapped, the gap is subtracted from the buffer size: head 3Ah and tail 22h
    // give 32 - 24 = 8 bytes, 4 keys.
    int bytes = tail >= head ? tail - head : (end - start) - (head - tail);
    // The pointers come from memory a program can write, so a negative result counts as empty.
    return bytes > 0 ? static_cast<size_t>(bytes / 2) : 0;
}

void Keyboard::clear_buffer()
{
    // Empties by moving the head up to the tail; the old words stay in memory, and keys still held
    // by sources are not dropped.
    memory_.write16(bda + buffer_head, memory_.read16(bda + buffer_tail));
}

}  // namespace pc
