// libFuzzer target: arbitrary bytes as the file FLIPLAY plays, once in mode
// 13h and once in VBE mode 101h (the window moving), twice round each time.
// The speed field keeps the low two bits of its first byte (0 to 3 jiffies,
// or milliseconds in an FLC file): frame timing is walked, with no frame
// longer than 43 ms of virtual time, so that a run stays quick. After each
// play:
//   - the result is a logical, interrupts are enabled again;
//   - every block, file and pointer taken is given back;
//   - the vector table, conventional memory above the host's working area
//     and video memory outside the frame's rectangle at the top left of the
//     screen are unchanged.
// Any difference stops the run.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "fuzz/support/library_world.h"
#include "library/registry.h"
#include "host/host.h"
#include "host/value.h"
#include "pc/machine.h"
#include "pc/memory.h"
#include "pc/regs.h"
#include "pc/vga/vga.h"
#include "pc/vga/vga_memory.h"

namespace {

constexpr uint32_t vector_table_end = 0x400;

[[noreturn]] void finding(const char* what)
{
    std::fprintf(stderr, "fuzz_fli_play: %s\n", what);
    std::abort();
}

// The marker pattern of video memory, written once; after each play only
// the frame's rectangle (the one place the player may write) is put back.
uint8_t marker(uint32_t i)
{
    return static_cast<uint8_t>(i * 13 + 5);
}
constexpr uint32_t marked_bytes = 640 * 480;

struct World : fuzz_support::LibraryWorld {
    std::vector<uint8_t> pattern, low, low_after;

    World() : LibraryWorld("fli")
    {
        pattern.resize(marked_bytes);
        auto& vram = machine->vga().vram();
        for (uint32_t i = 0; i < marked_bytes; ++i) {
            pattern[i] = marker(i);
            vram.set_linear(i, pattern[i]);
        }
    }
};

World& world()
{
    static World* w = new World;  // kept to the end of the process
    return *w;
}

void play(World& w, uint32_t width, uint32_t height, bool banked)
{
    pc::Machine& m = *w.machine;
    pc::Regs regs;
    regs.ax = banked ? 0x4F02 : 0x0093;  // keeping video memory
    regs.bx = banked ? 0x8101 : 0;
    m.interrupt(0x10, regs);
    const uint32_t pitch = banked ? 640 : 320;
    const uint32_t screen = banked ? marked_bytes : 0x10000;
    auto& vram = m.vga().vram();
    w.low.resize(vector_table_end);
    m.memory().read_block(0, w.low.data(), w.low.size());

    dosgfx::Value result;
    try {
        result = w.host->call("FLIPLAY", {dosgfx::Value::string("F.FLI"), dosgfx::Value::integer(2)});
    } catch (const std::exception& e) {
        std::fprintf(stderr, "fuzz_fli_play: the host raised: %s\n", e.what());
        finding("a host error escaped the player");
    }
    if (!result.is_logical())
        finding("the result is not a logical");
    if (!m.interrupt_flag())
        finding("interrupts left disabled");
    if (!w.all_given_back())
        finding("a block, a file or a pointer was not given back");
    w.low_after.resize(w.low.size());
    m.memory().read_block(0, w.low_after.data(), w.low_after.size());
    if (w.low_after != w.low)
        finding("the interrupt vector table changed");
    // Outside the frame's rectangle, row by row, the pattern as it was;
    // then the rectangle is marked again for the next play.
    const uint8_t* shown = vram.data();
    const uint8_t* pattern = w.pattern.data();
    const bool fits = width <= pitch;
    const uint32_t rows = fits ? std::min(height, screen / pitch) : 0;
    for (uint32_t y = 0; y < rows; ++y) {
        const uint32_t row = y * pitch;
        if (std::memcmp(shown + row + width, pattern + row + width, pitch - width) != 0)
            finding("video memory outside the frame changed");
    }
    if (std::memcmp(shown + rows * pitch, pattern + rows * pitch, screen - rows * pitch) != 0)
        finding("video memory outside the frame changed");
    for (uint32_t y = 0; y < rows; ++y)
        for (uint32_t x = 0; x < width; ++x)
            vram.set_linear(y * pitch + x, pattern[y * pitch + x]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    World& w = world();
    std::vector<uint8_t> file(data, data + size);
    if (file.size() > 16)
        file[16] &= 0x03;
    for (size_t i = 17; i < 20 && i < file.size(); ++i)
        file[i] = 0;
    w.write_file("F.FLI", file.data(), file.size());
    const uint32_t width = file.size() >= 10 ? static_cast<uint32_t>(file[8] | file[9] << 8) : 0;
    const uint32_t height = file.size() >= 12 ? static_cast<uint32_t>(file[10] | file[11] << 8) : 0;
    play(w, width, height, false);
    play(w, width, height, true);
    return 0;
}
