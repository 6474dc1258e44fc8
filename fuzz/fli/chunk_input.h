// What the chunk decoders' fuzz targets share: the input read as the
// decoder's parameters and then the chunk, each in a heap buffer of exactly
// its size (so a read past the chunk or a write past the frame is a fault
// AddressSanitizer reports), and a stop on any difference from the plain
// byte-at-a-time model of the decoder.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace flifuzz {

[[noreturn]] inline void finding(const char* target, const char* what)
{
    std::fprintf(stderr, "%s: %s\n", target, what);
    std::abort();
}

// Input layout: word lines (or width), word pitch, word frame size, then the
// chunk's data.
struct ChunkInput {
    uint16_t lines = 0;
    uint32_t pitch = 0;
    uint32_t frame_size = 0;
    std::unique_ptr<uint8_t[]> chunk;
    uint32_t chunk_size = 0;

    static bool read(const uint8_t* data, size_t size, ChunkInput* in)
    {
        if (size < 6)
            return false;
        in->lines = static_cast<uint16_t>(data[0] | data[1] << 8);
        in->pitch = static_cast<uint32_t>(data[2] | data[3] << 8) % 2048;
        in->frame_size = static_cast<uint32_t>(data[4] | data[5] << 8);
        in->chunk_size = static_cast<uint32_t>(size - 6);
        in->chunk.reset(new uint8_t[in->chunk_size ? in->chunk_size : 1]);
        std::memcpy(in->chunk.get(), data + 6, in->chunk_size);
        return true;
    }
};

// A frame of the given size holding a pattern, in a buffer of its own.
inline std::unique_ptr<uint8_t[]> patterned_frame(uint32_t size)
{
    std::unique_ptr<uint8_t[]> frame(new uint8_t[size ? size : 1]);
    for (uint32_t i = 0; i < size; ++i)
        frame[i] = static_cast<uint8_t>(i * 7 + 3);
    return frame;
}

// The model's frame: every write one byte, checked against the end.
struct ModelFrame {
    std::vector<uint8_t> bytes;
    void put(uint64_t at, uint8_t value)
    {
        if (at < bytes.size())
            bytes[at] = value;
    }
};

}  // namespace flifuzz
