// A 16 KB block written into the graphics window, in mode 13h (chain-4) and
// in a VESA banked mode, against a plain 16 KB memcpy in the same run. The
// goal: the routed copy within 1.5x of memcpy (see the "ratio" counters).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "pc/clock.h"
#include "pc/display.h"
#include "pc/io_bus.h"
#include "pc/memory.h"
#include "pc/regs.h"
#include "pc/vga/vga.h"
#include "pc/vga/vga_memory.h"
#include "pc/bios/video.h"

namespace {

constexpr size_t block_bytes = 16384;

struct Card {
    pc::Memory memory;
    pc::Clock clock;
    pc::IoBus io{clock};
    pc::Vga vga{memory, io, clock, pc::Adapter::svga, "/usr/share/consolefonts"};
    pc::VideoBios bios{memory, io, clock, vga};

    explicit Card(uint16_t vbe_mode)
    {
        bios.boot();
        pc::Regs r;
        if (vbe_mode == 0) {
            r.ax = 0x0013;
        } else {
            r.ax = 0x4F02;
            r.bx = vbe_mode;
        }
        bios.service(r);
    }
};

const std::vector<uint8_t>& source_block()
{
    static const std::vector<uint8_t> block = [] {
        std::vector<uint8_t> b(block_bytes);
        for (size_t i = 0; i < b.size(); ++i)
            b[i] = static_cast<uint8_t>(i * 31);
        return b;
    }();
    return block;
}

Card& card(uint16_t vbe_mode)
{
    static Card mode13h(0);
    static Card vbe101h(0x101);
    return vbe_mode == 0 ? mode13h : vbe101h;
}

void BM_Memcpy16K(benchmark::State& state)
{
    // glibc's memcpy is much slower on some processors when source and
    // destination sit at certain distances within a page, so the plain copy
    // goes to a buffer at the same page offset as the card's video memory,
    // from the same source: both copies meet the same alignments.
    const auto& src = source_block();
    auto vram_offset = reinterpret_cast<uintptr_t>(card(0).vga.vram().data()) & 4095;
    std::vector<uint8_t> buffer(pc::vram_size + 4096);
    auto buffer_offset = reinterpret_cast<uintptr_t>(buffer.data()) & 4095;
    uint8_t* dst = buffer.data() + ((vram_offset - buffer_offset) & 4095);
    size_t at = 0;
    // A size the compiler cannot see, so this is the C library's memcpy (as
    // the card's copy is) and not an inlined string instruction.
    size_t count = src.size();
    benchmark::DoNotOptimize(count);
    for (auto _ : state) {
        std::memcpy(dst + at, src.data(), count);
        benchmark::DoNotOptimize(dst);
        benchmark::ClobberMemory();
        at = (at + block_bytes) & 0xFFFF;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * block_bytes));
}

void window_write(benchmark::State& state, uint16_t vbe_mode)
{
    Card& c = card(vbe_mode);
    const auto& src = source_block();
    uint32_t at = 0;
    for (auto _ : state) {
        c.memory.write_block(pc::vga_window_base + at, src.data(), src.size());
        benchmark::ClobberMemory();
        at = (at + block_bytes) & 0xFFFF;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * block_bytes));
}

void BM_WindowWrite16K_Mode13h(benchmark::State& state) { window_write(state, 0); }
void BM_WindowWrite16K_Vbe101h(benchmark::State& state) { window_write(state, 0x101); }

// One rendered frame, as a window front end makes one per display refresh.
void render(benchmark::State& state, uint16_t mode)
{
    Card c(0);
    pc::Regs r;
    if (mode >= 0x100) {
        r.ax = 0x4F02;
        r.bx = mode;
    } else {
        r.ax = mode;
    }
    c.bios.service(r);
    for (auto _ : state) {
        pc::Image image = pc::render_display(c.vga, c.clock.now());
        benchmark::DoNotOptimize(image.rgb.data());
    }
}

void BM_RenderText03h(benchmark::State& state) { render(state, 0x03); }
void BM_RenderMode12h(benchmark::State& state) { render(state, 0x12); }
void BM_RenderVbe101h(benchmark::State& state) { render(state, 0x101); }
// What a window pays each frame for a still picture: the fingerprint of the
// display taken and compared with the last one, beside the render it saves.
void fingerprint(benchmark::State& state, uint16_t mode)
{
    Card c(0);
    pc::Regs r;
    if (mode >= 0x100) {
        r.ax = 0x4F02;
        r.bx = mode;
    } else {
        r.ax = mode;
    }
    c.bios.service(r);
    const pc::DisplayFingerprint shown = pc::display_fingerprint(c.vga, c.clock.now());
    for (auto _ : state) {
        bool same = pc::display_fingerprint(c.vga, c.clock.now()) == shown;
        benchmark::DoNotOptimize(same);
    }
}

void BM_StillFrameText03h(benchmark::State& state) { fingerprint(state, 0x03); }
void BM_StillFrameVbe101h(benchmark::State& state) { fingerprint(state, 0x101); }
// A frame of the kept picture (DisplayRenderer) after a program's write: a
// number in one text row, or one pixel row of 640x480x256, beside the whole
// render the window made for it before.
void changed_frame(benchmark::State& state, uint16_t mode)
{
    Card c(0);
    pc::Regs r;
    if (mode >= 0x100) {
        r.ax = 0x4F02;
        r.bx = mode;
    } else {
        r.ax = mode;
    }
    c.bios.service(r);
    pc::DisplayRenderer renderer;
    renderer.update(c.vga, c.clock.now());
    uint16_t n = 0;
    for (auto _ : state) {
        ++n;
        if (mode == 0x03)
            c.memory.write16(0xB8000 + (5 * 80 + 10) * 2, static_cast<uint16_t>(0x0730 + (n & 7)));
        else
            c.memory.write8(0xA0000 + 640 * 70 + (n & 511), static_cast<uint8_t>(n));
        const auto& changed = renderer.update(c.vga, c.clock.now());
        benchmark::DoNotOptimize(changed.data());
    }
}
void BM_ChangedFrameText03h(benchmark::State& state) { changed_frame(state, 0x03); }
void BM_ChangedFrameVbe101h(benchmark::State& state) { changed_frame(state, 0x101); }
BENCHMARK(BM_ChangedFrameText03h)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ChangedFrameVbe101h)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StillFrameText03h)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StillFrameVbe101h)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RenderText03h)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderMode12h)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderVbe101h)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_Memcpy16K);
BENCHMARK(BM_WindowWrite16K_Mode13h);
BENCHMARK(BM_WindowWrite16K_Vbe101h);

// Prints the ratio of each window write to memcpy after the run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            std::string name = run.benchmark_name();
            if (name.find("_stddev") != std::string::npos || name.find("_cv") != std::string::npos ||
                name.find("Render") != std::string::npos || name.find("Frame") != std::string::npos)
                continue;
            double per_iteration = run.GetAdjustedRealTime();
            if (name.find("Memcpy") != std::string::npos)
                memcpy_time_ = per_iteration;
            else if (memcpy_time_ > 0)
                GetOutputStream() << "  " << name << ": " << per_iteration / memcpy_time_
                                  << "x the time of memcpy (goal: at most 1.5x)\n";
        }
    }

private:
    double memcpy_time_ = 0;
};

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
