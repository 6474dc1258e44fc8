// The registers of a VGA unit reached through an index: what they hold (00h
// read past the last), the listener told of each change, and the unit's
// place on the bus.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

#include "pc/io_bus.h"

namespace pc {

template <unsigned Count>
class RegisterFile {
public:
    static constexpr unsigned register_count = Count;

    uint8_t reg(uint8_t index) const { return index < Count ? regs_[index] : uint8_t{0}; }

    // The owner of the unit's ports on the bus (0 before install).
    uint32_t port_owner() const { return ports_ ? ports_->owner() : 0; }

    // Called after a register changes: memory routing and display timing follow.
    std::function<void(uint8_t index)> changed;

protected:
    // Stores `value` in register `index` and tells the listener when that
    // changed it; an index past the last is ignored.
    void store(uint8_t index, uint8_t value)
    {
        if (index >= Count || regs_[index] == value)
            return;
        regs_[index] = value;
        if (changed)
            changed(index);
    }

    std::optional<PortSet> ports_;  // taken off the bus with the unit
    std::array<uint8_t, Count> regs_{};
    uint8_t index_ = 0;
};

}  // namespace pc
