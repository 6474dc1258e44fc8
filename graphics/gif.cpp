#include "graphics/gif.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <span>

#include "graphics/gif_decoder.h"
#include "graphics/gif_rules.h"
#include "graphics/host_blocks.h"
#include "graphics/palette.h"
#include "graphics/vesa.h"
#include "graphics/video.h"
#include "host/far_ptr.h"
#include "host/host.h"
#include "host/host_api.h"
#include "host/real_mode.h"
#include "util/video_bios.h"

namespace dosgfx {

namespace gif {

int read_byte(GifFile& file)
{
    if (file.read_structure(1) < 1)
        return -1;
    return file.structure(0);
}

bool skip_sub_blocks(GifFile& file)
{
    for (;;) {
        const int size = read_byte(file);
        if (size == 0)
            return true;
        if (size < 0)
            return false;
        if (host_file_seek(file.handle(), size, seek_from_current) == -1)
            return false;
    }
}

}  // namespace gif

namespace {

using namespace gif;

// LZW as GIF uses it: variable-width codes of up to 12 bits, packed least
// significant bit first, a table of 4096 strings.
constexpr int max_code_size = 12;

// 2^n - 1 for n = 0..15: a code read with the current size n keeps the bits
// of entry n.
constexpr std::array<uint16_t, 16> code_masks = {
    0x0000, 0x0001, 0x0003, 0x0007, 0x000F, 0x001F, 0x003F, 0x007F,
    0x00FF, 0x01FF, 0x03FF, 0x07FF, 0x0FFF, 0x1FFF, 0x3FFF, 0x7FFF,
};
constexpr int table_entries = 1 << max_code_size;

// The working memory of one image, one host block taken and given back as a
// whole: its parts in this order, each at the offset of the sizes before it
// (the block buffer one byte longer, so that the tables after it start at
// even offsets).
constexpr uint32_t chunk_size = chunk_pixels;  // decoded pixels on their way to the window
constexpr uint32_t block_buffer_size = 255;
constexpr uint32_t decode_stack_size = table_entries;
constexpr uint32_t suffix_table_size = table_entries;
constexpr uint32_t prefix_table_size = 2 * table_entries;  // 16-bit entries
enum WorkingPart : size_t { output_chunk, block_buffer, decode_stack, suffix_table, prefix_table, part_count };
constexpr std::array<uint32_t, part_count> working_part_sizes = {
    chunk_size, block_buffer_size + 1, decode_stack_size, suffix_table_size, prefix_table_size,
};
constexpr uint32_t working_part_offset(size_t part)
{
    uint32_t offset = 0;
    for (size_t i = 0; i < part; ++i)
        offset += working_part_sizes[i];
    return offset;
}
constexpr uint32_t working_bytes = working_part_offset(part_count);

// The window moves in steps of 64 KB (the granularity of window A), four
// chunks each.
constexpr uint16_t chunks_per_step = 0x10000 / chunk_size;

// What lasts from one image of a file to the next.
struct Display {
    FarPtr window;         // the graphics window, A000:0000, 64 KB
    bool banked = false;   // VBE mode: move window A every 64 KB
    uint16_t bank = 0;     // position window A was last given (0 after the mode set)
};

// Moves window A to `bank` (64 KB units) with interrupts off; false when the
// BIOS refuses (a bank past video memory, no VBE BIOS).
bool set_window_position(Display& display, uint16_t bank)
{
    display.bank = bank;
    return set_window_a(bank);
}

// Where an image's chunks go: the window position after each copy, moving the
// bank every 64 KB. Once the BIOS refuses a move, nothing more is copied.
class Window final : public PixelSink {
public:
    explicit Window(Display& display) : display_(display) {}

    // A full chunk goes to the window and the position moves on; a last,
    // shorter one only goes to the window.
    bool take(const uint8_t* pixels, uint32_t count) override
    {
        if (!copy(pixels, count))
            return false;
        return count < chunk_size || advance();
    }

private:

    // Copies the first `count` bytes of the chunk to the window position;
    // false when the window could not be put there.
    bool copy(const uint8_t* chunk, uint32_t count)
    {
        // Every image starts at bank 0, also when an earlier image of the
        // file left the window elsewhere.
        if (!started_ && display_.banked && display_.bank != 0)
            refused_ = !set_window_position(display_, 0);
        started_ = true;
        if (refused_)
            return false;
        far_copy_in(display_.window, position_, chunk, count);
        return true;
    }

    // A full chunk was copied: the next position, 16 KB on, wrapping at
    // 64 KB; banked, the next bank after every fourth chunk. False when the
    // BIOS refused that bank.
    bool advance()
    {
        ++chunks_since_start_;
        position_ = static_cast<uint16_t>(chunks_since_start_ * chunk_size % gif_rules::single_window_bytes);
        if (display_.banked && ++chunks_in_step_ >= chunks_per_step) {
            ++bank_;
            chunks_in_step_ = 0;
            refused_ = !set_window_position(display_, bank_);
            position_ = 0;
            chunks_since_start_ = 0;
        }
        return !refused_;
    }

    Display& display_;
    uint16_t position_ = 0;  // offset in the window
    uint16_t chunks_since_start_ = 0;
    uint16_t chunks_in_step_ = 0;
    uint16_t bank_ = 0;
    bool started_ = false;
    bool refused_ = false;
};


// ---------------------------------------------------------------------------
// The bit reader: codes packed least significant bit first into sub-blocks of
// up to 255 bytes, read into the block buffer one sub-block at a time.
//
// The sub-block's bytes are staged in a local buffer with room after them, so
// that each code is one 8-byte load at its bit position, shifted and masked:
// the position of the next code never waits for the value of this one. Only
// when a code needs a bit beyond the bytes at hand (once a sub-block) does
// the reader leave that path: it keeps the last bits, fetches the next
// sub-block and stages it after them. So sub-blocks are fetched exactly when
// a reader taking one byte at a time would fetch them.

// Reads the next data sub-block into the block buffer: its size, or 0 when
// the data end there (a terminator, the end of the file, a short sub-block).
uint32_t fetch_sub_block(GifFile& file, FarPtr buffer)
{
    const int size = read_byte(file);
    if (size < 1) {
        file.set_data_end(size == 0 ? GifFile::DataEnd::terminated : GifFile::DataEnd::end_of_file);
        return 0;
    }
    if (host_file_read(file.handle(), buffer, static_cast<uint32_t>(size)) < size) {
        static_assert(!gif_rules::short_sub_block_decoded);
        file.set_data_end(GifFile::DataEnd::end_of_file);
        return 0;
    }
    file.set_data_end(GifFile::DataEnd::among_sub_blocks);
    return static_cast<uint32_t>(size);
}

// Where the sub-blocks come from: the file, and the block buffer they are
// read into.
struct SubBlocks {
    GifFile& file;
    FarPtr buffer;
    const uint8_t* bytes;
};

// The bytes of the sub-block being read, with the last bits of the one before
// it ahead of them (a code may span two sub-blocks) and room after them, so
// that 8 bytes can be loaded from any byte of the sub-block.
constexpr uint32_t carried_bytes = 2;  // a code short of bits has at most 11 left
constexpr uint32_t staged_bytes = carried_bytes + block_buffer_size + 8;
using StagedBytes = std::array<uint8_t, staged_bytes>;

class BitReader {
public:
    BitReader(const SubBlocks& source, StagedBytes& staged) : bytes_(staged.data()), source_(source) {}

    // The next code of `size` bits (`mask` = 2^size - 1), or -1 when the data
    // end first.
    [[gnu::always_inline]] int read(unsigned size, unsigned mask)
    {
        if (position_ + size > bit_end_) [[unlikely]] {
            const Staged s = stage_next_sub_block(position_, bit_end_, bytes_, source_, size);
            position_ = s.position;
            bit_end_ = s.bit_end;
            if (position_ + size > bit_end_)
                return -1;
        }
        uint64_t word;
        std::memcpy(&word, bytes_ + (position_ >> 3), sizeof word);
        const int code = static_cast<int>((word >> (position_ & 7)) & mask);
        position_ += size;
        return code;
    }

    // Where the reader stands in the staged bytes, for a loop that reads
    // codes itself while they are at hand.
    uint32_t position() const { return position_; }
    uint32_t bit_end() const { return bit_end_; }
    const uint8_t* bytes() const { return bytes_; }
    void set_position(uint32_t position) { position_ = position; }

private:
    struct Staged {
        uint32_t position;
        uint32_t bit_end;
    };

    // The bits at hand are fewer than the next code needs: the bytes left
    // move to the front and the next sub-block comes after them, until there
    // are enough or the data end. Takes and gives the reader's position by
    // value, so that the caller's stays in registers.
    [[gnu::noinline]] static Staged stage_next_sub_block(uint32_t position, uint32_t bit_end, uint8_t* bytes,
                                                          const SubBlocks& source, unsigned size)
    {
        while (position + size > bit_end) {
            const uint32_t first = position >> 3;
            const uint32_t kept = bit_end / 8 - first;
            assert(kept <= carried_bytes);
            std::memmove(bytes, bytes + first, kept);
            position &= 7;
            const uint32_t n = fetch_sub_block(source.file, source.buffer);
            if (n == 0)
                return {position, 8 * kept};
            std::memcpy(bytes + kept, source.bytes, n);
            bit_end = 8 * (kept + n);
        }
        return {position, bit_end};
    }

    uint32_t position_ = 0;  // of the next bit in the staged bytes
    uint32_t bit_end_ = 0;   // past the last bit at hand
    uint8_t* bytes_;
    const SubBlocks& source_;
};

// ---------------------------------------------------------------------------
// The string writer: decoded pixels go into the 16 KB chunk, which is copied
// to the window each time it is full and then filled again from its start.
//
// The chunk is a sliding dictionary. For each code it keeps its string's
// "place": where in the output stream the string was last written (the
// count of pixels decoded before it) together with its length, in one word
// (laid out below). The chunk holds the last 16 KB of the stream, also just
// after it went to the window, so one distance test tells whether a string
// can be copied from there. A "string too far back" is one whose place lies
// further back than the chunk reaches: it is written back to front through
// the prefix and suffix tables, up to the longest prefix of it that is near
// enough to be copied.

constexpr uint32_t chunk_mask = chunk_size - 1;
constexpr uint32_t copy_step = 16;
// Strings are copied in steps that may run up to 31 bytes past them: the
// chunk keeps room for that, and only a string that lies at most this far
// back is copied, so that no step ever reaches bytes of a string that may
// still be copied.
constexpr uint32_t copy_slack = 2 * copy_step;
constexpr uint32_t chunk_room = chunk_size - copy_slack;
constexpr uint32_t max_distance = chunk_size - copy_slack;

// A place: the stream position (modulo 2^20) above the string's length (12
// bits, strings are at most 4095 long). A string that the copy steps cannot
// copy from where it was written (it runs into the chunk's last bytes, or
// round its end) is placed 256 KB back instead, so that every place near
// enough can be copied from. A position taken modulo 2^20 must never be
// mistaken for a recent one: below 512 KB of output no place is 768 KB back;
// from there on, every 256 KB, the places further back than the chunk
// reaches are set 512 KB back, so that none ever is.
constexpr unsigned length_bits = 12;
constexpr uint32_t length_mask = (1u << length_bits) - 1;
constexpr uint32_t position_mask = (1u << 20) - 1;
constexpr uint32_t sweep_interval = 1u << 18;
constexpr uint32_t far_back = 1u << 19;
using StringPlaces = std::array<uint32_t, table_entries>;

constexpr uint32_t make_place(uint32_t position, uint32_t length)
{
    return (position << length_bits) | length;
}
// The place of a string of `length` written at stream position `at`.
constexpr uint32_t place_at(uint32_t at, uint32_t length)
{
    const bool copyable = (at & chunk_mask) + length <= chunk_room;
    return make_place((copyable ? at : at - sweep_interval) & position_mask, length);
}
constexpr uint32_t place_length(uint32_t place)
{
    return place & length_mask;
}
constexpr uint32_t place_position(uint32_t place)
{
    return place >> length_bits;
}

uint16_t load16(const uint8_t* table, int code)
{
    uint16_t value;
    std::memcpy(&value, table + 2 * code, sizeof value);
    return value;
}

void store16(uint8_t* table, int code, int value)
{
    const auto v = static_cast<uint16_t>(value);
    std::memcpy(table + 2 * code, &v, sizeof v);
}

// Writes the string of `code` back to front through the tables, ending just
// before `end`.
void walk_string(int code, int clear_code, const uint8_t* suffix, const uint8_t* prefix, uint8_t* end)
{
    uint8_t* p = end - 1;
    while (code >= clear_code) {
        *p-- = suffix[code];
        code = load16(prefix, code);
    }
    *p = static_cast<uint8_t>(code);
}

// Copies the `length` bytes of a string at `from` to `to`, later in the
// stream by at least `length` and at most `max_distance` bytes, 32 bytes at a
// time. Up to 31 bytes past the string are written too.
[[gnu::always_inline]] inline void copy_steps(uint8_t* to, const uint8_t* from, uint32_t length)
{
    // Both halves of a step are read before either is written: the bytes of
    // the string lie before `to` (or at least 32 bytes after it, round the
    // chunk's end), and what else the halves hold is not used.
    uint32_t i = 0;
    do {
        uint8_t first[copy_step];
        uint8_t second[copy_step];
        std::memcpy(first, from + i, copy_step);
        std::memcpy(second, from + i + copy_step, copy_step);
        std::memcpy(to + i, first, copy_step);
        std::memcpy(to + i + copy_step, second, copy_step);
        i += 2 * copy_step;
    } while (i < length);
}

// Every byte value, at its own index, and room for a 32-byte copy from the
// last: literals are copied from here.
constexpr auto byte_values = [] {
    std::array<uint8_t, 256 + copy_slack> values{};
    for (size_t i = 0; i < 256; ++i)
        values[i] = static_cast<uint8_t>(i);
    return values;
}();

// After the end code comes the terminator, normally; a size byte of more
// data otherwise, which the walk of GIFSHOW and GIFSHOWVES does not skip.
void end_code_read(GifFile& file)
{
    const int next = read_byte(file);
    if (next <= 0)
        file.set_data_end(next == 0 ? GifFile::DataEnd::terminated : GifFile::DataEnd::end_of_file);
    else
        file.set_data_end(GifFile::DataEnd::among_sub_blocks, static_cast<uint32_t>(next));
}

// Everything the decoder works with: the blocks, the tables and the output
// side, with the string writer's paths that are taken rarely. The hot loop
// keeps what it changes in locals.
struct Decoder {
    Decoder(SubBlocks source, PixelSink& sink, uint8_t* chunk_bytes, uint8_t* stack_bytes, uint8_t* suffix_bytes,
            uint8_t* prefix_bytes)
        : sub_blocks(source), window(sink), chunk(chunk_bytes), stack(stack_bytes), suffix(suffix_bytes),
          prefix(prefix_bytes)
    {
    }

    // First, so that the decoder's own address is the table's. Not cleared:
    // a code's place is written when the code enters the table (a literal's
    // when decoding starts), before any read.
    StringPlaces places;
    SubBlocks sub_blocks;
    PixelSink& window;
    uint8_t* chunk;
    uint8_t* stack;
    uint8_t* suffix;
    uint8_t* prefix;
    bool refused = false;  // the sink refused more (the BIOS a window move): nothing more is drawn

    // Writes the string of `code` (the old code's string and `last` when
    // `repeat`) at stream position `out`, where the chunk has no room for
    // the copy steps: built on the decode stack, then copied piece by piece,
    // the chunk going to the window each time it fills. Returns the stream
    // position after it.
    [[gnu::noinline]] uint32_t write_at_chunk_end(int code, uint32_t place, bool repeat, uint8_t last, uint32_t out,
                                                   int clear_code, int next_free)
    {
        const uint32_t copied = place_length(place);
        const uint32_t length = copied + (repeat ? 1 : 0);
        assert(length <= decode_stack_size);
        if (code < clear_code) {
            stack[0] = static_cast<uint8_t>(code);
        } else {
            const uint32_t from = place_position(place);
            if (((out - from) & position_mask) <= max_distance) {
                for (uint32_t i = 0; i < copied; ++i)
                    stack[i] = chunk[(from + i) & chunk_mask];
            } else {
                walk_string(code, clear_code, suffix, prefix, stack + copied);
            }
        }
        if (repeat)
            stack[copied] = last;
        const uint8_t* source = stack;
        for (uint32_t left = length; left > 0;) {
            const uint32_t fill = out & chunk_mask;
            const uint32_t n = std::min(left, chunk_size - fill);
            std::memcpy(chunk + fill, source, n);
            out += n;
            source += n;
            left -= n;
            if ((out & chunk_mask) == 0 && !flush(out, clear_code, next_free))
                break;
        }
        return out;
    }

    // Writes the string of `code`, last placed at `place`, at `to` (stream
    // position `at`), exactly, where 16-byte steps cannot copy it: from the
    // chunk byte by byte when it is still there but runs past the chunk's end
    // (or round it); otherwise back to front through the tables, until a
    // prefix that is still in the chunk, apart from where the string goes,
    // is copied from there.
    [[gnu::noinline]] void write_string(int code, uint32_t place, uint32_t at, uint8_t* to, int clear_code)
    {
        const uint32_t length = place_length(place);
        const uint32_t from = place_position(place);
        if (((at - from) & position_mask) <= max_distance) {
            for (uint32_t i = 0; i < length; ++i)
                to[i] = chunk[(from + i) & chunk_mask];
            return;
        }
        const uint32_t fill = at & chunk_mask;
        uint8_t* p = to + length;
        while (code >= clear_code) {
            const uint32_t prefix_place = places[static_cast<size_t>(code)];
            const uint32_t n = place_length(prefix_place);
            const uint32_t start = place_position(prefix_place);
            const uint32_t source = start & chunk_mask;
            if (((at - start) & position_mask) <= max_distance && source + n <= chunk_size &&
                (source + n <= fill || source >= fill + length)) {
                std::memcpy(to, chunk + source, n);
                return;
            }
            // The string of this code is about to lie at `to` as well.
            places[static_cast<size_t>(code)] = make_place(at & position_mask, static_cast<uint32_t>(p - to));
            *--p = suffix[code];
            code = load16(prefix, code);
        }
        *--p = static_cast<uint8_t>(code);
    }

    // Copies the full chunk to the window, `out` being the stream position
    // at its end; false when the window was refused.
    bool flush(uint32_t out, int clear_code, int next_free)
    {
        if (!window.take(chunk, chunk_size)) {
            refused = true;
            return false;
        }
        if (out % sweep_interval == 0 && out >= far_back) {
            for (int c = clear_code; c < next_free; ++c) {
                const uint32_t place = places[static_cast<size_t>(c)];
                if (((out - place_position(place)) & position_mask) > max_distance)
                    places[static_cast<size_t>(c)] =
                        make_place((out - far_back) & position_mask, place_length(place));
            }
        }
        return true;
    }
};

// What comes first in an image's data and after each clear code: a code with
// no old code before it.
enum class Start : uint8_t { literal, clear, end };

// The places of the clear and the end code: far back from the start (and
// kept so by the sweeps), and as long as a string can be, so that the loop of
// common codes (below) turns both away with the strings it cannot copy.
constexpr uint32_t control_place = make_place((0u - sweep_interval) & position_mask, length_mask);

// A "common code" is one that needs nothing but the loop below: its bits
// are at hand in the staged bytes, and it is a literal, a string in the
// table (near enough to be copied, or too far back, which the loop writes
// through the tables itself), or the next free code right after its old
// string, with room in the chunk for what it writes. The loop of common
// codes takes them for as long as they come, keeping its state in
// registers, and leaves the rest (a control code, a bad one, a string that
// would run past the chunk's room, bits beyond the staged bytes) to the
// decoder's own way.
//
// It exists in two forms that do the same thing step by step: x86-64
// instructions and C++. An optimised build without a sanitizer has both and
// runs the instructions unless gif::set_loop_form says otherwise (the tests
// run each); a sanitizer build, which cannot look inside the instructions,
// and any other build have the C++ form only.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DOSGFX_GIF_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define DOSGFX_GIF_SANITIZED 1
#endif
#if defined(__x86_64__) && defined(__OPTIMIZE__) && !defined(DOSGFX_GIF_SANITIZED)
#define DOSGFX_GIF_LOOP_ASM 1
#else
#define DOSGFX_GIF_LOOP_ASM 0
#endif
// The instructions' 16-byte moves in the encoding of the code around them:
// where the compiler may use AVX (-mavx, -march=native on such a processor)
// it leaves the upper halves of the vector registers in use, and a move in
// the older SSE encoding then waits on them (or, on some processors, the
// whole register state changes over, both ways, every time the loop is
// entered and left); the VEX encoding of the same move does neither.
#if defined(__AVX__)
#define DOSGFX_GIF_MOVDQU "vmovdqu"
#else
#define DOSGFX_GIF_MOVDQU "movdqu"
#endif

// Writes the string of `code` (`length` bytes, too far back to be copied
// from the chunk) at `to`, stream position `at`, with room in the chunk
// after it: the longest prefix of it whose place is near enough is copied
// from the chunk (or, with none, the literal it starts with is written),
// then the characters after it back to front through the tables, each code
// on the way placed where its string now lies. Up to 31 bytes past the
// string may be written too.
[[gnu::always_inline]] inline void write_too_far_back(uint32_t code, uint32_t at, uint8_t* to, uint32_t length,
                                                      const uint8_t* chunk, uint32_t* places, const uint8_t* prefix,
                                                      const uint8_t* suffix, uint32_t clear_code)
{
    uint32_t start = length;  // of the prefix found
    uint32_t c = code;
    do {
        c = load16(prefix, static_cast<int>(c));
        --start;
    } while (c >= clear_code && ((at - place_position(places[c])) & position_mask) > max_distance);
    if (c < clear_code)
        to[0] = static_cast<uint8_t>(c);
    else
        copy_steps(to, chunk + (place_position(places[c]) & chunk_mask), start);
    c = code;
    for (uint32_t end = length; end > start; --end) {
        places[c] = make_place(at & position_mask, end);
        to[end - 1] = suffix[c];
        c = load16(prefix, static_cast<int>(c));
    }
}

// What the loop of common codes reads and changes: the bit reader's position,
// the tables and the chunk, and the decoder's state between two codes.
struct CommonCodes {
    uint32_t position;  // of the next bit in the staged bytes
    uint32_t bit_end;
    const uint8_t* bytes;
    uint8_t* chunk;
    uint32_t* places;
    uint8_t* prefix;
    uint8_t* suffix;
    uint32_t out;
    uint32_t next_free;
    uint32_t code_size;
    uint32_t old_code;
    uint32_t old_length;
};

// Takes common codes for as long as they come: a literal or a string in
// the table near enough to be copied from the chunk (every place that near
// can be, see place_at) or too far back (written through the tables, see
// write_too_far_back), or the next free code right after its old string,
// each with room in the chunk. Stops before the first code that needs more
// (without taking it): bits beyond the staged bytes, a control code, a code
// past the next free one, a string that would run past the chunk's room.
// The decoder takes that one its own way, and comes here only where
// the old string lies in one piece before the next, so that every table
// entry made here can be copied from too. Nothing here calls out, so that
// the loop's state can stay in registers.
template <int MinCodeSize, bool Instructions>
[[gnu::always_inline]] inline void take_common_codes(CommonCodes& c)
{
    constexpr uint32_t clear_code = 1u << MinCodeSize;
    const uint8_t* const bytes = c.bytes;
    uint8_t* const chunk = c.chunk;
    uint32_t* const places = c.places;
    uint8_t* const prefix = c.prefix;
    uint8_t* const suffix = c.suffix;
    const uint32_t bit_end = c.bit_end;
    uint32_t position = c.position;
    uint32_t out = c.out;
    uint32_t next_free = c.next_free;
    uint32_t code_size = c.code_size;
    uint32_t mask = code_masks[code_size];
    uint32_t old_code = c.old_code;
    uint32_t old_length = c.old_length;

#if DOSGFX_GIF_LOOP_ASM
    if constexpr (Instructions) {
    // The C++ loop below in x86-64 instructions, which keep every value
    // that lasts from one code to the next in a register (the compiler's
    // form of the same loop keeps six on the stack) and make the choices
    // that follow no pattern with flags and a conditional move; and which
    // also write the strings that lie too far back (through the tables, up
    // to a prefix near enough, as the decoder's own way does), so that
    // these do not leave the loop. Registers: t1 the string's place (first
    // without its length), which becomes op, the old string's; t2 the chunk
    // offset, then the destination; t3 the string's length; t4 its first
    // character; src where it is copied from. The numbers in it are these.
    static_assert(chunk_mask == 0x3fff && length_mask == 0xfff && length_bits == 12 && position_mask == 0xfffff);
    static_assert(chunk_room == 0x3fe0 && max_distance == 0x3fe0 && table_entries == 0x1000 && max_code_size == 12);
    uint64_t pos = position, out64 = out, nf = next_free;
    uint64_t op = make_place((out - old_length) & position_mask, old_length);
    uint32_t size32 = code_size, mask32 = mask, oc32 = old_code;
    // The last bit position a code of the current size can start at (below
    // 0 when not even one fits).
    int64_t limit = static_cast<int64_t>(bit_end) - code_size;
    uint64_t code, rcx_scratch, t1, t2, t3, t4, src;
    asm volatile(
        // 1: the next code, when its bits are at hand (a signed test: the
        // limit may be below 0), tested here and after each code.
        "cmp %[limit], %[pos]\n\t"
        "jg 9f\n"
        "1:\n\t"
        "mov %k[pos], %k[t2]\n\t"
        "mov %k[pos], %%ecx\n\t"
        "shr $3, %k[t2]\n\t"
        "and $7, %%ecx\n\t"
        "mov (%[bytes],%[t2]), %[code]\n\t"
        "shr %%cl, %[code]\n\t"
        "and %[mask], %k[code]\n\t"
        "mov %k[out], %k[t2]\n\t"
        "and $0x3fff, %k[t2]\n\t"  // t2: where the string goes in the chunk
        "cmp %k[nf], %k[code]\n\t"
        "jae 5f\n\t"
        // A literal or a string in the table. Its place is near when the
        // stream position above the length, taken from the current one
        // shifted alike, leaves at most the greatest distance shifted.
        "mov (%[places],%[code],4), %%ecx\n\t"
        "mov %%ecx, %k[t3]\n\t"
        "and $0xfff, %k[t3]\n\t"  // t3: length
        "lea (%[t2],%[t3]), %k[t4]\n\t"
        "cmp $0x3fe0, %k[t4]\n\t"
        "ja 9f\n\t"
        "mov %k[out], %k[t1]\n\t"
        "shl $12, %k[t1]\n\t"  // t1: the place of a string here, without its length
        "mov %k[t1], %k[t4]\n\t"
        "sub %%ecx, %k[t4]\n\t"
        "cmp $0x3fe0001, %k[t4]\n\t"
        "sbb %k[t4], %k[t4]\n\t"  // all ones: near enough
        "shr $12, %%ecx\n\t"
        "and $0x3fff, %%ecx\n\t"  // where it is in the chunk
        "lea (%[chunk],%%rcx), %[src]\n\t"
        "lea %[byte_values], %%rcx\n\t"
        "add %[code], %%rcx\n\t"
        "cmp %[clear], %k[code]\n\t"
        "cmovb %%rcx, %[src]\n\t"  // a literal comes from the byte values
        "sbb %%ecx, %%ecx\n\t"     // all ones: a literal
        "or %%ecx, %k[t4]\n\t"
        "jz 20f\n\t"
        "lea (%[chunk],%[t2]), %[t2]\n\t"  // t2: where the string goes
        DOSGFX_GIF_MOVDQU " (%[src]), %%xmm0\n\t"
        DOSGFX_GIF_MOVDQU " 16(%[src]), %%xmm1\n\t"
        "movzbl (%[src]), %k[t4]\n\t"  // t4: its first character
        DOSGFX_GIF_MOVDQU " %%xmm0, (%[t2])\n\t"
        DOSGFX_GIF_MOVDQU " %%xmm1, 16(%[t2])\n\t"
        "cmp $32, %k[t3]\n\t"
        "ja 3f\n"
        "2:\n\t"
        "or %k[t3], %k[t1]\n\t"
        "mov %k[t1], (%[places],%[code],4)\n"
        // The table entry of the old string and this first character: the
        // old string's place, one longer.
        "7:\n\t"
        "add %[size], %k[pos]\n\t"  // the code is taken
        "cmp $0x1000, %k[nf]\n\t"
        "jae 10f\n\t"
        "mov %[prefix], %[t2]\n\t"
        "mov %[oc], %k[src]\n\t"
        "mov %w[src], (%[t2],%[nf],2)\n\t"
        "mov %[suffix], %[t2]\n\t"
        "mov %b[t4], (%[t2],%[nf])\n\t"
        "lea 1(%[op]), %k[t2]\n\t"
        "mov %k[t2], (%[places],%[nf],4)\n\t"
        "inc %k[nf]\n\t"
        "cmp %[mask], %k[nf]\n\t"
        "ja 11f\n"
        "10:\n\t"
        "mov %k[code], %[oc]\n\t"
        "mov %k[t1], %k[op]\n\t"
        "add %k[t3], %k[out]\n\t"
        "cmp %[limit], %[pos]\n\t"
        "jle 1b\n\t"
        "jmp 9f\n"
        // The rest of a long string, 32 bytes a step.
        "3:\n\t"
        "mov $32, %%ecx\n"
        "4:\n\t"
        DOSGFX_GIF_MOVDQU " (%[src],%%rcx), %%xmm0\n\t"
        DOSGFX_GIF_MOVDQU " 16(%[src],%%rcx), %%xmm1\n\t"
        DOSGFX_GIF_MOVDQU " %%xmm0, (%[t2],%%rcx)\n\t"
        DOSGFX_GIF_MOVDQU " %%xmm1, 16(%[t2],%%rcx)\n\t"
        "add $32, %%ecx\n\t"
        "cmp %k[t3], %%ecx\n\t"
        "jb 4b\n\t"
        "jmp 2b\n"
        // The next free code: the old string and its first character,
        // right after it.
        "5:\n\t"
        "jne 9f\n\t"
        "mov %k[op], %k[t3]\n\t"
        "and $0xfff, %k[t3]\n\t"  // t3: the old string's length
        "cmp %k[t3], %k[t2]\n\t"
        "jb 9f\n\t"
        "lea 1(%[t2],%[t3]), %k[t1]\n\t"
        "cmp $0x3fe0, %k[t1]\n\t"
        "ja 9f\n\t"
        "lea (%[chunk],%[t2]), %[t2]\n\t"
        "mov %[t2], %[src]\n\t"
        "sub %[t3], %[src]\n\t"
        DOSGFX_GIF_MOVDQU " (%[src]), %%xmm0\n\t"
        DOSGFX_GIF_MOVDQU " 16(%[src]), %%xmm1\n\t"
        "movzbl (%[src]), %k[t4]\n\t"
        DOSGFX_GIF_MOVDQU " %%xmm0, (%[t2])\n\t"
        DOSGFX_GIF_MOVDQU " %%xmm1, 16(%[t2])\n\t"
        "cmp $32, %k[t3]\n\t"
        "ja 8f\n"
        "6:\n\t"
        "mov %b[t4], (%[t2],%[t3])\n\t"
        "inc %k[t3]\n\t"
        "mov %k[out], %k[t1]\n\t"
        "shl $12, %k[t1]\n\t"
        "or %k[t3], %k[t1]\n\t"  // t1: this string's place
        "jmp 7b\n"
        // The rest of a long old string.
        "8:\n\t"
        "mov $32, %k[t1]\n"
        "12:\n\t"
        DOSGFX_GIF_MOVDQU " (%[src],%[t1]), %%xmm0\n\t"
        DOSGFX_GIF_MOVDQU " 16(%[src],%[t1]), %%xmm1\n\t"
        DOSGFX_GIF_MOVDQU " %%xmm0, (%[t2],%[t1])\n\t"
        DOSGFX_GIF_MOVDQU " %%xmm1, 16(%[t2],%[t1])\n\t"
        "add $32, %k[t1]\n\t"
        "cmp %k[t3], %k[t1]\n\t"
        "jb 12b\n\t"
        "jmp 6b\n"
        // The table reached the next code size.
        "11:\n\t"
        "cmpl $12, %[size]\n\t"
        "jae 10b\n\t"
        "incl %[size]\n\t"
        "decq %[limit]\n\t"
        "shll $1, %[mask]\n\t"
        "orl $1, %[mask]\n\t"
        "jmp 10b\n"
        // A string that lies too far back: its codes are placed at the
        // destination and their last characters gathered in src (up to
        // seven, above a marker bit), back to front through the tables,
        // until a prefix near enough, or the literal it starts with. That
        // goes to the destination's start, and the characters gathered
        // right after it. rcx: the end of what is left.
        "20:\n\t"
        "cmp $%c[clear]+1, %k[code]\n\t"
        "jbe 9f\n\t"  // the clear or the end code
        "lea (%[chunk],%[t2]), %[t2]\n\t"  // t2: where the string goes
        "lea (%[t2],%[t3]), %%rcx\n\t"
        "mov $1, %k[src]\n\t"
        "mov %[code], %[t1]\n"
        "21:\n\t"
        "mov %%rcx, %[t4]\n\t"
        "sub %[t2], %[t4]\n\t"
        "mov %k[out], %k[t3]\n\t"
        "shl $12, %k[t3]\n\t"
        "or %k[t4], %k[t3]\n\t"
        "mov %k[t3], (%[places],%[t1],4)\n\t"
        "mov %[suffix], %[t4]\n\t"
        "movzbl (%[t4],%[t1]), %k[t4]\n\t"
        "shl $8, %[src]\n\t"
        "or %[t4], %[src]\n\t"
        "dec %%rcx\n\t"
        "mov %[prefix], %[t4]\n\t"
        "movzwl (%[t4],%[t1],2), %k[t1]\n\t"  // t1: the prefix
        "cmp %[clear], %k[t1]\n\t"
        "jb 24f\n\t"
        "mov (%[places],%[t1],4), %k[t4]\n\t"
        "shr $12, %k[t4]\n\t"
        "mov %k[out], %k[t3]\n\t"
        "sub %k[t4], %k[t3]\n\t"
        "and $0xfffff, %k[t3]\n\t"
        "cmp $0x3fe0, %k[t3]\n\t"
        "ja 27f\n\t"
        "and $0x3fff, %k[t4]\n\t"  // t4: where the prefix is in the chunk
        "add %[chunk], %[t4]\n\t"
        DOSGFX_GIF_MOVDQU " (%[t4]), %%xmm0\n\t"
        DOSGFX_GIF_MOVDQU " 16(%[t4]), %%xmm1\n\t"
        DOSGFX_GIF_MOVDQU " %%xmm0, (%[t2])\n\t"
        DOSGFX_GIF_MOVDQU " %%xmm1, 16(%[t2])\n\t"
        "mov %%rcx, %[t3]\n\t"
        "sub %[t2], %[t3]\n\t"  // t3: the prefix's length
        "cmp $32, %k[t3]\n\t"
        "jbe 25f\n\t"
        "mov $32, %k[t1]\n"
        "22:\n\t"
        DOSGFX_GIF_MOVDQU " (%[t4],%[t1]), %%xmm0\n\t"
        DOSGFX_GIF_MOVDQU " %%xmm0, (%[t2],%[t1])\n\t"
        "add $16, %k[t1]\n\t"
        "cmp %k[t3], %k[t1]\n\t"
        "jb 22b\n\t"
        "jmp 25f\n"
        // Not this prefix: on to its own, while src has room.
        "27:\n\t"
        "mov %[src], %[t3]\n\t"
        "shr $56, %[t3]\n\t"
        "jz 21b\n\t"
        "mov (%[places],%[code],4), %k[t3]\n\t"
        "and $0xfff, %k[t3]\n\t"  // t3: the string's length again
        "jmp 31f\n"
        "24:\n\t"
        "mov %b[t1], (%[t2])\n"  // the literal
        "25:\n\t"
        "mov %[src], (%%rcx)\n\t"
        "mov (%[places],%[code],4), %k[t1]\n\t"  // t1: its place
        "mov %k[t1], %k[t3]\n\t"
        "and $0xfff, %k[t3]\n\t"  // t3: its length
        "movzbl (%[t2]), %k[t4]\n\t"
        "jmp 7b\n"
        // More than seven codes too far back: the rest of the way is
        // followed from t1 without writing, the prefix found is copied (or
        // its literal written), and then the characters after it are
        // written back to front, each code on the way placed again.
        "31:\n\t"
        "mov %[prefix], %%rcx\n\t"
        "movzwl (%%rcx,%[t1],2), %k[t1]\n\t"  // t1: the prefix's code
        "cmp %[clear], %k[t1]\n\t"
        "jb 34f\n\t"
        "mov (%[places],%[t1],4), %%ecx\n\t"
        "mov %%ecx, %k[src]\n\t"
        "shr $12, %%ecx\n\t"
        "mov %k[out], %k[t4]\n\t"
        "sub %%ecx, %k[t4]\n\t"
        "and $0xfffff, %k[t4]\n\t"
        "cmp $0x3fe0, %k[t4]\n\t"
        "ja 31b\n\t"
        "and $0x3fff, %%ecx\n\t"
        "and $0xfff, %k[src]\n\t"  // src: the prefix's length
        "add %[chunk], %%rcx\n\t"
        DOSGFX_GIF_MOVDQU " (%%rcx), %%xmm0\n\t"
        DOSGFX_GIF_MOVDQU " 16(%%rcx), %%xmm1\n\t"
        DOSGFX_GIF_MOVDQU " %%xmm0, (%[t2])\n\t"
        DOSGFX_GIF_MOVDQU " %%xmm1, 16(%[t2])\n\t"
        "cmp $32, %k[src]\n\t"
        "jbe 35f\n\t"
        "mov $32, %k[t1]\n"
        "32:\n\t"
        DOSGFX_GIF_MOVDQU " (%%rcx,%[t1]), %%xmm0\n\t"
        DOSGFX_GIF_MOVDQU " %%xmm0, (%[t2],%[t1])\n\t"
        "add $16, %k[t1]\n\t"
        "cmp %k[src], %k[t1]\n\t"
        "jb 32b\n\t"
        "jmp 35f\n"
        "34:\n\t"
        "mov %b[t1], (%[t2])\n\t"  // the literal
        "mov $1, %k[src]\n"
        // The second pass: rcx the end of what is left to write, src where
        // the copied prefix ends, t3 what turns an end into a place.
        "35:\n\t"
        "lea (%[t2],%[t3]), %%rcx\n\t"
        "add %[t2], %[src]\n\t"
        "mov %k[out], %k[t3]\n\t"
        "shl $12, %k[t3]\n\t"
        "sub %[t2], %[t3]\n\t"
        "mov %[code], %[t1]\n"
        "36:\n\t"
        "lea (%%rcx,%[t3]), %[t4]\n\t"
        "mov %k[t4], (%[places],%[t1],4)\n\t"
        "mov %[suffix], %[t4]\n\t"
        "movzbl (%[t4],%[t1]), %k[t4]\n\t"
        "dec %%rcx\n\t"
        "mov %b[t4], (%%rcx)\n\t"
        "mov %[prefix], %[t4]\n\t"
        "movzwl (%[t4],%[t1],2), %k[t1]\n\t"
        "cmp %[src], %%rcx\n\t"
        "ja 36b\n\t"
        "mov (%[places],%[code],4), %k[t1]\n\t"  // t1: its place
        "mov %k[t1], %k[t3]\n\t"
        "and $0xfff, %k[t3]\n\t"  // t3: its length
        "movzbl (%[t2]), %k[t4]\n\t"
        "jmp 7b\n"
        "9:\n\t"
        : [pos] "+r"(pos), [out] "+r"(out64), [nf] "+r"(nf), [op] "+r"(op), [size] "+m"(size32),
          [mask] "+m"(mask32), [limit] "+m"(limit), [oc] "+m"(oc32), [code] "=&r"(code), "=&c"(rcx_scratch),
          [t1] "=&r"(t1), [t2] "=&r"(t2), [t3] "=&r"(t3), [t4] "=&r"(t4), [src] "=&r"(src)
        : [bytes] "r"(bytes), [chunk] "r"(chunk), [places] "r"(places), [prefix] "m"(prefix), [suffix] "m"(suffix),
          [byte_values] "m"(byte_values), [clear] "i"(clear_code)
        : "cc", "memory", "xmm0", "xmm1");
    position = static_cast<uint32_t>(pos);
    out = static_cast<uint32_t>(out64);
    next_free = static_cast<uint32_t>(nf);
    old_length = place_length(static_cast<uint32_t>(op));
    code_size = size32;
    old_code = oc32;
    } else
#endif
    {
    while (position + code_size <= bit_end) {
        uint64_t word;
        std::memcpy(&word, bytes + (position >> 3), sizeof word);
        const uint32_t code = static_cast<uint32_t>(word >> (position & 7)) & mask;
        const uint32_t at = out;
        const uint32_t fill = at & chunk_mask;
        uint8_t* const to = chunk + fill;
        uint32_t length;
        uint8_t first;
        if (code < next_free) [[likely]] {
            const bool literal = code < clear_code;
            const uint32_t place = places[code];
            length = place_length(place);
            const uint32_t from = place_position(place);
            const uint32_t source = from & chunk_mask;
            const uint8_t* const from_bytes = literal ? byte_values.data() + code : chunk + source;
            const bool room = fill + length <= chunk_room;
            const bool near = literal | (((at - from) & position_mask) <= max_distance);
            if (!(room & near)) [[unlikely]] {
                // A string too far back is written here too, as the
                // instructions' form writes it; the clear and the end code
                // (placed as far back, and as long as a string can be) leave.
                if (!room || code <= clear_code + 1)
                    break;
                write_too_far_back(code, at, to, length, chunk, places, prefix, suffix, clear_code);
                first = to[0];
            } else {
                first = from_bytes[0];
                copy_steps(to, from_bytes, length);
            }
            places[code] = make_place(at & position_mask, length);
        } else {
            length = old_length + 1;
            if (code != next_free || fill + length > chunk_room || fill < old_length) [[unlikely]]
                break;
            first = to[-static_cast<ptrdiff_t>(old_length)];
            copy_steps(to, to - old_length, old_length);
            to[old_length] = first;
        }
        out = at + length;
        position += code_size;
        if (next_free < table_entries) [[likely]] {
            store16(prefix, static_cast<int>(next_free), static_cast<int>(old_code));
            suffix[next_free] = first;
            places[next_free] = make_place((at - old_length) & position_mask, old_length + 1);
            ++next_free;
            if (next_free > mask && code_size < max_code_size) [[unlikely]] {
                ++code_size;
                mask = code_masks[code_size];
            }
        }
        old_code = code;
        old_length = length;
    }
    }
    c.position = position;
    c.out = out;
    c.next_free = next_free;
    c.code_size = code_size;
    c.old_code = old_code;
    c.old_length = old_length;
}

// Decodes one image's codes. Every way the data end (the end code, a
// terminator or the end of the file before it, a short sub-block, a bad code)
// shows the pixels decoded up to there and leaves the file where the decoder
// stopped reading. Instantiated for each minimum code size, so that the
// clear and end codes are constants.
template <int MinCodeSize, bool Instructions>
[[gnu::noinline]] ImageEnd decode_codes(Decoder& d)
{
    constexpr int clear_code = 1 << MinCodeSize;
    constexpr int end_code = clear_code + 1;
    constexpr int first_entry = clear_code + 2;
    constexpr unsigned first_code_size = MinCodeSize + 1;

    uint8_t* const chunk = d.chunk;
    uint32_t* const places = d.places.data();

    StagedBytes staged{};
    BitReader reader(d.sub_blocks, staged);
    for (int c = 0; c < clear_code; ++c)
        places[c] = make_place(0, 1);  // literals: one pixel each
    places[clear_code] = control_place;
    places[end_code] = control_place;
    uint32_t out = 0;  // stream position: pixels decoded so far

    // The first code of the data and each one after a clear code: nothing
    // is added to the table for it, and only a literal goes on.
    auto start = [&](int& old_code) __attribute__((always_inline)) {
        for (;;) {
            const int code = reader.read(first_code_size, (1u << first_code_size) - 1);
            if (code < 0)
                return Start::end;
            if (code == clear_code)
                continue;
            if (code == end_code)
                end_code_read(d.sub_blocks.file);
            if (code >= clear_code)
                return Start::end;  // the end code, or a code not yet in the table
            if ((out & chunk_mask) + 1 > chunk_room)
                out = d.write_at_chunk_end(code, make_place(0, 1), false, 0, out, clear_code, first_entry);
            else
                chunk[out++ & chunk_mask] = static_cast<uint8_t>(code);
            old_code = code;
            return d.refused ? Start::end : Start::literal;
        }
    };

    for (;;) {
        int old_code;
        if (start(old_code) == Start::end)
            break;
        int next_free = first_entry;
        unsigned code_size = first_code_size;
        uint32_t old_length = 1;  // of the old code's string, written just before

        // Each code has an old code before it: the old string and this
        // one's first character make the next table entry. The common codes
        // go their own way, as many as come in a row; each code that needs
        // more comes this way.
        for (;;) {
            // Not right after a string written round the chunk's end: the
            // table entry of the next code would lie round it too.
            if ((out & chunk_mask) >= old_length) [[likely]] {
                CommonCodes common{reader.position(), reader.bit_end(), reader.bytes(), chunk, places, d.prefix,
                                   d.suffix, out, static_cast<uint32_t>(next_free), code_size,
                                   static_cast<uint32_t>(old_code), old_length};
                take_common_codes<MinCodeSize, Instructions>(common);
                reader.set_position(common.position);
                out = common.out;
                next_free = static_cast<int>(common.next_free);
                code_size = common.code_size;
                old_code = static_cast<int>(common.old_code);
                old_length = common.old_length;
            }

            const int code = reader.read(code_size, code_masks[code_size]);
            if (code < 0) [[unlikely]]
                goto data_ended;
            const uint32_t at = out;  // where this code's string starts
            const uint32_t fill = out & chunk_mask;
            uint32_t length;
            uint8_t first;  // character of this string

            if (code < next_free && static_cast<unsigned>(code - clear_code) >= 2) [[likely]] {
                // A literal or a string in the table, one way for both (which
                // of the two a code is follows no pattern a branch could
                // learn): a literal is copied from the table of all byte
                // values, a string from its last place in the chunk, and only
                // a string that lies too far back is walked through the
                // tables.
                const bool literal = code < clear_code;
                const uint32_t place = places[code];  // a literal's: length 1
                length = place_length(place);
                const uint32_t from = place_position(place);
                const uint32_t source = from & chunk_mask;
                const uint8_t* const bytes = literal ? byte_values.data() + code : chunk + source;
                const bool copyable =
                    literal | ((((at - from) & position_mask) <= max_distance) & (source + length <= chunk_room));
                if (fill + length > chunk_room) [[unlikely]] {
                    out = d.write_at_chunk_end(code, place, false, 0, out, clear_code, next_free);
                    if (d.refused)
                        return ImageEnd::sink_refused;
                    first = d.stack[0];
                } else {
                    uint8_t* const to = chunk + fill;
                    if (copyable) [[likely]] {
                        first = bytes[0];
                        copy_steps(to, bytes, length);
                    } else {
                        d.write_string(code, place, at, to, clear_code);
                        first = to[0];
                    }
                    out += length;
                }
                places[code] = place_at(at, length);
            } else if (code == next_free) {
                // Not yet in the table: the old code's string, written just
                // before this one, and its own first character again.
                length = old_length + 1;
                first = chunk[(at - old_length) & chunk_mask];
                if (fill + length > chunk_room) [[unlikely]] {
                    out = d.write_at_chunk_end(old_code, make_place(at - old_length, old_length), true, first, out,
                                               clear_code, next_free);
                    if (d.refused)
                        return ImageEnd::sink_refused;
                } else {
                    uint8_t* const to = chunk + fill;
                    if (fill >= old_length) [[likely]]
                        copy_steps(to, to - old_length, old_length);
                    else
                        d.write_string(old_code, make_place(at - old_length, old_length), at, to, clear_code);
                    to[old_length] = first;
                    out += length;
                }
            } else if (code == clear_code) {
                break;
            } else {
                if (code == end_code)
                    end_code_read(d.sub_blocks.file);
                goto data_ended;  // a code past the next free one
            }

            if (next_free < table_entries) [[likely]] {
                // The old string and this one's first character: written
                // side by side where the old string starts.
                store16(d.prefix, next_free, old_code);
                d.suffix[next_free] = first;
                places[next_free] = place_at(at - old_length, old_length + 1);
                ++next_free;
                if (next_free > code_masks[code_size] && code_size < max_code_size)
                    ++code_size;
            }
            old_code = code;
            old_length = length;
        }
    }
data_ended:
    if (d.refused)
        return ImageEnd::sink_refused;
    if ((out & chunk_mask) > 0) {
        static_assert(gif_rules::partial_chunk_shown);
        if (!d.window.take(chunk, out & chunk_mask))
            return ImageEnd::sink_refused;
    }
    return ImageEnd::decoded;
}

// The form of the loop of common codes the next images are decoded with.
LoopForm selected_form = DOSGFX_GIF_LOOP_ASM ? LoopForm::instructions : LoopForm::cxx;

template <bool Instructions>
ImageEnd decode_with(Decoder& d, int min_code_size)
{
    static_assert(gif_rules::lowest_min_code_size == 2 && gif_rules::highest_min_code_size == 8);
    switch (min_code_size) {
    case 2: return decode_codes<2, Instructions>(d);
    case 3: return decode_codes<3, Instructions>(d);
    case 4: return decode_codes<4, Instructions>(d);
    case 5: return decode_codes<5, Instructions>(d);
    case 6: return decode_codes<6, Instructions>(d);
    case 7: return decode_codes<7, Instructions>(d);
    default: return decode_codes<8, Instructions>(d);
    }
}

// Selects the current VBE mode again, keeping display memory, so that window
// A starts at position 0.
void reselect_vbe_mode()
{
    RealRegs regs;
    regs.ax = bios::vbe_current_mode;
    real_interrupt(bios::video, &regs, &regs);
    regs.bx = static_cast<uint16_t>(regs.bx | gif_rules::keep_display_memory);
    regs.ax = bios::vbe_set_mode;
    real_interrupt(bios::video, &regs, &regs);
}

}  // namespace

namespace gif {

ImageEnd decode_image(GifFile& file, int min_code_size, PixelSink& sink)
{
    file.set_data_end(GifFile::DataEnd::among_sub_blocks);
    HostBlocks<1> blocks;
    if (!blocks.take({working_bytes}))
        return ImageEnd::no_blocks;
    if (min_code_size < gif_rules::lowest_min_code_size || min_code_size > gif_rules::highest_min_code_size)
        return ImageEnd::decoded;

    uint8_t* const bytes = blocks.bytes(0).data();
    auto part = [bytes](WorkingPart p) { return bytes + working_part_offset(p); };
    Decoder d({file, far_advance(blocks.pointer(0), working_part_offset(block_buffer)), part(block_buffer)}, sink,
              part(output_chunk), part(decode_stack), part(suffix_table), part(prefix_table));
#if DOSGFX_GIF_LOOP_ASM
    if (selected_form == LoopForm::instructions)
        return decode_with<true>(d, min_code_size);
#endif
    return decode_with<false>(d, min_code_size);
}

uint32_t decoder_working_bytes()
{
    return working_bytes;
}

bool loop_form_available(LoopForm form)
{
    return form == LoopForm::cxx || DOSGFX_GIF_LOOP_ASM;
}

bool set_loop_form(LoopForm form)
{
    if (!loop_form_available(form))
        return false;
    selected_form = form;
    return true;
}

LoopForm loop_form()
{
    return selected_form;
}

}  // namespace gif

namespace {

bool gif_show_file(FarPtr name, bool banked)
{
    Display display;
    display.window = segment_table().graphics_window;
    display.banked = banked;
    if (!display.window)
        return false;  // no segment table: nowhere to draw

    HostBlocks<1> palette_block;
    if (!palette_block.take({palette_bytes}))
        return false;
    GifFile file;
    if (banked)
        reselect_vbe_mode();
    if (!file.open(name))
        return false;
    const int handle = file.handle();

    // The header goes into the palette buffer; only its flags byte is used.
    const FarPtr palette = palette_block.pointer(0);
    const std::span<uint8_t> colours = palette_block.bytes(0);
    if (host_file_read(handle, palette, header_size) < static_cast<int32_t>(header_size))
        return false;
    const uint8_t flags = colours[header_flags];
    if (flags & colour_table_flag) {
        const uint32_t table = colour_table_bytes(flags);
        if (host_file_read(handle, palette, table) < static_cast<int32_t>(table))
            return false;
        for (uint32_t i = 0; i < table; ++i)
            colours[i] = bios::dac_component(colours[i]);
        std::memset(colours.data() + table, 0, palette_bytes - table);
        load_dac_block(palette, palette_registers);
    }
    // Without a global colour table the DAC keeps what it holds.
    palette_block.release();

    for (;;) {
        const int introducer = read_byte(file);
        if (introducer == image_separator) {
            if (file.read_structure(descriptor_size) < static_cast<int32_t>(descriptor_size))
                return false;
            const uint8_t image_flags = file.structure(descriptor_flags);
            if ((image_flags & colour_table_flag) &&
                host_file_seek(handle, static_cast<int32_t>(colour_table_bytes(image_flags)), seek_from_current) ==
                    -1)
                return false;  // the local colour table is skipped
            const int min_code_size = read_byte(file);
            if (min_code_size < 0)
                return false;
            Window window(display);
            if (decode_image(file, min_code_size, window) != ImageEnd::decoded)
                return false;  // no room for the working blocks, or the window refused
        } else if (introducer == extension_introducer) {
            if (read_byte(file) < 0)  // the label
                return false;
            if (!skip_sub_blocks(file))
                return false;
        } else {
            // The trailer, the end of the file or any other byte ends the walk.
            return true;
        }
    }
}

void show(bool banked)
{
    host_return_logical(gif_show_file(host_param_string(1), banked));
}

}  // namespace

void GIFSHOWVES()
{
    show(true);
}

void GIFSHOW()
{
    show(false);
}

}  // namespace dosgfx
