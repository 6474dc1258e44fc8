// libFuzzer target: fli_decode_brun on arbitrary chunks, lines, pitches and
// frame sizes, against a byte-at-a-time model of the byte-run rules.
#include "chunk_input.h"
#include "graphics/fli.h"

namespace {

void model(const uint8_t* chunk, uint32_t size, flifuzz::ModelFrame& frame, uint16_t lines, uint32_t pitch)
{
    uint32_t p = 0;
    for (uint32_t line = 0; line < lines; ++line) {
        // Each row starts from its line number, not from where the last one ended, so a line that
        // runs long spills into the next row and may be overwritten there.
        const uint64_t row = static_cast<uint64_t>(line) * pitch;
        if (row >= frame.bytes.size() || p >= size)
            return;
        uint32_t packets = chunk[p++];
        uint64_t at = row;
        while (packets-- > 0) {
            // Two bytes are the least a packet can take, the count and one data byte; even a count
            // of 0 uses up its data byte while writing nothing.
            if (size - p < 2)
                return;
            const auto s = static_cast<int8_t>(chunk[p++]);
            // The sign picks the form: 3 repeats the next byte three times, 0xFD is -3 and copies
            // three bytes as they stand.
            if (s >= 0) {
                const uint8_t v = chunk[p++];
                for (int i = 0; i < s; ++i)
                    frame.put(at++, v);
            } else {
                if (size - p < static_cast<uint32_t>(-s))
                    return;
                for (int i = 0; i < -s; ++i)
                    frame.put(at++, chunk[p++]);
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    flifuzz::ChunkInput in;
    if (!flifuzz::ChunkInput::read(data, size, &in))
        return 0;
    auto frame = flifuzz::patterned_frame(in.frame_size);
    // Taken before the decoder runs, so both frames start from the same pattern and a stray write
    // shows up as a difference.
    flifuzz::ModelFrame expected{std::vector<uint8_t>(frame.get(), frame.get() + in.frame_size)};
    dosgfx::fli_decode_brun(in.chunk.get(), in.chunk_size, frame.get(), in.frame_size, in.lines, in.pitch);
    model(in.chunk.get(), in.chunk_size, expected, in.lines, in.pitch);
    if (in.frame_size > 0 && std::memcmp(frame.get(), expected.bytes.data(), in.frame_size) != 0)
        flifuzz::finding("fuzz_fli_brun", "the frame differs from the model");
    return 0;
}
