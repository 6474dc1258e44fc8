// The VGA DAC: 256 colour registers of three 6-bit components.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "pc/io_bus.h"
#include "pc/vga/rgb.h"

namespace pc {

class Dac {
public:
    Dac() { reset(); }
    void reset();
    void install(IoBus& io);

    // Port roles.
    void pel_mask_w(uint8_t value) { pel_mask_ = value; }
    uint8_t pel_mask_r() const { return pel_mask_; }
    void read_index_w(uint8_t value);
    void write_index_w(uint8_t value);
    uint8_t write_index_r() const { return write_index_; }
    uint8_t state_r() const;
    void data_w(uint8_t value);
    // `count` data writes in turn.
    void data_w_block(const uint8_t* values, size_t count);
    uint8_t data_r();
    // Reads what the next data read would give, changing nothing.
    uint8_t data_peek() const;

    // Direct access for the display and tests (no port cycle, no index change).
    Rgb666 entry(uint8_t index) const { return entries_[index]; }
    void set_entry(uint8_t index, Rgb666 colour);
    // All the registers as 768 bytes, red, green and blue of register 0 first.
    std::array<uint8_t, 768> bytes() const;
    uint8_t pel_mask() const { return pel_mask_; }
    uint8_t read_index() const { return read_index_; }
    uint8_t write_index() const { return write_index_; }
    // The colour the display shows for an 8-bit pixel value (pel mask applied).
    Rgb666 colour_of(uint8_t pixel) const { return entries_[pixel & pel_mask_]; }

    // The owner of the unit's ports on the bus (0 before install).
    uint32_t port_owner() const { return ports_ ? ports_->owner() : 0; }

private:
    std::optional<PortSet> ports_;  // taken off the bus with the unit
    enum class Mode : uint8_t { write, read };
    std::array<Rgb666, 256> entries_{};
    uint8_t pel_mask_ = 0xFF;
    uint8_t read_index_ = 0;
    uint8_t write_index_ = 0;
    uint8_t component_ = 0;        // 0 red, 1 green, 2 blue: shared by reads and writes
    uint8_t pending_[3] = {0, 0, 0};  // a write cycle's components until blue arrives
    Mode mode_ = Mode::write;
};

}  // namespace pc
