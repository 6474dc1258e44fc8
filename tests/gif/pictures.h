// Pictures for the fixtures: photographic (smooth shapes with grain, so the
// LZW strings are short and the table fills and clears as with a photo), flat
// (long strings, many KwKwK codes) and noise (the table fills fastest).
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

namespace giftest {

// A small deterministic generator (xorshift), so fixtures are the same on
// every run.
class Random {
public:
    explicit Random(uint32_t seed) : state_(seed * 2654435761u + 1) {}
    uint32_t next()
    {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }

private:
    uint32_t state_;
};

// Pixel values below 2^bits.
inline std::vector<uint8_t> photo(int width, int height, uint32_t seed = 1, int bits = 8)
{
    std::vector<uint8_t> p(static_cast<size_t>(width) * static_cast<size_t>(height));
    Random rnd(seed);
    const double levels = (1 << bits) - 1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const double u = x / 61.0, v = y / 47.0;
            double f = 0.5 + 0.22 * std::sin(u + 0.7 * v) + 0.18 * std::cos(1.3 * v - 0.4 * u + seed) +
                       0.08 * std::sin(3.1 * u * v / (1 + u));
            f += (static_cast<int>(rnd.next() % 9) - 4) / 160.0;  // grain
            f = std::fmin(1.0, std::fmax(0.0, f));
            p[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] =
                static_cast<uint8_t>(std::lround(f * levels));
        }
    return p;
}

inline std::vector<uint8_t> noise(int width, int height, uint32_t seed = 7, int bits = 8)
{
    std::vector<uint8_t> p(static_cast<size_t>(width) * static_cast<size_t>(height));
    Random rnd(seed);
    for (auto& b : p)
        b = static_cast<uint8_t>(rnd.next() & ((1u << bits) - 1));
    return p;
}

// Bands of one colour each, `band` pixels long.
inline std::vector<uint8_t> flat(int width, int height, int band, int bits = 8)
{
    std::vector<uint8_t> p(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (size_t i = 0; i < p.size(); ++i)
        p[i] = static_cast<uint8_t>((i / static_cast<size_t>(band) * 29 + 3) & ((1u << bits) - 1));
    return p;
}

}  // namespace giftest
