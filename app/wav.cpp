#include "app/wav.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "pc/clock.h"
#include "pc/replace_file.h"

namespace dosgfx {

namespace {

// Longer recordings than this are cut: a program that beeps after an hour
// of waiting does not make a 300 MB file.
constexpr uint64_t max_seconds = 600;
constexpr int16_t amplitude = 8000;

void put16(std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back(static_cast<uint8_t>(v & 0xFF));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void put(std::vector<uint8_t>& out, const char* text)
{
    for (const char* c = text; *c != '\0'; ++c)
        out.push_back(static_cast<uint8_t>(*c));
}

void put32(std::vector<uint8_t>& out, uint32_t v)
{
    put16(out, static_cast<uint16_t>(v & 0xFFFF));
    put16(out, static_cast<uint16_t>(v >> 16));
}

uint64_t sample_at(uint64_t cycles)
{
    // Multiplying before dividing keeps the precision; the result rounds down to a whole sample.
    return cycles * wav_sample_rate / pc::pit_input_hz;
}

}  // namespace

bool write_tones_wav(const std::vector<pc::ToneEvent>& tones, uint64_t now_cycles, const std::filesystem::path& path,
                     std::string* error)
{
    uint64_t end = 0;
    for (const auto& tone : tones)
        end = std::max(end, tone.end_cycles == pc::tone_still_sounding ? now_cycles : tone.end_cycles);
    const uint64_t count = std::min(sample_at(end), max_seconds * wav_sample_rate);
    std::vector<int16_t> samples(count, 0);
    for (const auto& tone : tones) {
        uint64_t stop = tone.end_cycles == pc::tone_still_sounding ? now_cycles : tone.end_cycles;
        uint64_t first = sample_at(tone.start_cycles);
        uint64_t last = std::min(sample_at(stop), count);
        if (tone.frequency_hz <= 0)
            continue;
        double half_period = wav_sample_rate / tone.frequency_hz / 2;
        for (uint64_t i = first; i < last; ++i) {
            auto phase = static_cast<uint64_t>(static_cast<double>(i - first) / half_period);
            samples[i] = (phase % 2 == 0) ? amplitude : static_cast<int16_t>(-amplitude);
        }
    }

    std::vector<uint8_t> out;
    const auto data_bytes = static_cast<uint32_t>(samples.size() * 2);
    out.reserve(44 + data_bytes);
    put(out, "RIFF");
    put32(out, 36 + data_bytes);
    put(out, "WAVEfmt ");
    put32(out, 16);                 // format chunk size
    put16(out, 1);                  // PCM
    put16(out, 1);                  // mono
    put32(out, wav_sample_rate);
    put32(out, wav_sample_rate * 2);  // bytes a second
    put16(out, 2);                  // bytes a frame
    put16(out, 16);                 // bits a sample
    put(out, "data");
    put32(out, data_bytes);
    for (int16_t s : samples)
        put16(out, static_cast<uint16_t>(s));
    return pc::replace_file(path.string(), out, error);
}

namespace {

struct KeptTones {
    bool kept = false;
    std::vector<pc::ToneEvent> tones;
    uint64_t now_cycles = 0;
};

KeptTones& kept()
{
    static KeptTones k;
    return k;
}

}  // namespace

void keep_session_tones(std::vector<pc::ToneEvent> tones, uint64_t now_cycles)
{
    kept() = KeptTones{true, std::move(tones), now_cycles};
}

int write_kept_tones(const std::string& command, const std::filesystem::path& path, int status)
{
    KeptTones& k = kept();
    if (!k.kept)
        return status;
    std::string error;
    if (write_tones_wav(k.tones, k.now_cycles, path, &error)) {
        std::printf("dosgfx %s: the speaker's tones written to %s\n", command.c_str(), path.string().c_str());
        std::fflush(stdout);
        return status;
    }
    std::fflush(stdout);
    std::fprintf(stderr, "dosgfx %s: cannot write %s: %s\n", command.c_str(), path.string().c_str(), error.c_str());
    return 1;
}

}  // namespace dosgfx
