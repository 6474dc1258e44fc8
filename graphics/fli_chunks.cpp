// The chunk decoders of FLI and FLC frames. Positions in the frame are kept
// as 64-bit offsets that may lie past the frame's end: every write is cut at
// the end, so a packet there writes nothing, but the chunk is read on as its
// counts say.
#include <algorithm>
#include <cstring>

#include "graphics/flc_chunks.h"
#include "graphics/fli.h"
#include "graphics/palette.h"

namespace dosgfx {

namespace {

// Chunk triples and palette entries share this size, so an entry's byte offset is three times its
// index.
constexpr uint32_t colour_bytes = 3;

// Low byte first: bytes 34h 12h give 1234h. Reading bytewise works at odd addresses, and callers
// check that two bytes remain.
uint16_t load16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

// Short runs are the common case: moved with two overlapping stores of 8, 4,
// 2 or 1 bytes, all within the run, instead of a call.
template <typename Word>
void store_word(uint8_t* to, Word value)
{
    // Going through memcpy keeps the store valid at an unaligned address, which a cast pointer
    // would not.
    std::memcpy(to, &value, sizeof value);
}
template <typename Word>
Word load_word(const uint8_t* from)
{
    Word value;
    std::memcpy(&value, from, sizeof value);
    return value;
}

// The bytes must not overlap the target, since long runs go to memcpy. A count of 0 touches
// neither pointer.
inline void move_bytes(uint8_t* to, const uint8_t* from, size_t count)
{
    if (count > 16) {
        std::memcpy(to, from, count);
    } else if (count >= 8) {
        const auto head = load_word<uint64_t>(from);
        // The tail word ends exactly at the run's last byte. With count 11 the head covers bytes 0
        // to 7 and the tail 3 to 10, so together they cover the run without passing it.
        const auto tail = load_word<uint64_t>(from + count - 8);
        store_word(to, head);
        store_word(to + count - 8, tail);
    } else if (count >= 4) {
        const auto head = load_word<uint32_t>(from);
        const auto tail = load_word<uint32_t>(from + count - 4);
        store_word(to, head);
        store_word(to + count - 4, tail);
    } else if (count >= 2) {
        const auto head = load_word<uint16_t>(from);
        const auto tail = load_word<uint16_t>(from + count - 2);
        store_word(to, head);
        store_word(to + count - 2, tail);
    } else if (count == 1) {
        *to = *from;
    }
}

inline void fill_bytes(uint8_t* to, uint8_t value, size_t count)
{
    if (count > 16) {
        std::memset(to, value, count);
    } else if (count >= 8) {
        // Multiplying by a word of ones repeats the value in each byte: 2Ah becomes
        // 2A2A2A2A2A2A2A2Ah. Overlapping stores then agree wherever they meet.
        const uint64_t word = 0x0101010101010101ull * value;
        store_word(to, word);
        store_word(to + count - 8, word);
    } else if (count >= 4) {
        const uint32_t word = 0x01010101u * value;
        store_word(to, word);
        store_word(to + count - 4, word);
    } else if (count >= 2) {
        const auto word = static_cast<uint16_t>(0x0101u * value);
        store_word(to, word);
        store_word(to + count - 2, word);
    } else if (count == 1) {
        *to = value;
    }
}

// The frame and its end: fills and copies cut where the frame ends.
class FrameBytes {
public:
    FrameBytes(uint8_t* frame, uint32_t size) : frame_(frame), size_(size) {}

    bool past_end(uint64_t at) const { return at >= size_; }

    void fill(uint64_t at, uint8_t value, uint32_t count) const
    {
        if (at >= size_)
            return;
        // The early return keeps the subtraction from wrapping. In a frame of 64000 bytes, a fill
        // of 5 at 63998 writes 2.
        fill_bytes(frame_ + at, value, std::min<uint64_t>(count, size_ - at));
    }
    void copy(uint64_t at, const uint8_t* from, uint32_t count) const
    {
        if (at >= size_)
            return;
        move_bytes(frame_ + at, from, std::min<uint64_t>(count, size_ - at));
    }
    // `count` copies of the two bytes at `pair`.
    void fill_pairs(uint64_t at, const uint8_t* pair, uint32_t count) const
    {
        if (at >= size_)
            return;
        // Doubling in 64 bits cannot overflow. The cut may fall inside a pair and leave an odd
        // number of bytes.
        const uint64_t bytes = std::min<uint64_t>(2ull * count, size_ - at);
        uint8_t* p = frame_ + at;
        for (uint64_t i = 0; i + 1 < bytes; i += 2) {
            p[i] = pair[0];
            p[i + 1] = pair[1];
        }
        // With 5 bytes left the loop writes two whole pairs, and the last byte gets the first half
        // of a third.
        if (bytes % 2 != 0)
            p[bytes - 1] = pair[0];
    }

private:
    uint8_t* frame_;
    uint32_t size_;
};

// The chunk's bytes not read yet.
struct ChunkBytes {
    const uint8_t* next;
    const uint8_t* end;

    // Compares the distance left rather than forming next + count, which could point beyond the
    // buffer. It relies on next never passing end, so callers ask here before each advance.
    bool has(uint32_t count) const { return static_cast<size_t>(end - next) >= count; }
};

// The colour packets of a colour chunk (types 11 and 4): `store(index,
// colours, count)` for each packet whose colours are all in the chunk, the
// index counting from 0 and never wrapped here.
template <typename Store>
void walk_colour_packets(const uint8_t* chunk, uint32_t chunk_size, Store store)
{
    ChunkBytes in{chunk, chunk + chunk_size};
    if (!in.has(2))
        return;
    uint32_t packets = load16(in.next);
    in.next += 2;
    uint32_t index = 0;
    for (; packets > 0; --packets) {
        if (!in.has(2))
            return;
        // The skip counts from the colour after the previous packet's last. Skip 2 with count 3
        // covers entries 2 to 4, and a following skip of 1 starts at 6.
        index += in.next[0];
        const uint32_t count = in.next[1] == 0 ? palette_registers : in.next[1];
        in.next += 2;
        // A packet is stored whole or not at all; one cut short by the chunk's end also ends the
        // walk, while earlier packets stay applied.
        if (!in.has(colour_bytes * count))
            return;
        store(index, in.next, count);
        in.next += colour_bytes * count;
        index += count;
    }
}

// Entries from `index` on into the palette, each value shifted right by
// `shift`; those past entry 255 are dropped.
void store_colours(uint8_t* palette, uint32_t index, const uint8_t* colours, uint32_t count, int shift)
{
    // Must come before the subtraction below, which is unsigned and would wrap for a larger index.
    if (index >= palette_registers)
        return;
    // Index 250 with count 10 keeps 6 entries, 18 bytes.
    const uint32_t bytes = colour_bytes * std::min(count, palette_registers - index);
    uint8_t* to = palette + colour_bytes * index;
    if (shift == 0) {
        std::memcpy(to, colours, bytes);
        return;
    }
    for (uint32_t i = 0; i < bytes; ++i)
        to[i] = static_cast<uint8_t>(colours[i] >> shift);
}

}  // namespace

void fli_decode_brun(const uint8_t* chunk, uint32_t chunk_size, uint8_t* frame, uint32_t frame_size, uint16_t lines,
                     uint32_t pitch)
{
    const FrameBytes out(frame, frame_size);
    ChunkBytes in{chunk, chunk + chunk_size};
    // The row start is kept apart from the write position, so packets that overrun or fall short
    // of a row do not shift the next one.
    uint64_t row = 0;
    for (uint32_t line = 0; line < lines; ++line, row += pitch) {
        // Later rows start further on still, so once one starts past the frame nothing more can be
        // drawn.
        if (out.past_end(row) || !in.has(1))
            return;
        uint32_t packets = *in.next++;
        uint64_t at = row;
        for (; packets > 0; --packets) {
            if (!in.has(2))
                return;  // a size byte needs at least one byte after it
            const auto size = static_cast<int8_t>(*in.next++);
            if (size >= 0) {
                out.fill(at, *in.next++, static_cast<uint32_t>(size));
                at += static_cast<uint32_t>(size);
            } else {
                // The negation is done in int, so a size byte of 80h, which is -128, gives 128
                // rather than overflowing.
                const auto count = static_cast<uint32_t>(-size);
                if (!in.has(count))
                    return;
                out.copy(at, in.next, count);
                // Advances by the full count even when the copy was cut at the frame's end, so the
                // next packet is read from the right place.
                in.next += count;
                at += count;
            }
        }
    }
}

void fli_decode_lc(const uint8_t* chunk, uint32_t chunk_size, uint8_t* frame, uint32_t frame_size, uint32_t pitch)
{
    const FrameBytes out(frame, frame_size);
    ChunkBytes in{chunk, chunk + chunk_size};
    if (!in.has(4))
        return;
    const uint32_t first = load16(in.next);
    const uint32_t lines = load16(in.next + 2);
    in.next += 4;
    // Widened before multiplying, so a large first line lands past the end instead of wrapping
    // back into the frame.
    uint64_t row = static_cast<uint64_t>(first) * pitch;
    for (uint32_t line = 0; line < lines; ++line, row += pitch) {
        if (out.past_end(row) || !in.has(1))
            return;
        uint32_t packets = *in.next++;
        uint64_t at = row;
        for (; packets > 0; --packets) {
            if (!in.has(2))
                return;
            // The skip moves on from where the previous packet stopped, and it counts even when
            // the size is 0.
            at += in.next[0];
            const auto size = static_cast<int8_t>(in.next[1]);
            in.next += 2;
            if (size > 0) {
                const auto count = static_cast<uint32_t>(size);
                if (!in.has(count))
                    return;
                out.copy(at, in.next, count);
                in.next += count;
                at += count;
            } else if (size < 0) {
                if (!in.has(1))
                    return;
                const auto count = static_cast<uint32_t>(-size);
                out.fill(at, *in.next++, count);
                at += count;
            }
        }
    }
}

void fli_color_to_dac(const uint8_t* chunk, uint32_t chunk_size)
{
    walk_colour_packets(chunk, chunk_size, [](uint32_t index, const uint8_t* colours, uint32_t count) {
        for (uint32_t i = 0; i < count; ++i, colours += colour_bytes) {
            // The index is set again for every colour; only its low 8 bits
            // reach the DAC.
            write_dac_register(index + i, colours);
        }
    });
}

void fli_color_to_palette(const uint8_t* chunk, uint32_t chunk_size, uint8_t* palette)
{
    walk_colour_packets(chunk, chunk_size, [palette](uint32_t index, const uint8_t* colours, uint32_t count) {
        store_colours(palette, index, colours, count, 0);
    });
}

void flc_color256_to_palette(const uint8_t* chunk, uint32_t chunk_size, uint8_t* palette)
{
    walk_colour_packets(chunk, chunk_size, [palette](uint32_t index, const uint8_t* colours, uint32_t count) {
        // Level 255 becomes 63, and 3 becomes 0.
        store_colours(palette, index, colours, count, 2);  // 8-bit levels to the DAC's 6 bits
    });
}

void flc_decode_word_delta(const uint8_t* chunk, uint32_t chunk_size, uint8_t* frame, uint32_t frame_size,
                           uint32_t width, uint32_t pitch)
{
    // The top two bits of a line word.
    constexpr uint16_t opcode_mask = 0xC000;
    constexpr uint16_t skip_lines = 0xC000;
    constexpr uint16_t last_pixel = 0x8000;
    constexpr uint16_t packet_count = 0x0000;

    const FrameBytes out(frame, frame_size);
    ChunkBytes in{chunk, chunk + chunk_size};
    if (!in.has(2))
        return;
    uint32_t lines = load16(in.next);
    in.next += 2;
    uint64_t row = 0;
    while (lines > 0) {
        // Skip and last-pixel words leave the line count alone, but each pass uses up two chunk
        // bytes or returns, so the loop must end.
        if (out.past_end(row) || !in.has(2))
            return;
        const uint16_t word = load16(in.next);
        in.next += 2;
        const uint16_t opcode = word & opcode_mask;
        if (opcode == skip_lines) {
            // The word is a negative row count: FFFEh moves down 2 rows, and C000h, the largest
            // skip, 16384.
            row += static_cast<uint64_t>(0x10000 - word) * pitch;
            continue;
        }
        if (opcode == last_pixel) {
            // A width of 0 has no last pixel, and the subtraction would reach the byte before the
            // row.
            if (width > 0)
                out.fill(row + width - 1, static_cast<uint8_t>(word), 1);
            // The row stays put, so the packet count that follows applies to this same row.
            continue;
        }
        if (opcode != packet_count)
            return;
        uint64_t at = row;
        // The top bits are clear here, so the word itself is the count, up to 16383. A count of 0
        // leaves the row as it is but still uses up a line.
        for (uint32_t packets = word; packets > 0; --packets) {
            if (!in.has(2))
                return;
            at += in.next[0];
            const auto size = static_cast<int8_t>(in.next[1]);
            in.next += 2;
            if (size > 0) {
                // Sizes count words, so 3 copies 6 bytes; the skip above counts single bytes.
                const uint32_t count = 2u * static_cast<uint32_t>(size);
                if (!in.has(count))
                    return;
                out.copy(at, in.next, count);
                in.next += count;
                at += count;
            } else if (size < 0) {
                if (!in.has(2))
                    return;
                const auto count = static_cast<uint32_t>(-size);
                out.fill_pairs(at, in.next, count);
                in.next += 2;
                // Only one pair is read however often it repeats: size -4 reads 2 bytes and moves
                // on 8.
                at += 2ull * count;
            }
        }
        row += pitch;
        --lines;
    }
}

}  // namespace dosgfx
