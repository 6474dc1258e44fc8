// libFuzzer target, built without sanitizers so that the decoder's loop of
// common codes has its x86-64 instructions' form: arbitrary bytes as the
// file GIFSHOWVES (VBE mode 101h, the window moving) and GIFVIEW (mode 13h)
// show, each decoded once with the instructions' form and once with the C++
// form. The two showings must leave the same video memory, DAC, result and
// window moves; any difference stops the run. (Memory safety is the ASan
// build's target's, fuzz_gif: the instructions cannot be watched by it.)
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "fuzz/support/library_world.h"
#include "graphics/gif_decoder.h"
#include "host/host.h"
#include "host/value.h"
#include "pc/machine.h"
#include "pc/regs.h"
#include "pc/vga/dac.h"
#include "pc/vga/vga.h"
#include "pc/vga/vga_memory.h"

namespace {

using dosgfx::gif::LoopForm;

[[noreturn]] void finding(const char* what)
{
    std::fprintf(stderr, "fuzz_gif_loops: %s\n", what);
    std::abort();
}

// One showing: what it left.
struct Seen {
    std::vector<uint8_t> screen;
    std::vector<uint8_t> dac;
    std::vector<uint16_t> banks;
    bool result = false;
};

struct World : fuzz_support::LibraryWorld {
    Seen seen[2];
    World() : LibraryWorld("gif-loops") {}
};

World& world()
{
    static World* w = new World;
    return *w;
}

// Video memory the showing can reach: the first 512 KB (a 101h screen and
// more) banked, the 64 KB window in mode 13h.
constexpr uint32_t banked_reach = 0x80000;
constexpr uint32_t window_reach = 0x10000;

void show(World& w, bool banked, LoopForm form, Seen& seen)
{
    pc::Machine& m = *w.machine;
    pc::Regs regs;
    regs.ax = banked ? 0x4F02 : 0x0093;
    regs.bx = banked ? 0x8101 : 0;
    m.interrupt(0x10, regs);
    auto& vram = m.vga().vram();
    const uint32_t reach = banked ? banked_reach : window_reach;
    for (uint32_t i = 0; i < reach; ++i)
        vram.set_linear(i, static_cast<uint8_t>(i * 13 + 5));
    for (int i = 0; i < 256; ++i)
        m.vga().dac().set_entry(static_cast<uint8_t>(i), {static_cast<uint8_t>(i & 63), 0, 0});
    seen.banks.clear();
    auto original = std::make_shared<pc::InterruptTable>(m.interrupts());
    m.interrupts().set(0x10, [&seen, original](pc::Regs& r) {
        if (r.ax == 0x4F05)
            seen.banks.push_back(r.dx);
        original->dispatch(0x10, r);
    });
    dosgfx::gif::set_loop_form(form);
    dosgfx::Value result;
    try {
        result = w.host->call(banked ? "GIFSHOWVES" : "GIFVIEW", {dosgfx::Value::string("F.GIF"), dosgfx::Value::integer(1)});
    } catch (const std::exception& e) {
        std::fprintf(stderr, "fuzz_gif_loops: the host raised: %s\n", e.what());
        finding("a host error escaped the viewer");
    }
    m.interrupts() = *original;
    if (!result.is_logical())
        finding("the result is not a logical");
    if (!w.all_given_back())
        finding("a block, a file or a pointer was not given back");
    seen.result = result.as_logical();
    seen.screen.assign(vram.data(), vram.data() + reach);
    const auto rgb = m.vga().dac().bytes();
    seen.dac.assign(rgb.begin(), rgb.end());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    World& w = world();
    if (!dosgfx::gif::loop_form_available(LoopForm::instructions))
        finding("built without the instructions' form (a sanitizer build, or not optimised): nothing to compare");
    w.write_file("F.GIF", data, size);
    for (const bool banked : {true, false}) {
        show(w, banked, LoopForm::instructions, w.seen[0]);
        show(w, banked, LoopForm::cxx, w.seen[1]);
        const Seen& a = w.seen[0];
        const Seen& b = w.seen[1];
        if (a.result != b.result)
            finding("the results differ between the forms");
        if (a.screen != b.screen)
            finding("video memory differs between the forms");
        if (a.dac != b.dac)
            finding("the DAC differs between the forms");
        if (a.banks != b.banks)
            finding("the window moves differ between the forms");
    }
    return 0;
}
