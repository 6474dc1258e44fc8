// Frames per second of the FLI chunk decoders against ffmpeg's flic decoder
// (libavcodec), both from the same bytes in the same run:
//   - brun: the full byte-run frames (chunk 15) of the shared corpus's FLI
//     and FLC files, each decoded whole;
//   - lc: the line-compressed delta frames (chunk 12) of a.fli, decoded in
//     file order, one after the other onto the same frame.
// Each frame is given to both as a frame record holding just that chunk:
// ours decodes the chunk's data into a frame buffer with fli_decode_brun or
// fli_decode_lc; libavcodec gets the record as a packet (with the file's
// 128-byte header as extradata) and hands back a frame. The benchmarks run
// interleaved with repetitions; the ratios printed at the end are those of
// the medians. Without the corpus there is nothing to time, and it says so.
#include <benchmark/benchmark.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/mem.h>
}

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/support/median_rates.h"
#include "graphics/fli.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

uint32_t load32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0] | (p[1] << 8) | (p[2] << 16)) | (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t load16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

// One chunk as a frame record of its own: the 16-byte frame header, the chunk.
struct Frame {
    Bytes record;
    const uint8_t* data() const { return record.data() + 22; }
    uint32_t data_size() const { return static_cast<uint32_t>(record.size() - 22); }
};

// The frames of one kind from one file, with the file's header.
struct Set {
    std::string label;
    Bytes header;  // 128 bytes
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<Frame> frames;
};

Frame record_of(const uint8_t* chunk, uint32_t size)
{
    Frame f;
    f.record.resize(16, 0);
    const uint32_t total = size + 16;
    for (int i = 0; i < 4; ++i)
        f.record[i] = static_cast<uint8_t>(total >> (8 * i));
    f.record[4] = 0xFA;
    f.record[5] = 0xF1;
    f.record[6] = 1;
    f.record.insert(f.record.end(), chunk, chunk + size);
    // The size field of the chunk is its own; the record is exactly the chunk.
    return f;
}

// Chunks of `type` in the file's frames, each as a record of its own.
Set collect(const fs::path& path, uint16_t type, const std::string& label)
{
    std::ifstream in(path, std::ios::binary);
    const Bytes file(std::istreambuf_iterator<char>(in), {});
    Set set;
    set.label = label;
    if (file.size() < 128)
        return set;
    set.header.assign(file.begin(), file.begin() + 128);
    set.width = load16(&file[8]);
    set.height = load16(&file[10]);
    size_t at = 128;
    while (at + 16 <= file.size()) {
        const uint32_t size = load32(&file[at]);
        const uint16_t kind = load16(&file[at + 4]);
        if (size < 16 || size > file.size() - at)
            break;
        if (kind == 0xF1FA) {
            const uint32_t chunks = load16(&file[at + 6]);
            size_t c = at + 16;
            for (uint32_t i = 0; i < chunks && c + 6 <= at + size; ++i) {
                const uint32_t chunk_size = load32(&file[c]);
                if (chunk_size < 6 || chunk_size > at + size - c)
                    break;
                if (load16(&file[c + 4]) == type)
                    set.frames.push_back(record_of(&file[c], chunk_size));
                c += chunk_size;
            }
        }
        at += size;
    }
    return set;
}

std::vector<Set>& brun_sets()
{
    static std::vector<Set> sets;
    return sets;
}
std::vector<Set>& lc_sets()
{
    static std::vector<Set> sets;
    return sets;
}

void bm_ours_brun(benchmark::State& state, const Set* set)
{
    Bytes frame(static_cast<size_t>(set->width) * set->height);
    for (auto _ : state) {
        for (const Frame& f : set->frames)
            dosgfx::fli_decode_brun(f.data(), f.data_size(), frame.data(), static_cast<uint32_t>(frame.size()),
                                    static_cast<uint16_t>(set->height), set->width);
        benchmark::DoNotOptimize(frame.data());
        benchmark::ClobberMemory();
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(set->frames.size()), benchmark::Counter::kIsIterationInvariantRate);
}

void bm_ours_lc(benchmark::State& state, const Set* set)
{
    Bytes frame(static_cast<size_t>(set->width) * set->height);
    for (auto _ : state) {
        for (const Frame& f : set->frames)
            dosgfx::fli_decode_lc(f.data(), f.data_size(), frame.data(), static_cast<uint32_t>(frame.size()),
                                  set->width);
        benchmark::DoNotOptimize(frame.data());
        benchmark::ClobberMemory();
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(set->frames.size()), benchmark::Counter::kIsIterationInvariantRate);
}

// libavcodec's flic decoder, opened on the file's header.
class FlicDecoder {
public:
    explicit FlicDecoder(const Set& set)
    {
        const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_FLIC);
        context_ = codec ? avcodec_alloc_context3(codec) : nullptr;
        if (!context_)
            return;
        context_->width = static_cast<int>(set.width);
        context_->height = static_cast<int>(set.height);
        context_->extradata = static_cast<uint8_t*>(av_mallocz(set.header.size() + AV_INPUT_BUFFER_PADDING_SIZE));
        std::memcpy(context_->extradata, set.header.data(), set.header.size());
        context_->extradata_size = static_cast<int>(set.header.size());
        if (avcodec_open2(context_, codec, nullptr) < 0) {
            avcodec_free_context(&context_);
            return;
        }
        packet_ = av_packet_alloc();
        frame_ = av_frame_alloc();
        // Packets padded as libavcodec wants them, made once.
        for (const Frame& f : set.frames) {
            Bytes padded(f.record);
            padded.resize(f.record.size() + AV_INPUT_BUFFER_PADDING_SIZE, 0);
            packets_.push_back(std::move(padded));
        }
    }
    ~FlicDecoder()
    {
        av_frame_free(&frame_);
        av_packet_free(&packet_);
        avcodec_free_context(&context_);
    }
    FlicDecoder(const FlicDecoder&) = delete;
    FlicDecoder& operator=(const FlicDecoder&) = delete;

    bool ok() const { return context_ != nullptr; }

    // Decodes every frame once; false when libavcodec refuses one.
    bool decode_all()
    {
        for (Bytes& p : packets_) {
            packet_->data = p.data();
            packet_->size = static_cast<int>(p.size() - AV_INPUT_BUFFER_PADDING_SIZE);
            if (avcodec_send_packet(context_, packet_) < 0 || avcodec_receive_frame(context_, frame_) < 0)
                return false;
            av_frame_unref(frame_);
        }
        return true;
    }

private:
    AVCodecContext* context_ = nullptr;
    AVPacket* packet_ = nullptr;
    AVFrame* frame_ = nullptr;
    std::vector<Bytes> packets_;
};

void bm_libavcodec(benchmark::State& state, const Set* set)
{
    FlicDecoder decoder(*set);
    if (!decoder.ok()) {
        state.SkipWithError("libavcodec has no flic decoder");
        return;
    }
    for (auto _ : state) {
        if (!decoder.decode_all()) {
            state.SkipWithError("libavcodec refused a frame");
            return;
        }
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(set->frames.size()), benchmark::Counter::kIsIterationInvariantRate);
}

// The console report, then each set's ratio of medians.
class RatioReporter : public bench_support::MedianRateReporter {
public:
    RatioReporter() : MedianRateReporter("fps") {}

    void print_ratios() const
    {
        std::printf("\nframes per second (medians), ours against libavcodec's flic decoder:\n");
        for (const char* kind : {"brun", "lc"}) {
            for (const Set& set : std::string(kind) == "brun" ? brun_sets() : lc_sets()) {
                const std::string name = std::string(kind) + "/" + set.label;
                const double ours = rate("ours_" + name);
                const double peer = rate("libavcodec_" + name);
                if (ours == 0 || peer == 0)
                    continue;
                std::printf("  %-28s ours %10.0f  libavcodec %10.0f  %.2fx\n", name.c_str(), ours, peer, ours / peer);
            }
        }
    }
};

}  // namespace

int main(int argc, char** argv)
{
    const fs::path corpus = fs::path(DOSGFX_CORPUS_DIR) / "fli";
    struct Source {
        const char* file;
        const char* label;
    };
    for (const Source& s : {Source{"a.fli", "a.fli"}, Source{"2422.flc", "2422.flc"},
                            Source{"brickblaster-TEST.FLC", "brickblaster.flc"}, Source{"hopper.fli", "hopper.fli"}}) {
        if (!fs::exists(corpus / s.file))
            continue;
        Set brun = collect(corpus / s.file, 15, s.label);
        if (!brun.frames.empty())
            brun_sets().push_back(std::move(brun));
        Set lc = collect(corpus / s.file, 12, s.label);
        if (!lc.frames.empty())
            lc_sets().push_back(std::move(lc));
    }
    if (brun_sets().empty() && lc_sets().empty()) {
        std::printf("bench_fli: no FLI corpus at %s, nothing to time\n", corpus.string().c_str());
        return 0;
    }
    for (const Set& set : brun_sets()) {
        benchmark::RegisterBenchmark(("ours_brun/" + set.label).c_str(), bm_ours_brun, &set);
        benchmark::RegisterBenchmark(("libavcodec_brun/" + set.label).c_str(), bm_libavcodec, &set);
    }
    for (const Set& set : lc_sets()) {
        benchmark::RegisterBenchmark(("ours_lc/" + set.label).c_str(), bm_ours_lc, &set);
        benchmark::RegisterBenchmark(("libavcodec_lc/" + set.label).c_str(), bm_libavcodec, &set);
    }
    // Interleaved repetitions unless the command line says otherwise.
    std::vector<char*> args(argv, argv + argc);
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    static char repetitions[] = "--benchmark_repetitions=5";
    static char aggregates[] = "--benchmark_report_aggregates_only=true";
    args.insert(args.begin() + 1, {interleave, repetitions, aggregates});
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.print_ratios();
    benchmark::Shutdown();
    return 0;
}
