// Interrupt 16h: the keyboard BIOS on the ring buffer of pc/keyboard.h.
#include <algorithm>

#include "pc/keyboard.h"
#include "pc/memory.h"

namespace pc {

namespace {
constexpr uint32_t shift_flags = 0x417;
constexpr uint32_t shift_flags2 = 0x418;
constexpr uint32_t keyboard_status3 = 0x496;

uint8_t scan_of(uint16_t key)
{
    return static_cast<uint8_t>(key >> 8);
}
uint8_t char_of(uint16_t key)
{
    return static_cast<uint8_t>(key);
}

// What the functions of the 84-key keyboard (00h, 01h) make of a stored key:
// nothing for keys that keyboard never had, else its plain form.
std::optional<uint16_t> compatible_form(uint16_t key)
{
    if (scan_of(key) == 0xE0) {
        // Keypad Enter (E00Dh, Ctrl: E00Ah) and keypad slash (E02Fh) take the
        // scan codes of the main keys.
        uint16_t scan = (char_of(key) == 0x0D || char_of(key) == 0x0A) ? 0x1C : 0x35;
        return static_cast<uint16_t>(scan << 8 | char_of(key));
    }
    // F11, F12 and the other codes past 84h, and the combinations the BIOS
    // marks with F0h, exist only for the enhanced functions.
    if (scan_of(key) > 0x84 || (char_of(key) == 0xF0 && scan_of(key) != 0))
        return std::nullopt;
    // The grey cursor block: E0 becomes 00.
    if (char_of(key) == 0xE0 && scan_of(key) != 0)
        return static_cast<uint16_t>(key & 0xFF00);
    return key;
}

// The enhanced functions (10h, 11h) give every key, with the F0h marker
// turned into 00h.
uint16_t enhanced_form(uint16_t key)
{
    if (char_of(key) == 0xF0 && scan_of(key) != 0)
        return static_cast<uint16_t>(key & 0xFF00);
    return key;
}
}  // namespace

std::optional<uint16_t> Keyboard::check_key(bool enhanced, bool remove)
{
    while (auto stored = peek_buffer()) {
        std::optional<uint16_t> key = enhanced ? enhanced_form(*stored) : compatible_form(*stored);
        if (!key) {
            // As a BIOS does: the compatible functions throw such keys away.
            take_buffer();
            continue;
        }
        if (remove) {
            take_buffer();
            pump();  // a key held back by a full buffer may come in now
        }
        return key;
    }
    return std::nullopt;
}

uint16_t Keyboard::wait_key(bool enhanced)
{
    // Poll by poll, as the BIOS loops with interrupts on: the clock runs, the
    // timer ticks and scripted keys arrive at their times. Between two clock
    // events a poll can only find what the one before found, so when no live
    // source can send a key in the meantime, the polls up to the next event
    // are taken in one step: the same polls at the same times, without the
    // loop (a scripted wait of minutes costs a few thousand steps).
    for (;;) {
        pump();
        if (auto key = check_key(enhanced, true))
            return *key;
        if (!can_ever_deliver())
            throw_no_input();
        uint64_t polls = 1;
        if (!has_live_source()) {
            uint64_t next = std::min(clock_.next_event_time(), next_key_time());
            uint64_t now = clock_.now();
            if (next != UINT64_MAX && next > now)
                polls = std::max<uint64_t>(1, (next - now) / key_poll_cycles);
        }
        clock_.advance(polls * key_poll_cycles);
    }
}

void Keyboard::throw_no_input() const
{
    if (sources_.empty())
        throw NoInputError("waiting for a key, but no key input is connected");
    std::string names;
    for (size_t i = 0; i < sources_.size(); ++i) {
        if (i > 0)
            names += i + 1 == sources_.size() ? " and " : ", ";
        names += sources_[i]->description();
    }
    throw NoInputError("waiting for a key, but " + names + (sources_.size() == 1 ? " has" : " have") +
                       " ended and no other input is connected");
}

void Keyboard::service(Regs& regs)
{
    clock_.advance(key_poll_cycles);
    switch (regs.ah()) {
    case 0x00:
    case 0x10:
        regs.ax = wait_key(regs.ah() == 0x10);
        break;
    case 0x01:
    case 0x11: {
        pump();
        auto key = check_key(regs.ah() == 0x11, false);
        if (key)
            regs.ax = *key;  // empty: AX stays as it was
        regs.set_flag(flag::zero, !key);
        break;
    }
    case 0x02:
        regs.set_al(memory_.read8(shift_flags));
        break;
    case 0x12: {
        // AL: shift states; AH: left Ctrl/Alt, SysReq and the lock keys held
        // (from 0418h), right Ctrl/Alt (from 0496h).
        uint8_t flags2 = memory_.read8(shift_flags2);
        uint8_t status3 = memory_.read8(keyboard_status3);
        auto ah = static_cast<uint8_t>((flags2 & 0x73) | (status3 & 0x0C) | ((flags2 & 0x04) << 5));
        regs.set_al(memory_.read8(shift_flags));
        regs.set_ah(ah);
        break;
    }
    case 0x05:
        regs.set_al(store(regs.cx) ? 0 : 1);
        break;
    default:
        break;
    }
}

}  // namespace pc
