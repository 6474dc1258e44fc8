#include "pc/bios/time.h"

#include "pc/memory.h"

namespace pc {

void bios_timer_tick(Memory& memory)
{
    uint32_t ticks = memory.read32(bda_tick_count) + 1;
    if (ticks >= ticks_per_day) {
        // Midnight: the count starts again and the flag tells the next
        // reader (DOS advances its date when it sees it).
        ticks = 0;
        memory.write8(bda_midnight_flag, 1);
    }
    memory.write32(bda_tick_count, ticks);
}

void time_bios_service(Memory& memory, Regs& regs)
{
    switch (regs.ah()) {
    case 0x00: {
        uint32_t ticks = memory.read32(bda_tick_count);
        regs.cx = static_cast<uint16_t>(ticks >> 16);
        regs.dx = static_cast<uint16_t>(ticks);
        // The flag is handed over once: the read clears it.
        regs.set_al(memory.read8(bda_midnight_flag));
        memory.write8(bda_midnight_flag, 0);
        break;
    }
    case 0x01:
        memory.write32(bda_tick_count, static_cast<uint32_t>(regs.cx) << 16 | regs.dx);
        memory.write8(bda_midnight_flag, 0);
        break;
    default:
        break;
    }
}

}  // namespace pc
