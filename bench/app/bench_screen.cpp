// The screen while a program computes. Goals: the window costs the program
// at most 5 % of its speed (lost_percent in wall time, lost_cpu_percent in
// the CPU time of the program's thread, which a busy machine inflates less: a
// counting loop that writes its count with @ SAY, run at full speed headless
// and in a window side by side), and what a program writes is on the display within one refresh
// (latency_refreshes, the worst wait over the 70 Hz refresh of the text
// mode: a write just after a frame waits for the next, so one refresh and
// the time to draw and send it is the least a monitor's picture can do). The window benchmarks need a display
// (DISPLAY, say from Xvfb) and skip without one; the terminal's screen needs
// none.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <memory>
#include <string>

#include "app/session.h"
#include "app/terminal_screen.h"
#include "app/window.h"
#include "library/registry.h"
#include "host/host.h"
#include "host/run_clock.h"
#include "lang/host_functions.h"
#include "lang/program.h"
#include "pc/machine.h"
#include "pc/memory.h"
#include "rtl/builtins.h"

namespace {

using dosgfx::Window;
using wall = std::chrono::steady_clock;

constexpr const char* counting =
    "LOCAL n := 0\n"
    "CLS\n"
    "FOR n := 1 TO 300000\n"
    "   @ 5, 10 SAY n\n"
    "NEXT\n";

// The CPU time of the thread the program and the window run on.
double thread_cpu_seconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Over the windowed runs: the share of each run's CPU its frames took.
double frame_cpu_share_ = 0;

// Seconds the counting program takes, headless or in a window, at full
// speed (the window's clock follows the wall clock); *cpu gets the CPU
// seconds of its thread, which a busy machine does not inflate.
double run_counting(bool windowed, benchmark::State& state, double* cpu)
{
    pc::Machine machine;
    std::unique_ptr<Window> window;
    if (windowed) {
        std::string error;
        window = Window::open(machine, "dosgfx bench", 1, &error);
        if (!window) {
            state.SkipWithError(("no window: " + error).c_str());
            return 0;
        }
        machine.clock().set_paced(true);
    }
    dosgfx::Host host(machine);
    dosgfx::register_builtins(host);
    dosgfx::register_library(host);
    host.run_clock().set_full_speed(true);
    dosgfx::lang::HostFunctions functions(host);
    auto program = dosgfx::lang::Program::load({{"count.prg", counting}}, functions);
    const auto start = wall::now();
    const double cpu_start = thread_cpu_seconds();
    program->run();
    *cpu += thread_cpu_seconds() - cpu_start;
    const double seconds = std::chrono::duration<double>(wall::now() - start).count();
    if (window) {
        state.counters["frames_shown_per_s"] = static_cast<double>(window->frames_shown()) / seconds;
        // The window's own part of the run's CPU: what its frames took.
        const double run_cpu = thread_cpu_seconds() - cpu_start;
        frame_cpu_share_ += run_cpu > 0 ? window->frame_cpu_seconds() / run_cpu : 0;
    }
    program.reset();
    dosgfx::lang::release_program_cycles();
    return seconds;
}

void BM_WindowCostWhileComputing(benchmark::State& state)
{
    if (!dosgfx::display_available()) {
        state.SkipWithError("no display (set DISPLAY, e.g. under Xvfb)");
        return;
    }
    double headless = 0;
    double windowed = 0;
    double headless_cpu = 0;
    double windowed_cpu = 0;
    // The fastest run of each side too: a shared machine's load only ever
    // slows a run, so the best of a few is the least disturbed.
    double headless_best = 1e9;
    double windowed_best = 1e9;
    for (auto _ : state) {
        const double h = run_counting(false, state, &headless_cpu);
        const double w = run_counting(true, state, &windowed_cpu);
        headless += h;
        windowed += w;
        headless_best = std::min(headless_best, h);
        windowed_best = std::min(windowed_best, w);
    }
    state.counters["lost_best_percent"] = 100.0 * (1.0 - headless_best / windowed_best);
    // The frames' own CPU time over the windowed runs' (events, drawing,
    // sending): the cost of the window itself, which the machine's load
    // disturbs far less than the side-by-side times.
    state.counters["frames_cpu_percent"] = 100.0 * frame_cpu_share_ / static_cast<double>(state.iterations());
    frame_cpu_share_ = 0;
    state.counters["lost_cpu_percent"] = windowed_cpu > 0 ? 100.0 * (1.0 - headless_cpu / windowed_cpu) : 0;
    state.counters["headless_s"] = headless / static_cast<double>(state.iterations());
    state.counters["window_s"] = windowed / static_cast<double>(state.iterations());
    state.counters["lost_percent"] = windowed > 0 ? 100.0 * (1.0 - headless / windowed) : 0;
}
BENCHMARK(BM_WindowCostWhileComputing)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// A cell written while the program computes (its clock moved in small
// steps, as the machine's instructions move it): the wall time until the
// window has shown it.
void BM_WriteToDisplayLatency(benchmark::State& state)
{
    if (!dosgfx::display_available()) {
        state.SkipWithError("no display (set DISPLAY, e.g. under Xvfb)");
        return;
    }
    pc::Machine machine;
    std::string error;
    std::unique_ptr<Window> window = Window::open(machine, "dosgfx bench", 1, &error);
    if (!window) {
        state.SkipWithError(("no window: " + error).c_str());
        return;
    }
    machine.clock().set_paced(true);
    double worst_ms = 0;
    double total_ms = 0;
    uint8_t value = 'A';
    for (auto _ : state) {
        const uint64_t before = window->frames_shown();
        value = static_cast<uint8_t>(value == 'Z' ? 'A' : value + 1);
        machine.memory().write8(0xB8000, value);
        const auto start = wall::now();
        while (window->frames_shown() == before)
            machine.clock().advance(64);  // some 250 instructions of the program
        const double ms = std::chrono::duration<double, std::milli>(wall::now() - start).count();
        worst_ms = std::max(worst_ms, ms);
        total_ms += ms;
        // The next write comes at a moment of its own within the frame.
        machine.clock().advance(static_cast<uint64_t>(value) * 97);
    }
    // The text mode's refresh: 70 Hz.
    constexpr double refresh_ms = 1000.0 / 70.0;
    state.counters["mean_ms"] = total_ms / static_cast<double>(state.iterations());
    state.counters["worst_ms"] = worst_ms;
    state.counters["latency_refreshes"] = worst_ms / refresh_ms;
}
BENCHMARK(BM_WriteToDisplayLatency)->Unit(benchmark::kMillisecond)->Iterations(60)->UseRealTime();

// The terminal's screen: a full 80x25 screen drawn, then one changed cell,
// into a pipe that is emptied as it goes.
void BM_TerminalScreenRefresh(benchmark::State& state)
{
    int fds[2];
    if (pipe(fds) != 0) {
        state.SkipWithError("no pipe");
        return;
    }
    fcntl(fds[0], F_SETFL, O_NONBLOCK);
    pc::Machine machine;
    {
        dosgfx::TerminalScreen screen(machine, fds[1], "");
        char drain[65536];
        uint8_t value = 0;
        for (auto _ : state) {
            const bool whole = state.range(0) != 0;
            for (uint32_t i = 0; i < (whole ? 2000u : 1u); ++i)
                machine.memory().write16(0xB8000 + i * 2, static_cast<uint16_t>(0x1F00 | static_cast<uint8_t>(value + i)));
            ++value;
            screen.refresh();
            while (read(fds[0], drain, sizeof drain) > 0) {
            }
        }
    }
    close(fds[0]);
    close(fds[1]);
}
BENCHMARK(BM_TerminalScreenRefresh)->Arg(1)->Arg(0)->ArgNames({"whole_screen"});

}  // namespace

BENCHMARK_MAIN();
