// What the FLI tests share: hand-made animation files (header, frame records,
// chunks), and a play of FLIPLAY on the GIF tests' machine (a PC with host and
// library, drive C: a temporary folder) that records every frame shown: the
// pixels of the frame's rectangle at the top left of the screen, the DAC and
// the virtual time.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "gif/gif_fixture.h"
#include "graphics/fli.h"
#include "pc/vga/vga_memory.h"
#include "sha256.h"

namespace flitest {

using Bytes = std::vector<uint8_t>;

inline void put16(Bytes& b, uint32_t v)
{
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
inline void put32(Bytes& b, uint32_t v)
{
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

// A chunk: dword size (its 6-byte header included), word type, the data.
inline Bytes chunk(uint16_t type, const Bytes& data)
{
    Bytes b;
    put32(b, static_cast<uint32_t>(data.size() + 6));
    put16(b, type);
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

// A frame record of the given chunks (each made by chunk()).
inline Bytes frame(const std::vector<Bytes>& chunks, uint16_t type = 0xF1FA)
{
    Bytes body;
    for (const auto& c : chunks)
        body.insert(body.end(), c.begin(), c.end());
    Bytes b;
    put32(b, static_cast<uint32_t>(body.size() + 16));
    put16(b, type);
    put16(b, static_cast<uint32_t>(chunks.size()));
    b.resize(16, 0);
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

struct Header {
    uint16_t magic = 0xAF11;
    uint16_t frames = 1;
    uint16_t width = 320;
    uint16_t height = 200;
    uint16_t depth = 8;
    uint32_t speed = 5;  // FLI: 1/70 s; FLC: ms
};

// A file: the 128-byte header, then the records as given (frames and
// the ring frame, or anything else).
inline Bytes animation(const Header& h, const std::vector<Bytes>& records)
{
    Bytes b;
    put32(b, 0);
    put16(b, h.magic);
    put16(b, h.frames);
    put16(b, h.width);
    put16(b, h.height);
    put16(b, h.depth);
    put16(b, 3);
    if (h.magic == 0xAF11) {
        put16(b, h.speed);
        put16(b, 0);
    } else {
        put32(b, h.speed);
    }
    b.resize(128, 0);
    for (const auto& r : records)
        b.insert(b.end(), r.begin(), r.end());
    const auto size = static_cast<uint32_t>(b.size());
    for (int i = 0; i < 4; ++i)
        b[i] = static_cast<uint8_t>(size >> (8 * i));
    return b;
}

// A byte-run chunk's data for a w x h frame of one colour: per row one
// packet count and runs of at most 127.
inline Bytes brun_fill(uint32_t width, uint32_t height, uint8_t colour)
{
    Bytes d;
    for (uint32_t y = 0; y < height; ++y) {
        const uint32_t packets = (width + 126) / 127;
        d.push_back(static_cast<uint8_t>(packets));
        for (uint32_t left = width; left > 0;) {
            const uint32_t n = std::min<uint32_t>(left, 127);
            d.push_back(static_cast<uint8_t>(n));
            d.push_back(colour);
            left -= n;
        }
    }
    return d;
}

// A colour chunk's data setting entry `index` to (r, g, b).
inline Bytes one_colour(uint8_t index, uint8_t r, uint8_t g, uint8_t b)
{
    return {1, 0, index, 1, r, g, b};
}

struct Shown {
    std::string pixels;   // sha256 of the frame's rectangle, rows one after the other
    std::string palette;  // sha256 of the DAC, 768 6-bit values
    uint64_t time = 0;    // virtual time, PIT cycles
};

// FLIPLAY on a GifMachine, each frame shown recorded.
class FliPlay {
public:
    explicit FliPlay(giftest::GifMachine& m) : m_(m) {}

    // Plays `name` in the selected screen (pitch: bytes a row of it), the
    // frame width x height; stops after `stop_after` frames when not 0.
    dosgfx::Value play(const std::string& name, uint32_t width, uint32_t height, uint32_t pitch,
                       std::vector<dosgfx::Value> extra = {}, uint32_t stop_after = 0)
    {
        width_ = width;
        height_ = height;
        pitch_ = pitch;
        stop_after_ = stop_after;
        shown_.clear();
        dosgfx::set_fli_frame_listener(&FliPlay::on_frame, this);
        std::vector<dosgfx::Value> args{dosgfx::Value::string(name)};
        args.insert(args.end(), extra.begin(), extra.end());
        dosgfx::Value result;
        try {
            result = m_.call("FLIPLAY", args);
        } catch (...) {
            dosgfx::set_fli_frame_listener(nullptr, nullptr);
            throw;
        }
        dosgfx::set_fli_frame_listener(nullptr, nullptr);
        return result;
    }

    const std::vector<Shown>& shown() const { return shown_; }

    // The frame's rectangle as it is on the screen now.
    Bytes rectangle() const
    {
        const auto& vram = m_.machine().vga().vram();
        Bytes b;
        b.reserve(static_cast<size_t>(width_) * height_);
        for (uint32_t y = 0; y < height_; ++y)
            b.insert(b.end(), vram.data() + y * pitch_, vram.data() + y * pitch_ + width_);
        return b;
    }

private:
    static bool on_frame(void* context, uint32_t frame)
    {
        auto* self = static_cast<FliPlay*>(context);
        EXPECT_EQ(frame, self->shown_.size());
        const Bytes dac = self->m_.dac();
        self->shown_.push_back({sha256_hex(self->rectangle()), sha256_hex(dac), self->m_.machine().clock().now()});
        return self->stop_after_ == 0 || self->shown_.size() < self->stop_after_;
    }

    giftest::GifMachine& m_;
    uint32_t width_ = 0, height_ = 0, pitch_ = 0, stop_after_ = 0;
    std::vector<Shown> shown_;
};

}  // namespace flitest
