// Cost of the palette services on the virtual PC: a full fade (64 passes of
// 1024 DAC port writes, each after a retrace wait) and a DAC round trip
// through the BIOS.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "library/registry.h"
#include "host/host.h"
#include "host/value.h"
#include "pc/machine.h"
#include "rtl/builtins.h"

namespace {

struct Booted {
    pc::Machine machine;
    dosgfx::Host host{machine};
    Booted()
    {
        dosgfx::register_builtins(host);
        dosgfx::register_library(host);
        host.call("VINITVIDEO", {host.call("VIDEOMODE", {})});
    }
};

std::string full_palette()
{
    std::string p(768, '\0');
    for (size_t i = 0; i < p.size(); ++i)
        p[i] = static_cast<char>(i % 64);
    return p;
}

void fade_out_full_palette(benchmark::State& state)
{
    Booted pc;
    const std::vector<dosgfx::Value> args = {dosgfx::Value::string(full_palette())};
    for (auto _ : state)
        pc.host.call("DEGRADE", args);
    state.counters["port_writes_per_s"] =
        benchmark::Counter(64.0 * 1024.0, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(fade_out_full_palette)->Unit(benchmark::kMillisecond);

void palette_round_trip(benchmark::State& state)
{
    Booted pc;
    for (auto _ : state) {
        const dosgfx::Value palette = pc.host.call("GETPALETTE", {});
        pc.host.call("SETPALETTE", {palette});
    }
}
BENCHMARK(palette_round_trip)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
