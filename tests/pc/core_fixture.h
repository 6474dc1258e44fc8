// The bare parts every device of the virtual PC sits on: memory, clock and
// I/O bus. Each test adds only the devices it needs.
#pragma once

#include <cstdint>

#include "pc/clock.h"
#include "pc/io_bus.h"
#include "pc/memory.h"

namespace pc_test {

struct CoreParts {
    pc::Memory memory;
    pc::Clock clock;
    pc::IoBus io{clock};
};

// Word and byte accessors of the BIOS data area (segment 0040h).
inline uint16_t bda16(pc::Memory& memory, uint16_t offset)
{
    return memory.read16(0x400u + offset);
}
inline uint8_t bda8(pc::Memory& memory, uint16_t offset)
{
    return memory.read8(0x400u + offset);
}

}  // namespace pc_test
