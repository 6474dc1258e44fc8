// libFuzzer target: the FLC word delta decoder on arbitrary chunks, widths,
// pitches and frame sizes, against a byte-at-a-time model of its rules.
#include "chunk_input.h"
#include "graphics/flc_chunks.h"

namespace {

// Truncated data ends the walk but keeps the bytes already written, so the decoder must leave the
// same partial frame. p never passes size, which keeps size - p from wrapping.
void model(const uint8_t* chunk, uint32_t size, flifuzz::ModelFrame& frame, uint32_t width, uint32_t pitch)
{
    if (size < 2)
        return;
    uint32_t lines = chunk[0] | chunk[1] << 8;
    uint32_t p = 2;
    uint64_t row = 0;
    // Only a word holding a packet count uses up a line; the other kinds loop again without
    // touching the count.
    while (lines > 0) {
        if (row >= frame.bytes.size() || size - p < 2)
            return;
        const uint32_t word = chunk[p] | chunk[p + 1] << 8;
        p += 2;
        if ((word & 0xC000) == 0xC000) {
            // The word is a negative row count: 0xFFFE gives 0x10000 - 0xFFFE = 2, so at pitch 320
            // the row moves on 640 bytes.
            row += static_cast<uint64_t>(0x10000 - word) * pitch;
            continue;
        }
        // The low byte goes to the row's last pixel, and row stays put because this row's packet
        // count may still follow.
        if ((word & 0xC000) == 0x8000) {
            if (width > 0)
                frame.put(row + width - 1, static_cast<uint8_t>(word));
            continue;
        }
        if ((word & 0xC000) != 0)
            return;
        uint64_t at = row;
        for (uint32_t k = 0; k < word; ++k) {
            if (size - p < 2)
                return;
            at += chunk[p];
            const auto s = static_cast<int8_t>(chunk[p + 1]);
            p += 2;
            // Counts are in words: s = 3 copies 6 bytes, s = -2 with AA BB writes AA BB AA BB, and
            // zero only moves the column.
            if (s > 0) {
                if (size - p < 2u * static_cast<uint32_t>(s))
                    return;
                for (int i = 0; i < 2 * s; ++i)
                    frame.put(at++, chunk[p++]);
            } else if (s < 0) {
                if (size - p < 2)
                    return;
                for (int i = 0; i < -s; ++i) {
                    frame.put(at++, chunk[p]);
                    frame.put(at++, chunk[p + 1]);
                }
                p += 2;
            }
        }
        row += pitch;
        --lines;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    flifuzz::ChunkInput in;
    if (!flifuzz::ChunkInput::read(data, size, &in))
        return 0;
    const uint32_t width = in.lines % 2048;  // the first word is the width here
    auto frame = flifuzz::patterned_frame(in.frame_size);
    flifuzz::ModelFrame expected{std::vector<uint8_t>(frame.get(), frame.get() + in.frame_size)};
    dosgfx::flc_decode_word_delta(in.chunk.get(), in.chunk_size, frame.get(), in.frame_size, width, in.pitch);
    model(in.chunk.get(), in.chunk_size, expected, width, in.pitch);
    if (in.frame_size > 0 && std::memcmp(frame.get(), expected.bytes.data(), in.frame_size) != 0)
        flifuzz::finding("fuzz_flc_word_delta", "the frame differs from the model");
    return 0;
}
