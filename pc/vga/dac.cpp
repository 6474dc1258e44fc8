// The VGA DAC (digital-to-analogue converter) and its port interface.
//
// Register reference
//   3C6h  r/w  pel mask: ANDed with every pixel value before the lookup (reset FFh)
//   3C7h  w    read index: the entry the next data reads come from; also sets
//              the write index to index + 1 and starts a read cycle
//        r    DAC state: 00h after a write index was set, 03h after a read index
//   3C8h  r/w  write index: the entry the next data writes go to; starts a write
//              cycle (the read index is left where it was)
//   3C9h  r/w  data: red, green, blue in turn, 6 bits each (written values are
//              ANDed with 3Fh). A write takes effect when blue arrives; the index
//              then moves on to the next entry, wrapping from FFh to 00h.
//
// One red/green/blue counter serves both directions, and writing either index
// port restarts it. Reset: all entries black, indices 0, write state.
#include "pc/vga/dac.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "pc/io_bus.h"

namespace pc {

void Dac::reset()
{
    entries_.fill(Rgb666{});
    pel_mask_ = 0xFF;
    read_index_ = 0;
    write_index_ = 0;
    component_ = 0;
    mode_ = Mode::write;
}

void Dac::install(IoBus& io)
{
    ports_.emplace(io);
    ports_->install(0x3C6, [this](uint16_t) { return pel_mask_r(); }, [this](uint16_t, uint8_t v) { pel_mask_w(v); });
    ports_->install(0x3C7, [this](uint16_t) { return state_r(); }, [this](uint16_t, uint8_t v) { read_index_w(v); });
    ports_->install(0x3C8, [this](uint16_t) { return write_index_r(); }, [this](uint16_t, uint8_t v) { write_index_w(v); });
    ports_->install(0x3C9, [this](uint16_t) { return data_r(); }, [this](uint16_t, uint8_t v) { data_w(v); });
    ports_->install_block_write(0x3C9, [this](uint16_t, const uint8_t* v, size_t n) { data_w_block(v, n); });
    ports_->install_peek(0x3C6, [this](uint16_t) { return pel_mask_r(); });
    ports_->install_peek(0x3C7, [this](uint16_t) { return state_r(); });
    ports_->install_peek(0x3C8, [this](uint16_t) { return write_index_r(); });
    ports_->install_peek(0x3C9, [this](uint16_t) { return data_peek(); });
}

void Dac::read_index_w(uint8_t value)
{
    read_index_ = value;
    write_index_ = static_cast<uint8_t>(value + 1);
    component_ = 0;
    mode_ = Mode::read;
}

void Dac::write_index_w(uint8_t value)
{
    write_index_ = value;
    component_ = 0;
    mode_ = Mode::write;
}

uint8_t Dac::state_r() const
{
    return mode_ == Mode::read ? uint8_t{0x03} : uint8_t{0x00};
}

void Dac::data_w(uint8_t value)
{
    pending_[component_] = static_cast<uint8_t>(value & 0x3F);
    if (++component_ < 3)
        return;
    component_ = 0;
    entries_[write_index_] = Rgb666{pending_[0], pending_[1], pending_[2]};
    ++write_index_;
}

void Dac::data_w_block(const uint8_t* values, size_t count)
{
    // The cycle under way first (at most two values), then whole registers,
    // then a cycle left under way: the same as data_w for each value.
    size_t i = 0;
    while (i < count && component_ != 0)
        data_w(values[i++]);
    const size_t first_whole = i;
    // The index in a local: stores into the entries could otherwise be
    // taken to change it, and it would go through memory at every step.
    // The registers from the index to the last one go as one run of bytes
    // (the index then wraps to register 0), copied and masked eight bytes at
    // a time (four of those a step).
    static_assert(sizeof(Rgb666) == 3 && offsetof(Rgb666, g) == 1 && offsetof(Rgb666, b) == 2);
    constexpr uint64_t component_bits = 0x3F3F3F3F3F3F3F3Full;
    uint8_t index = write_index_;
    for (size_t whole = (count - i) / 3; whole > 0;) {
        const size_t run = std::min<size_t>(whole, entries_.size() - index);
        uint8_t* const to = reinterpret_cast<uint8_t*>(entries_.data() + index);
        const uint8_t* const from = values + i;
        const size_t bytes = 3 * run;
        size_t k = 0;
        for (; k + 32 <= bytes; k += 32) {
            uint64_t words[4];
            std::memcpy(words, from + k, sizeof words);
            for (uint64_t& word : words)
                word &= component_bits;
            std::memcpy(to + k, words, sizeof words);
        }
        for (; k + 8 <= bytes; k += 8) {
            uint64_t word;
            std::memcpy(&word, from + k, sizeof word);
            word &= component_bits;
            std::memcpy(to + k, &word, sizeof word);
        }
        for (; k < bytes; ++k)
            to[k] = static_cast<uint8_t>(from[k] & 0x3F);
        i += 3 * run;
        index = static_cast<uint8_t>(index + run);
        whole -= run;
    }
    write_index_ = index;
    if (i > first_whole) {
        // The components of the last whole register stay behind as data_w
        // leaves them (a data read between writes can bring one back).
        for (size_t k = 0; k < 3; ++k)
            pending_[k] = static_cast<uint8_t>(values[i - 3 + k] & 0x3F);
    }
    while (i < count)
        data_w(values[i++]);
}

static uint8_t component_of(Rgb666 c, uint8_t which)
{
    return which == 0 ? c.r : which == 1 ? c.g : c.b;
}

uint8_t Dac::data_r()
{
    uint8_t value = component_of(entries_[read_index_], component_);
    if (++component_ == 3) {
        component_ = 0;
        ++read_index_;
    }
    return value;
}

uint8_t Dac::data_peek() const
{
    return component_of(entries_[read_index_], component_);
}

void Dac::set_entry(uint8_t index, Rgb666 colour)
{
    entries_[index] = Rgb666{static_cast<uint8_t>(colour.r & 0x3F), static_cast<uint8_t>(colour.g & 0x3F),
                             static_cast<uint8_t>(colour.b & 0x3F)};
}

std::array<uint8_t, 768> Dac::bytes() const
{
    std::array<uint8_t, 768> rgb{};
    for (size_t i = 0; i < entries_.size(); ++i) {
        rgb[3 * i] = entries_[i].r;
        rgb[3 * i + 1] = entries_[i].g;
        rgb[3 * i + 2] = entries_[i].b;
    }
    return rgb;
}

}  // namespace pc
