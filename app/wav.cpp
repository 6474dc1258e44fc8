/*
 * Tones become samples in memory first, since the header needs the data size before the samples
 * follow. Clock cycles are turned into sample positions, each tone fills its own stretch of a
 * zeroed buffer, and the header and samples then go out through the little-endian writers.
 */
#include "app/wav.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>

#include "pc/clock.h"

namespace dosgfx {

namespace {

// Longer recordings than this are cut: a program that beeps after an hour
// of waiting does not make a 300 MB file.
constexpr uint64_t max_seconds = 600;
constexpr int16_t amplitude = 8000;

void put16(std::ofstream& out, uint16_t v)
{
    // Low byte first, as WAV requires, whatever the host's byte order.
    const char bytes[2] = {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
    out.write(bytes, 2);
}

void put32(std::ofstream& out, uint32_t v)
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

bool write_tones_wav(const std::vector<pc::ToneEvent>& tones, uint64_t now_cycles, const std::filesystem::path& path)
{
    // With no tones this stays 0 and the file is a header with no samples.
    uint64_t end = 0;
    for (const auto& tone : tones)
        end = std::max(end, tone.end_cycles == pc::tone_still_sounding ? now_cycles : tone.end_cycles);
    const uint64_t count = std::min(sample_at(end), max_seconds * wav_sample_rate);
    std::vector<int16_t> samples(count, 0);
    for (const auto& tone : tones) {
        uint64_t stop = tone.end_cycles == pc::tone_still_sounding ? now_cycles : tone.end_cycles;
        uint64_t first = sample_at(tone.start_cycles);
        // The clamp keeps writes inside the buffer; a tone starting past the cut gets an empty
        // loop.
        uint64_t last = std::min(sample_at(stop), count);
        if (tone.frequency_hz <= 0)
            continue;
        double half_period = wav_sample_rate / tone.frequency_hz / 2;
        for (uint64_t i = first; i < last; ++i) {
            // Counting from the tone's own start makes each tone begin high: at 441 Hz the half
            // period is 50 samples, so 0-49 are high and 50-99 low.
            auto phase = static_cast<uint64_t>(static_cast<double>(i - first) / half_period);
            samples[i] = (phase % 2 == 0) ? amplitude : static_cast<int16_t>(-amplitude);
        }
    }

    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        return false;
    const auto data_bytes = static_cast<uint32_t>(samples.size() * 2);
    out.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 44 of header less 8 is 36.
    put32(out, 36 + data_bytes);
    out.write("WAVEfmt ", 8);
    put32(out, 16);                 // format chunk size
    put16(out, 1);                  // PCM
    put16(out, 1);                  // mono
    put32(out, wav_sample_rate);
    put32(out, wav_sample_rate * 2);  // bytes a second
    put16(out, 2);                  // bytes a frame
    put16(out, 16);                 // bits a sample
    out.write("data", 4);
    put32(out, data_bytes);
    for (int16_t s : samples)
        put16(out, static_cast<uint16_t>(s));
    return static_cast<bool>(out);
}

}  // namespace dosgfx
