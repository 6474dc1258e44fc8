// Named bit fields of 8-bit registers, without unions or type punning.
//
//   using ChainFour = BitField<3, 1>;
//   bool chained = ChainFour::get(memory_mode) != 0;
#pragma once

#include <cstdint>

namespace pc {

template <unsigned Position, unsigned Width>
struct BitField {
    static_assert(Width >= 1 && Position + Width <= 8);
    static constexpr uint8_t mask = static_cast<uint8_t>(((1u << Width) - 1u) << Position);

    static constexpr uint8_t get(uint8_t reg) { return static_cast<uint8_t>((reg & mask) >> Position); }
    static constexpr uint8_t set(uint8_t reg, uint8_t value)
    {
        return static_cast<uint8_t>((reg & ~mask) | ((value << Position) & mask));
    }
    static constexpr bool test(uint8_t reg) { return (reg & mask) != 0; }
};

}  // namespace pc
