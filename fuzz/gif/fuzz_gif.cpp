// libFuzzer target: arbitrary bytes as the file GIFSHOW and GIFSHOWVES show.
//
// One PC and host live for the whole run; each input is written as a file on
// a temporary drive C: and shown twice, in mode 13h through the single window
// and in VBE mode 101h with the window moving. After each showing:
//   - the result, video memory, the DAC and every window move are what the
//     reference model of the viewer's rules says (tests/gif);
//   - memory the viewer has no business in is unchanged: the vector table,
//     conventional memory outside the host's working area, and (mode 13h)
//     video memory past the 64 KB the window reaches;
//   - every block, file and pointer taken is given back, and interrupts are
//     enabled again.
// Any difference stops the run.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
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
#include "pc/vga/dac.h"
#include "pc/vga/vga.h"
#include "pc/vga/vga_memory.h"
#include "tests/gif/reference_model.h"

namespace {

// Conventional memory the viewer's blocks can lie in: the host's arena from
// 1000:0000. Its blocks (about 34 KB) are taken first fit from the bottom, so
// everything from 3000:0000 up must stay as it was.
constexpr uint32_t vector_table_end = 0x400;
constexpr uint32_t untouched_from = 0x30000;
constexpr uint32_t untouched_to = 0xA0000;

[[noreturn]] void finding(const char* what)
{
    std::fprintf(stderr, "fuzz_gif: %s\n", what);
    std::abort();
}

struct World : fuzz_support::LibraryWorld {
    // What video memory holds, as the model says it must: made once, then
    // the model works on it in place and video memory is compared with it
    // after each showing (2 MB copies each time would cost more than the
    // showing).
    std::vector<uint8_t> expected;
    // The vector table as the mode set leaves it, and the memory above the
    // host's working area as it was at the start.
    std::vector<uint8_t> low, high, low_after, high_after;

    World() : LibraryWorld("gif")
    {
        const auto& vram = machine->vga().vram();
        expected.assign(vram.data(), vram.data() + vram.size());
        high.resize(untouched_to - untouched_from);
        machine->memory().read_block(untouched_from, high.data(), high.size());
    }
};

// Made once and kept to the end of the process: the host must not outlive
// the thread's record of current hosts, so it is never destroyed.
World& world()
{
    static World* w = new World;
    return *w;
}

std::vector<uint8_t> dac(pc::Machine& m)
{
    const auto rgb = m.vga().dac().bytes();
    return {rgb.begin(), rgb.end()};
}

void show(World& w, const uint8_t* data, size_t size, bool banked)
{
    pc::Machine& m = *w.machine;
    pc::Regs regs;
    // The mode, keeping video memory (clearing 2 MB each time would cost
    // more than the showing).
    regs.ax = banked ? 0x4F02 : 0x0093;
    regs.bx = banked ? 0x8101 : 0;
    m.interrupt(0x10, regs);
    // A pattern at the start of video memory, so that the bytes written can
    // be told from what was there.
    auto& vram = m.vga().vram();
    const uint32_t screen = banked ? vram.size() : 0x10000;
    std::vector<uint8_t>& expected = w.expected;
    for (uint32_t i = 0; i < 0x4000; ++i) {
        vram.set_linear(i, static_cast<uint8_t>(i * 13 + 5));
        expected[i] = static_cast<uint8_t>(i * 13 + 5);
    }
    const auto dac_before = dac(m);
    std::vector<uint8_t>& low = w.low;
    const std::vector<uint8_t>& high = w.high;
    low.resize(vector_table_end);
    m.memory().read_block(0, low.data(), low.size());

    // Window moves, as the BIOS saw them.
    std::vector<uint16_t> banks;
    auto original = std::make_shared<pc::InterruptTable>(m.interrupts());
    m.interrupts().set(0x10, [&banks, original, &m](pc::Regs& r) {
        if (r.ax == 0x4F05) {
            banks.push_back(r.dx);
            if (m.interrupt_flag())
                finding("window moved with interrupts enabled");
        }
        original->dispatch(0x10, r);
    });
    dosgfx::Value result;
    try {
        result = w.host->call(banked ? "GIFSHOWVES" : "GIFSHOW", {dosgfx::Value::string("F.GIF")});
    } catch (const std::exception& e) {
        std::fprintf(stderr, "fuzz_gif: the host raised: %s\n", e.what());
        finding("a host error escaped the viewer");
    }
    m.interrupts() = *original;

    if (!result.is_logical())
        finding("the result is not a logical");
    if (!m.interrupt_flag())
        finding("interrupts left disabled");
    if (!w.all_given_back())
        finding("a block, a file or a pointer was not given back");

    std::vector<uint8_t>& low_after = w.low_after;
    std::vector<uint8_t>& high_after = w.high_after;
    low_after.resize(low.size());
    high_after.resize(high.size());
    m.memory().read_block(0, low_after.data(), low_after.size());
    m.memory().read_block(untouched_from, high_after.data(), high_after.size());
    if (low_after != low)
        finding("the interrupt vector table changed");
    if (high_after != high)
        finding("conventional memory outside the host's working area changed");

    // The reference model on the same bytes, on what video memory held
    // before (in mode 13h it writes the first 64 KB only).
    const giftest::ModelResult model = giftest::ReferenceViewer({data, size}, {banked, vram.size()}, expected).run();
    if (model.result != result.as_logical())
        finding("the result differs from the model");
    if (std::memcmp(vram.data(), expected.data(), screen) != 0)
        finding("video memory differs from the model");
    if (std::memcmp(vram.data() + screen, expected.data() + screen, vram.size() - screen) != 0)
        finding("video memory past the window changed");
    if (dac(m) != (model.dac_loaded ? model.dac : dac_before))
        finding("the DAC differs from the model");
    if (banks != model.banks)
        finding("the window moves differ from the model");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    World& w = world();
    w.write_file("F.GIF", data, size);
    show(w, data, size, false);
    show(w, data, size, true);
    return 0;
}
