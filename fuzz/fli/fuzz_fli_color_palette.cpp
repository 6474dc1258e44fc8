// libFuzzer target: fli_color_to_palette and the FLC 256-level colour chunk
// on arbitrary chunks (the input after its first 6 bytes, as for the other
// chunk targets), against a model: entries past 255 dropped, the rest
// stored as they are (or divided by 4).
#include "chunk_input.h"
#include "graphics/flc_chunks.h"
#include "graphics/fli.h"

namespace {

void model(const uint8_t* chunk, uint32_t size, uint8_t* palette, int shift)
{
    if (size < 2)
        return;
    uint32_t packets = chunk[0] | chunk[1] << 8;
    uint32_t p = 2;
    uint32_t index = 0;
    while (packets-- > 0) {
        if (size - p < 2)
            return;
        index += chunk[p];
        const uint32_t count = chunk[p + 1] == 0 ? 256 : chunk[p + 1];
        p += 2;
        if (size - p < 3 * count)
            return;
        for (uint32_t i = 0; i < count; ++i, ++index, p += 3)
            if (index < 256)
                for (int c = 0; c < 3; ++c)
                    palette[3 * index + c] = static_cast<uint8_t>(chunk[p + c] >> shift);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    flifuzz::ChunkInput in;
    if (!flifuzz::ChunkInput::read(data, size, &in))
        return 0;
    for (int shift : {0, 2}) {
        std::unique_ptr<uint8_t[]> palette(new uint8_t[768]);
        uint8_t expected[768];
        for (int i = 0; i < 768; ++i)
            palette[i] = expected[i] = static_cast<uint8_t>(i * 5);
        if (shift == 0)
            dosgfx::fli_color_to_palette(in.chunk.get(), in.chunk_size, palette.get());
        else
            dosgfx::flc_color256_to_palette(in.chunk.get(), in.chunk_size, palette.get());
        model(in.chunk.get(), in.chunk_size, expected, shift);
        if (std::memcmp(palette.get(), expected, 768) != 0)
            flifuzz::finding("fuzz_fli_color_palette", "the palette differs from the model");
    }
    return 0;
}
