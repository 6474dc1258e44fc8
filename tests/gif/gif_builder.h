// Makes GIF files for the tests: an LZW encoder with the choices encoders
// differ in (leading clear, clear or carry on at a full table, end code or
// none), a writer of hand-made code streams whose widths follow the decoder's
// table, sub-block packing and the blocks of the file.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace giftest {

using Bytes = std::vector<uint8_t>;

// Bits packed least significant first.
class BitWriter {
public:
    void put(uint32_t value, int width)
    {
        for (int i = 0; i < width; ++i) {
            if (bit_ == 0)
                bytes_.push_back(0);
            if ((value >> i) & 1)
                bytes_.back() = static_cast<uint8_t>(bytes_.back() | (1u << bit_));
            bit_ = (bit_ + 1) & 7;
        }
    }
    const Bytes& bytes() const { return bytes_; }

private:
    Bytes bytes_;
    int bit_ = 0;
};

// A code stream written with the width the decoder reads each code with: it
// follows the decoder's table (an entry added after every code but the first
// after a clear, the width growing when the next free code reaches 2^width, at
// most 12 bits, no entries past 4096).
class CodeStream {
public:
    explicit CodeStream(int min_code_size) : min_(min_code_size) { reset(); }

    int clear_code() const { return 1 << min_; }
    int end_code() const { return clear_code() + 1; }
    int next_free() const { return next_free_; }
    int width() const { return width_; }

    CodeStream& code(int c)
    {
        bits_.put(static_cast<uint32_t>(c), width_);
        if (c == clear_code()) {
            reset();
        } else if (c != end_code()) {
            if (old_ != -1 && next_free_ < 4096) {
                ++next_free_;
                if (next_free_ >= (1 << width_) && width_ < 12)
                    ++width_;
            }
            old_ = c;
        }
        return *this;
    }
    CodeStream& codes(std::initializer_list<int> list)
    {
        for (int c : list)
            code(c);
        return *this;
    }
    // Bits as given, leaving the table as it is.
    CodeStream& raw(uint32_t value, int width)
    {
        bits_.put(value, width);
        return *this;
    }
    const Bytes& bytes() const { return bits_.bytes(); }

private:
    void reset()
    {
        next_free_ = clear_code() + 2;
        width_ = min_ + 1;
        old_ = -1;
    }

    int min_;
    int next_free_ = 0;
    int width_ = 0;
    int old_ = -1;
    BitWriter bits_;
};

struct LzwOptions {
    int min_code_size = 8;
    bool leading_clear = true;
    bool end_code = true;
    // At a full table: false sends a clear code, true carries on with 12-bit
    // codes and no new entries (the deferred clear).
    bool defer_clear = false;
    // A clear code after every this many codes (0: never).
    int clear_every = 0;
};

inline Bytes lzw_encode(std::span<const uint8_t> pixels, const LzwOptions& options = {})
{
    CodeStream out(options.min_code_size);
    const int clear = out.clear_code();
    std::unordered_map<uint32_t, int> table;
    int next = clear + 2;
    int since_clear = 0;
    auto restart = [&] {
        table.clear();
        next = clear + 2;
        since_clear = 0;
    };
    if (options.leading_clear)
        out.code(clear);
    if (!pixels.empty()) {
        int w = pixels[0] & (clear - 1);
        for (size_t i = 1; i < pixels.size(); ++i) {
            const int c = pixels[i] & (clear - 1);
            const uint32_t key = (static_cast<uint32_t>(w) << 8) | static_cast<uint32_t>(c);
            if (auto it = table.find(key); it != table.end()) {
                w = it->second;
                continue;
            }
            out.code(w);
            ++since_clear;
            if (next < 4096)
                table[key] = next++;
            w = c;
            if ((next == 4096 && !options.defer_clear) ||
                (options.clear_every > 0 && since_clear >= options.clear_every)) {
                out.code(clear);
                restart();
            }
        }
        out.code(w);
    }
    if (options.end_code)
        out.code(out.end_code());
    return out.bytes();
}

// Data bytes as sub-blocks of `size` bytes (the last one shorter), with the
// terminator when asked.
inline Bytes sub_blocks(std::span<const uint8_t> data, size_t size = 255, bool terminator = true)
{
    Bytes out;
    for (size_t i = 0; i < data.size(); i += size) {
        const size_t n = std::min(size, data.size() - i);
        out.push_back(static_cast<uint8_t>(n));
        out.insert(out.end(), data.begin() + static_cast<long>(i), data.begin() + static_cast<long>(i + n));
    }
    if (terminator)
        out.push_back(0);
    return out;
}

// A colour table of 2^(bits) entries, 8-bit components, filled by `colour`.
template <typename Fn>
Bytes colour_table(int bits, Fn colour)
{
    Bytes out;
    for (int i = 0; i < (1 << bits); ++i) {
        const auto [r, g, b] = colour(i);
        out.push_back(static_cast<uint8_t>(r));
        out.push_back(static_cast<uint8_t>(g));
        out.push_back(static_cast<uint8_t>(b));
    }
    return out;
}

inline Bytes ramp_colours(int bits)
{
    return colour_table(bits, [](int i) {
        struct {
            int r, g, b;
        } c{(i * 37) & 255, (i * 101 + 17) & 255, 255 - (i & 255)};
        return c;
    });
}

struct ImageSpec {
    uint16_t left = 0, top = 0, width = 0, height = 0;
    bool interlaced = false;
    Bytes local_colours;  // empty: none; else 3 x 2^n bytes
    int min_code_size = 8;
    Bytes data;           // LZW bytes, packed into sub-blocks below
    size_t block_size = 255;
    bool terminator = true;
};

// The blocks of a GIF file, in the order they are added.
class GifBuilder {
public:
    // Header and logical screen descriptor; `global` (3 x 2^n bytes) follows
    // when not empty.
    GifBuilder& header(uint16_t width, uint16_t height, const Bytes& global = {}, const char* version = "89a",
                       uint8_t background = 0, uint8_t aspect = 0)
    {
        append("GIF");
        append(version);
        le16(width);
        le16(height);
        uint8_t flags = 0x70;  // colour resolution 8 bits
        if (!global.empty())
            flags = static_cast<uint8_t>(flags | 0x80 | table_size_bits(global.size()));
        bytes_.push_back(flags);
        bytes_.push_back(background);
        bytes_.push_back(aspect);
        bytes_.insert(bytes_.end(), global.begin(), global.end());
        return *this;
    }

    GifBuilder& image(const ImageSpec& desc)
    {
        bytes_.push_back(0x2C);
        le16(desc.left);
        le16(desc.top);
        le16(desc.width);
        le16(desc.height);
        uint8_t flags = desc.interlaced ? 0x40 : 0;
        if (!desc.local_colours.empty())
            flags = static_cast<uint8_t>(flags | 0x80 | table_size_bits(desc.local_colours.size()));
        bytes_.push_back(flags);
        bytes_.insert(bytes_.end(), desc.local_colours.begin(), desc.local_colours.end());
        bytes_.push_back(static_cast<uint8_t>(desc.min_code_size));
        const Bytes blocks = sub_blocks(desc.data, desc.block_size, desc.terminator);
        bytes_.insert(bytes_.end(), blocks.begin(), blocks.end());
        return *this;
    }

    // An image of `pixels` (width x height, row by row) encoded with `options`.
    GifBuilder& picture(uint16_t width, uint16_t height, std::span<const uint8_t> pixels, LzwOptions options = {},
                        size_t block_size = 255)
    {
        ImageSpec desc;
        desc.width = width;
        desc.height = height;
        desc.min_code_size = options.min_code_size;
        desc.data = lzw_encode(pixels, options);
        desc.block_size = block_size;
        return image(desc);
    }

    GifBuilder& extension(uint8_t label, const std::vector<Bytes>& blocks)
    {
        bytes_.push_back(0x21);
        bytes_.push_back(label);
        for (const Bytes& b : blocks) {
            bytes_.push_back(static_cast<uint8_t>(b.size()));
            bytes_.insert(bytes_.end(), b.begin(), b.end());
        }
        bytes_.push_back(0);
        return *this;
    }
    GifBuilder& graphic_control(uint16_t delay = 0, int transparent = -1)
    {
        Bytes b = {static_cast<uint8_t>(transparent >= 0 ? 1 : 0), static_cast<uint8_t>(delay),
                   static_cast<uint8_t>(delay >> 8), static_cast<uint8_t>(transparent >= 0 ? transparent : 0)};
        return extension(0xF9, {b});
    }
    GifBuilder& comment(const std::string& text)
    {
        std::vector<Bytes> blocks;
        for (size_t i = 0; i < text.size(); i += 255)
            blocks.emplace_back(text.begin() + static_cast<long>(i),
                                text.begin() + static_cast<long>(std::min(text.size(), i + 255)));
        return extension(0xFE, blocks);
    }
    GifBuilder& trailer()
    {
        bytes_.push_back(0x3B);
        return *this;
    }
    GifBuilder& raw(const Bytes& b)
    {
        bytes_.insert(bytes_.end(), b.begin(), b.end());
        return *this;
    }

    const Bytes& bytes() const { return bytes_; }
    size_t size() const { return bytes_.size(); }

private:
    static uint8_t table_size_bits(size_t bytes)
    {
        uint8_t n = 0;
        while ((3u << (n + 1)) < bytes)
            ++n;
        return n;
    }
    void append(const char* s)
    {
        for (; *s; ++s)
            bytes_.push_back(static_cast<uint8_t>(*s));
    }
    void le16(uint16_t v)
    {
        bytes_.push_back(static_cast<uint8_t>(v));
        bytes_.push_back(static_cast<uint8_t>(v >> 8));
    }

    Bytes bytes_;
};

}  // namespace giftest
