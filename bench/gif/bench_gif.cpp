// Pixels per second of GIFSHOWVES end to end (the file through the host's
// file services, LZW, the 16 KB chunk copied through the banked VBE window)
// and of GIFVIEW (the same, row by row into the picture's own rectangle, in
// the smallest mode the picture fits) against two decoders working from
// memory: giflib's DGifSlurp and stb_image's GIF loader. All decode the same
// files in the same run: the 640x480 and 1920x1080 pictures of the shared
// corpus's bench-gif folder where it exists (photographic ones made here
// otherwise), harley.gif, and two small ones made here, where the fixed cost
// of a call counts: a 90x112 piece of the 640x480 photograph (a photograph
// made here without the corpus) and a 1x1 picture.
// The benchmarks run in random order, interleaved (Google Benchmark's
// random interleaving), with repetitions, so that a change of load on the
// machine touches every decoder alike; the ratios printed at the end are
// those of the medians.
#include <benchmark/benchmark.h>
#include <gif_lib.h>
#include <unistd.h>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_GIF
#include <stb/stb_image.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/median_rates.h"
#include "library/registry.h"
#include "host/host.h"
#include "host/host_api.h"
#include "host/value.h"
#include "pc/machine.h"
#include "pc/regs.h"
#include "rtl/builtins.h"
#include "tests/gif/gif_builder.h"
#include "tests/gif/pictures.h"

namespace {

namespace fs = std::filesystem;

struct Picture {
    std::string label;
    fs::path path;
    std::vector<uint8_t> bytes;
    long pixels = 0;
};

std::vector<uint8_t> read_all(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// A photographic picture made here: smooth shapes with grain, dithered to
// 256 colours the way a photo's GIF is.
std::vector<uint8_t> make_photo(int w, int h, uint32_t seed)
{
    giftest::GifBuilder g;
    g.header(static_cast<uint16_t>(w), static_cast<uint16_t>(h), giftest::ramp_colours(8));
    g.picture(static_cast<uint16_t>(w), static_cast<uint16_t>(h), giftest::photo(w, h, seed));
    g.trailer();
    return g.bytes();
}

// The top left 90x112 pixels of a picture (giflib decodes it), with its
// colours; a photograph made here when the picture is not there.
std::vector<uint8_t> small_photo(const fs::path& from)
{
    constexpr int w = 90, h = 112;
    int error = 0;
    GifFileType* gif = fs::exists(from) ? DGifOpenFileName(from.c_str(), &error) : nullptr;
    if (gif == nullptr || DGifSlurp(gif) != GIF_OK || gif->SColorMap == nullptr || gif->ImageCount < 1 ||
        gif->SavedImages[0].ImageDesc.Width < w || gif->SavedImages[0].ImageDesc.Height < h) {
        if (gif != nullptr)
            DGifCloseFile(gif, &error);
        return make_photo(w, h, 5);
    }
    std::vector<uint8_t> colours;
    for (int i = 0; i < gif->SColorMap->ColorCount; ++i) {
        const GifColorType c = gif->SColorMap->Colors[i];
        colours.insert(colours.end(), {c.Red, c.Green, c.Blue});
    }
    const SavedImage& image = gif->SavedImages[0];
    std::vector<uint8_t> pixels;
    for (int y = 0; y < h; ++y)
        pixels.insert(pixels.end(), image.RasterBits + y * image.ImageDesc.Width,
                      image.RasterBits + y * image.ImageDesc.Width + w);
    DGifCloseFile(gif, &error);
    giftest::GifBuilder g;
    g.header(w, h, colours);
    g.picture(w, h, pixels).trailer();
    return g.bytes();
}

const fs::path& scratch()
{
    static const fs::path dir = [] {
        fs::path d = fs::temp_directory_path() / ("dosgfx-bench-gif-" + std::to_string(::getpid()));
        fs::create_directories(d);
        return d;
    }();
    return dir;
}

std::vector<Picture> pictures()
{
    std::vector<Picture> list;
    const fs::path bench = fs::path(DOSGFX_CORPUS_DIR) / "bench-gif";
    if (fs::is_directory(bench)) {
        for (const auto& e : fs::directory_iterator(bench))
            if (e.path().extension() == ".gif")
                list.push_back({e.path().stem().string(), e.path(), {}, 0});
    } else {
        std::fprintf(stderr, "bench_gif: no corpus at %s; using photographic pictures made here\n",
                     bench.c_str());
        for (auto [w, h] : {std::pair{640, 480}, std::pair{1920, 1080}}) {
            Picture p;
            p.label = "made-photo-" + std::to_string(w) + "x" + std::to_string(h);
            p.path = scratch() / (p.label + ".gif");
            const auto bytes = make_photo(w, h, 3);
            std::ofstream(p.path, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
            list.push_back(p);
        }
    }
    list.push_back({"harley", fs::path(DOSGFX_SOURCE_DIR) / "assets" / "harley.gif", {}, 0});
    auto made = [&list](const std::string& label, const std::vector<uint8_t>& bytes) {
        Picture p;
        p.label = label;
        p.path = scratch() / (label + ".gif");
        std::ofstream(p.path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        list.push_back(p);
    };
    made("photolike-90x112", small_photo(bench / "photolike-640x480.gif"));
    {
        giftest::GifBuilder g;
        g.header(1, 1, giftest::ramp_colours(1));
        const std::vector<uint8_t> pixel = {1};
        g.picture(1, 1, pixel, giftest::LzwOptions{.min_code_size = 2}).trailer();
        made("single-pixel-1x1", g.bytes());
    }
    std::sort(list.begin(), list.end(), [](const Picture& a, const Picture& b) { return a.label < b.label; });
    for (auto& p : list) {
        p.bytes = read_all(p.path);
        if (p.bytes.size() >= 10)
            p.pixels = static_cast<long>(p.bytes[6] | (p.bytes[7] << 8)) * static_cast<long>(p.bytes[8] | (p.bytes[9] << 8));
    }
    return list;
}

struct MemoryReader {
    const std::vector<uint8_t>* bytes;
    size_t at = 0;
};

int read_memory(GifFileType* gif, GifByteType* dst, int n)
{
    auto* r = static_cast<MemoryReader*>(gif->UserData);
    const size_t k = std::min(static_cast<size_t>(n), r->bytes->size() - r->at);
    std::memcpy(dst, r->bytes->data() + r->at, k);
    r->at += k;
    return static_cast<int>(k);
}

void set_rate(benchmark::State& state, const Picture& p)
{
    state.counters["px/s"] =
        benchmark::Counter(static_cast<double>(p.pixels) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
}

void bm_gifshowves(benchmark::State& state, const Picture* p)
{
    pc::Machine machine;
    dosgfx::HostConfig config;
    config.drive_c = p->path.parent_path();
    dosgfx::Host host(machine, config);
    dosgfx::register_builtins(host);
    dosgfx::register_library(host);
    host.call("VINITVIDEO", {host.call("VIDEOMODE", {})});
    pc::Regs r;
    r.ax = 0x4F02;
    r.bx = 0x0105;
    machine.interrupt(0x10, r);
    const std::vector<dosgfx::Value> args = {dosgfx::Value::string(p->path.filename().string())};
    for (auto _ : state) {
        const dosgfx::Value v = host.call("GIFSHOWVES", args);
        if (!v.is_logical() || !v.as_logical()) {
            state.SkipWithError("GIFSHOWVES failed");
            break;
        }
    }
    set_rate(state, *p);
}

// GIFVIEW in the smallest 256-colour mode the picture fits (the largest,
// 1280x1024, for the 1920x1080 pictures, of which it shows the middle), the
// picture once.
void bm_gifview(benchmark::State& state, const Picture* p)
{
    pc::Machine machine;
    dosgfx::HostConfig config;
    config.drive_c = p->path.parent_path();
    dosgfx::Host host(machine, config);
    dosgfx::register_builtins(host);
    dosgfx::register_library(host);
    host.call("VINITVIDEO", {host.call("VIDEOMODE", {})});
    const int w = p->bytes.size() >= 10 ? p->bytes[6] | (p->bytes[7] << 8) : 0;
    const int h = p->bytes.size() >= 10 ? p->bytes[8] | (p->bytes[9] << 8) : 0;
    pc::Regs r;
    if (w <= 320 && h <= 200) {
        r.ax = 0x0013;
    } else {
        r.ax = 0x4F02;
        r.bx = w <= 640 && h <= 400 ? 0x100 : w <= 640 && h <= 480 ? 0x101 : w <= 800 && h <= 600 ? 0x103
             : w <= 1024 && h <= 768 ? 0x105 : 0x107;
    }
    machine.interrupt(0x10, r);
    const std::vector<dosgfx::Value> args = {dosgfx::Value::string(p->path.filename().string()),
                                             dosgfx::Value::integer(1)};
    for (auto _ : state) {
        const dosgfx::Value v = host.call("GIFVIEW", args);
        if (!v.is_logical() || !v.as_logical()) {
            state.SkipWithError("GIFVIEW failed");
            break;
        }
    }
    set_rate(state, *p);
}

// The host's part alone: the file read as the viewer reads it (header and
// colour table, then each size byte and sub-block by itself) with no
// decoding. What GIFSHOWVES cannot go below while the host serves each read
// from the file.
void bm_host_reads(benchmark::State& state, const Picture* p)
{
    pc::Machine machine;
    dosgfx::HostConfig config;
    config.drive_c = p->path.parent_path();
    dosgfx::Host host(machine, config);
    const dosgfx::BlockHandle h = dosgfx::host_block_alloc(1024, 0);
    const dosgfx::FarPtr buffer = dosgfx::host_block_lock(h);
    const std::string name = p->path.filename().string();
    for (auto _ : state) {
        const int file = dosgfx::host_file_open(name.c_str(), dosgfx::file_read_deny_none);
        dosgfx::host_file_read(file, buffer, 13 + 768);
        for (;;) {
            if (dosgfx::host_file_read(file, buffer, 1) < 1)
                break;
            const uint8_t size = dosgfx::far_read8(buffer, 0);
            if (size > 0 && dosgfx::host_file_read(file, buffer, size) < size)
                break;
        }
        dosgfx::host_file_close(file);
    }
    dosgfx::host_block_unlock(h);
    dosgfx::host_block_free(h);
    set_rate(state, *p);
}

void bm_giflib(benchmark::State& state, const Picture* p)
{
    for (auto _ : state) {
        MemoryReader reader{&p->bytes};
        int error = 0;
        GifFileType* gif = DGifOpen(&reader, read_memory, &error);
        if (gif == nullptr || DGifSlurp(gif) != GIF_OK) {
            state.SkipWithError("giflib failed");
            break;
        }
        benchmark::DoNotOptimize(gif->SavedImages[0].RasterBits);
        DGifCloseFile(gif, &error);
    }
    set_rate(state, *p);
}

void bm_stb(benchmark::State& state, const Picture* p)
{
    for (auto _ : state) {
        int w = 0, h = 0, comp = 0;
        stbi_uc* pixels =
            stbi_load_from_memory(p->bytes.data(), static_cast<int>(p->bytes.size()), &w, &h, &comp, 0);
        if (pixels == nullptr) {
            state.SkipWithError("stb_image failed");
            break;
        }
        benchmark::DoNotOptimize(pixels);
        stbi_image_free(pixels);
    }
    set_rate(state, *p);
}

// Prints as usual and keeps each run's rate, for the ratios at the end.
class RatioReporter : public bench_support::MedianRateReporter {
public:
    RatioReporter() : MedianRateReporter("px/s") {}

    void print_ratios(const std::vector<Picture>& list) const
    {
        std::printf("\n%-26s %12s %12s %12s %10s %10s %12s %15s %10s %14s %12s\n", "picture", "GIFSHOWVES", "giflib",
                    "stb_image", "vs giflib", "vs stb", "host reads", "rest vs giflib", "GIFVIEW", "its time vs GSV",
                    "GSV per call");
        for (const auto& p : list) {
            const double ours = rate("GIFSHOWVES/" + p.label);
            const double giflib = rate("giflib_DGifSlurp/" + p.label);
            const double stb = rate("stb_image/" + p.label);
            const double reads = rate("host_reads_only/" + p.label);
            const double view = rate("GIFVIEW/" + p.label);
            if (ours == 0 && giflib == 0 && stb == 0)
                continue;  // filtered out
            // The share of GIFSHOWVES's time spent in the host's reads.
            const double share = reads > 0 && ours > 0 ? ours / reads : 0.0;
            // The rest: decoding and the window, the host's reads taken out.
            const double rest = share > 0 && share < 1 ? 1.0 / (1.0 / ours - 1.0 / reads) : 0.0;
            // GIFVIEW's time for the picture against GIFSHOWVES's, and
            // GIFSHOWVES's time for one call.
            std::printf("%-26s %10.1f M %10.1f M %10.1f M %9.2fx %9.2fx %10.0f %% %14.2fx %8.1f M %13.2fx %9.2f us\n",
                        p.label.c_str(), ours / 1e6, giflib / 1e6, stb / 1e6, giflib > 0 ? ours / giflib : 0.0,
                        stb > 0 ? ours / stb : 0.0, 100 * share, giflib > 0 ? rest / giflib : 0.0, view / 1e6,
                        view > 0 ? ours / view : 0.0, ours > 0 ? 1e6 * static_cast<double>(p.pixels) / ours : 0.0);
        }
    }
};

}  // namespace

int main(int argc, char** argv)
{
    static const std::vector<Picture> list = pictures();
    for (const auto& p : list) {
        benchmark::RegisterBenchmark(("GIFSHOWVES/" + p.label).c_str(), bm_gifshowves, &p)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("GIFVIEW/" + p.label).c_str(), bm_gifview, &p)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("host_reads_only/" + p.label).c_str(), bm_host_reads, &p)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("giflib_DGifSlurp/" + p.label).c_str(), bm_giflib, &p)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("stb_image/" + p.label).c_str(), bm_stb, &p)->Unit(benchmark::kMillisecond);
    }
    // Interleaved repetitions unless the command line says otherwise.
    std::vector<char*> args(argv, argv + argc);
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    static char repetitions[] = "--benchmark_repetitions=9";
    static char aggregates[] = "--benchmark_report_aggregates_only=true";
    static char min_time[] = "--benchmark_min_time=0.05";
    args.insert(args.begin() + 1, {interleave, repetitions, aggregates, min_time});
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.print_ratios(list);
    benchmark::Shutdown();
    std::error_code ignored;
    fs::remove_all(scratch(), ignored);
    return 0;
}
