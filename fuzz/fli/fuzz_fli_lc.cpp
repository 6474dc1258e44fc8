// libFuzzer target: fli_decode_lc on arbitrary chunks, pitches and frame
// sizes, against a byte-at-a-time model of the line-compressed rules.
#include "chunk_input.h"
#include "graphics/fli.h"

namespace {

void model(const uint8_t* chunk, uint32_t size, flifuzz::ModelFrame& frame, uint32_t pitch)
{
    if (size < 4)
        return;
    // The chunk names its own range of lines: 02 00 01 00 changes one line, the third, which at
    // pitch 320 starts at byte 640. Rows before it keep the pattern.
    const uint32_t first = chunk[0] | chunk[1] << 8;
    const uint32_t lines = chunk[2] | chunk[3] << 8;
    uint32_t p = 4;
    for (uint32_t line = 0; line < lines; ++line) {
        const uint64_t row = static_cast<uint64_t>(first + line) * pitch;
        if (row >= frame.bytes.size() || p >= size)
            return;
        uint32_t packets = chunk[p++];
        uint64_t at = row;
        while (packets-- > 0) {
            if (size - p < 2)
                return;
            // The skip counts from where the last packet ended, so at runs on across the line's
            // packets.
            at += chunk[p];
            const auto s = static_cast<int8_t>(chunk[p + 1]);
            p += 2;
            // The signs mean the reverse of the byte-run chunk: 3 copies three bytes, -3 repeats
            // one byte three times, and 0 only skips, taking no data.
            if (s > 0) {
                if (size - p < static_cast<uint32_t>(s))
                    return;
                for (int i = 0; i < s; ++i)
                    frame.put(at++, chunk[p++]);
            } else if (s < 0) {
                if (size - p < 1)
                    return;
                const uint8_t v = chunk[p++];
                for (int i = 0; i < -s; ++i)
                    frame.put(at++, v);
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
    flifuzz::ModelFrame expected{std::vector<uint8_t>(frame.get(), frame.get() + in.frame_size)};
    // The line range comes from the chunk itself, so of the input's parameters only the pitch and
    // frame size reach the decoder.
    dosgfx::fli_decode_lc(in.chunk.get(), in.chunk_size, frame.get(), in.frame_size, in.pitch);
    model(in.chunk.get(), in.chunk_size, expected, in.pitch);
    // An empty frame is left out of the comparison, as the model's empty vector may give a null
    // pointer.
    if (in.frame_size > 0 && std::memcmp(frame.get(), expected.bytes.data(), in.frame_size) != 0)
        flifuzz::finding("fuzz_fli_lc", "the frame differs from the model");
    return 0;
}
