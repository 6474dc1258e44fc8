#include "graphics/gif.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <span>

#include "graphics/palette.h"
#include "graphics/video.h"
#include "host/cpu.h"
#include "host/far_ptr.h"
#include "host/host.h"
#include "host/host_api.h"
#include "host/real_mode.h"

namespace dosgfx {

namespace {

// Video BIOS services (interrupt 10h) the viewer uses.
constexpr int video_bios = 0x10;
constexpr uint16_t fn_set_dac_block = 0x1012;    // BX first register, CX count, ES:DX RGB table
constexpr uint16_t vbe_set_mode = 0x4F02;        // BX mode; bit 15 keeps display memory
constexpr uint16_t vbe_current_mode = 0x4F03;    // BX <- current mode
constexpr uint16_t vbe_window_control = 0x4F05;  // BH 00h set, BL window, DX position
constexpr uint16_t vbe_keep_memory = 0x8000;
constexpr uint16_t window_a_set = 0x0000;  // BH = 00h (set position), BL = 00h (window A)

// The block structure of a GIF file (87a and 89a alike).
constexpr int image_separator = 0x2C;       // ','
constexpr int extension_introducer = 0x21;  // '!'
constexpr uint32_t header_size = 13;        // signature, version, screen descriptor
constexpr uint32_t header_flags = 10;
constexpr uint32_t descriptor_size = 9;  // left, top, width, height, flags
constexpr uint32_t descriptor_flags = 8;
constexpr uint8_t colour_table_flag = 0x80;  // bit 7: a colour table follows
constexpr uint8_t colour_table_size = 0x07;  // bits 0-2: 2^(n+1) entries
constexpr int seek_from_current = 1;

constexpr uint32_t colour_table_bytes(uint8_t flags)
{
    return 3u << ((flags & colour_table_size) + 1);
}

// LZW as GIF uses it: variable-width codes of up to 12 bits, packed least
// significant bit first, a table of 4096 strings.
constexpr int lowest_min_code_size = 2;
constexpr int highest_min_code_size = 8;
constexpr int max_code_size = 12;
constexpr int table_entries = 1 << max_code_size;
constexpr int no_code = -1;

// 2^n - 1 for n = 0..15: a code read with the current size n keeps the bits
// of entry n.
constexpr std::array<uint16_t, 16> code_masks = {
    0x0000, 0x0001, 0x0003, 0x0007, 0x000F, 0x001F, 0x003F, 0x007F,
    0x00FF, 0x01FF, 0x03FF, 0x07FF, 0x0FFF, 0x1FFF, 0x3FFF, 0x7FFF,
};

// The working blocks of one image, in the order they are taken and given
// back.
constexpr uint32_t chunk_size = 0x4000;  // decoded pixels on their way to the window
constexpr uint32_t block_buffer_size = 255;
constexpr uint32_t decode_stack_size = table_entries;
constexpr uint32_t suffix_table_size = table_entries;
constexpr uint32_t prefix_table_size = 2 * table_entries;  // 16-bit entries
constexpr std::array<uint32_t, 5> working_block_sizes = {
    chunk_size, block_buffer_size, decode_stack_size, suffix_table_size, prefix_table_size,
};
enum WorkingBlock : size_t { output_chunk, block_buffer, decode_stack, suffix_table, prefix_table };

// The window moves in steps of 64 KB (the granularity of window A), four
// chunks each.
constexpr uint16_t chunks_per_step = 0x10000 / chunk_size;

// Movable host blocks taken together and given back together: all unlocked
// first, then all freed, each in the order they were taken. A block that
// cannot be had leaves none taken.
template <size_t N>
class HostBlocks {
public:
    HostBlocks() = default;
    HostBlocks(const HostBlocks&) = delete;
    HostBlocks& operator=(const HostBlocks&) = delete;
    ~HostBlocks() { release(); }

    [[nodiscard]] bool take(const std::array<uint32_t, N>& sizes)
    {
        for (size_t i = 0; i < N; ++i) {
            try {
                handles_[i] = host_block_alloc(sizes[i], 0);
            } catch (const HostError&) {
                handles_[i] = 0;  // the host has no room: not a fault of ours
            }
            if (handles_[i] == 0) {
                release();
                return false;
            }
            allocated_ = i + 1;
        }
        for (size_t i = 0; i < N; ++i) {
            pointers_[i] = host_block_lock(handles_[i]);
            if (!pointers_[i]) {
                release();
                return false;
            }
            locked_ = i + 1;
            spans_[i] = far_span(pointers_[i], 0, sizes[i]);
        }
        return true;
    }

    void release()
    {
        for (size_t i = 0; i < locked_; ++i)
            host_block_unlock(handles_[i]);
        for (size_t i = 0; i < allocated_; ++i)
            host_block_free(handles_[i]);
        locked_ = allocated_ = 0;
    }

    FarPtr pointer(size_t i) const { return pointers_[i]; }
    std::span<uint8_t> bytes(size_t i) const { return spans_[i]; }

private:
    std::array<BlockHandle, N> handles_{};
    std::array<FarPtr, N> pointers_{};
    std::array<std::span<uint8_t>, N> spans_{};
    size_t allocated_ = 0;
    size_t locked_ = 0;
};

// The file being shown: its handle, closed on every way out, and a small
// local buffer for the bytes of the block structure (introducers, labels,
// size bytes, image descriptors).
class GifFile {
public:
    static constexpr uint32_t buffer_size = 16;

    GifFile() = default;
    GifFile(const GifFile&) = delete;
    GifFile& operator=(const GifFile&) = delete;
    ~GifFile()
    {
        if (handle_ != -1)
            host_file_close(handle_);
    }

    bool open(FarPtr name)
    {
        handle_ = name ? host_file_open(name, file_read_deny_none) : -1;
        return handle_ != -1;
    }
    int handle() const { return handle_; }

    // Reads up to buffer_size bytes of structure; returns the count read.
    int32_t read_structure(uint32_t count) { return host_file_read(handle_, buffer_.data(), count); }
    uint8_t structure(uint32_t i) const { return buffer_[i]; }

private:
    int handle_ = -1;
    std::array<uint8_t, buffer_size> buffer_{};
};

// The next byte of the file, or -1 when the read delivers none.
int gif_read_byte(GifFile& file)
{
    if (file.read_structure(1) < 1)
        return -1;
    return file.structure(0);
}

// What lasts from one image of a file to the next.
struct Display {
    FarPtr window;         // the graphics window, A000:0000, 64 KB
    bool banked = false;   // VBE mode: move window A every 64 KB
    uint16_t bank = 0;     // position window A was last given (0 after the mode set)
};

void set_window_position(Display& display, uint16_t bank)
{
    RealRegs regs;
    regs.ax = vbe_window_control;
    regs.bx = window_a_set;
    regs.dx = bank;
    cpu_disable_interrupts();
    real_interrupt(video_bios, &regs, &regs);
    cpu_enable_interrupts();
    display.bank = bank;
}

// Where an image's chunks go: the window position after each copy, moving the
// bank every 64 KB.
class Window {
public:
    explicit Window(Display& display) : display_(display) {}

    // Copies the first `count` bytes of the chunk to the window position.
    void copy(const uint8_t* chunk, uint32_t count)
    {
        // Every image starts at bank 0, also when an earlier image of the
        // file left the window elsewhere.
        if (!started_ && display_.banked && display_.bank != 0)
            set_window_position(display_, 0);
        started_ = true;
        far_copy_in(display_.window, position_, chunk, count);
    }

    // A full chunk was copied: the next position, 16 KB on, wrapping at
    // 64 KB; banked, the next bank after every fourth chunk.
    void advance()
    {
        ++chunks_since_start_;
        position_ = static_cast<uint16_t>(chunks_since_start_ * chunk_size);
        if (display_.banked && ++chunks_in_step_ >= chunks_per_step) {
            ++bank_;
            chunks_in_step_ = 0;
            set_window_position(display_, bank_);
            position_ = 0;
            chunks_since_start_ = 0;
        }
    }

private:
    Display& display_;
    uint16_t position_ = 0;  // offset in the window
    uint16_t chunks_since_start_ = 0;
    uint16_t chunks_in_step_ = 0;
    uint16_t bank_ = 0;
    bool started_ = false;
};

// Reads the next data sub-block into the block buffer: its size, or 0 when
// the data end there (a terminator, the end of the file, a short sub-block).
uint32_t fetch_sub_block(GifFile& file, FarPtr buffer)
{
    const int size = gif_read_byte(file);
    if (size < 1)
        return 0;
    if (host_file_read(file.handle(), buffer, static_cast<uint32_t>(size)) < size)
        return 0;
    return static_cast<uint32_t>(size);
}

enum class ImageEnd : uint8_t { decoded, no_blocks };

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

// For each code, the length of its string (high 16 bits) and where in the
// chunk that string was last written (low 16 bits), so that it can be copied
// from there instead of being walked through the tables; not_in_chunk once the
// chunk has gone to the window.
constexpr uint32_t not_in_chunk = 0xFFFF;
using StringPlaces = std::array<uint32_t, table_entries>;

constexpr uint32_t string_length(uint32_t place)
{
    return place >> 16;
}
constexpr uint32_t string_at(uint32_t place)
{
    return place & 0xFFFF;
}
constexpr uint32_t make_place(uint32_t length, uint32_t at)
{
    return (length << 16) | at;
}

// Writes the string of `code` back to front, ending just before `end`,
// through the prefix and suffix tables; returns its first character.
int walk_string(int code, int clear_code, const uint8_t* suffix, const uint8_t* prefix, uint8_t* end)
{
    uint8_t* p = end - 1;
    while (code >= clear_code) {
        *p-- = suffix[code];
        code = load16(prefix, code);
    }
    *p = static_cast<uint8_t>(code);
    return code;
}

// Copies a full chunk to the window; the strings written in it are no longer
// there to copy from.
void flush_chunk(Window& window, const uint8_t* chunk, StringPlaces& places, int first_entry, int next_free)
{
    window.copy(chunk, chunk_size);
    window.advance();
    for (int c = first_entry; c < next_free; ++c)
        places[static_cast<size_t>(c)] |= not_in_chunk;
}

// Decodes one image's data sub-blocks from the current file position into the
// window. Every way the data end (the end code, a terminator or the end of the
// file before it, a short sub-block, a bad code) shows the pixels decoded up
// to there and leaves the file where the decoder stopped reading.
//
// Sub-blocks are fetched only when a code needs a bit beyond the bytes at
// hand, so the reads are those of a reader taking one byte at a time. A
// string is copied from where it was last written in the chunk when it is
// still there, and otherwise written back to front from the tables; one that
// would run past the chunk is built on the decode stack and passed on piece by
// piece.
ImageEnd gif_decode_image(GifFile& file, int min_code_size, Display& display)
{
    HostBlocks<5> blocks;
    if (!blocks.take(working_block_sizes))
        return ImageEnd::no_blocks;
    if (min_code_size < lowest_min_code_size || min_code_size > highest_min_code_size)
        return ImageEnd::decoded;

    Window window(display);
    uint8_t* const chunk = blocks.bytes(output_chunk).data();
    const FarPtr block_pointer = blocks.pointer(block_buffer);
    const uint8_t* const block = blocks.bytes(block_buffer).data();
    uint8_t* const stack = blocks.bytes(decode_stack).data();
    uint8_t* const suffix = blocks.bytes(suffix_table).data();
    uint8_t* const prefix = blocks.bytes(prefix_table).data();
    StringPlaces places;

    const int clear_code = 1 << min_code_size;
    const int end_code = clear_code + 1;
    const int first_entry = clear_code + 2;
    for (int c = 0; c < clear_code; ++c)
        places[static_cast<size_t>(c)] = make_place(1, not_in_chunk);
    int next_free = first_entry;
    int code_size = min_code_size + 1;  // the code limit is 2^code_size
    int old_code = no_code;
    int first_char = no_code;
    uint32_t old_at = not_in_chunk;  // where the old code's string starts in the chunk

    // The bit reader: bits not yet used, and the rest of the sub-block.
    uint64_t bits = 0;
    unsigned count = 0;
    const uint8_t* next = block;
    const uint8_t* end = block;
    uint32_t fill = 0;

    for (;;) {
        if (count < static_cast<unsigned>(code_size)) {
            for (;;) {
                if (end - next >= 8) {
                    uint64_t word;
                    std::memcpy(&word, next, sizeof word);
                    bits |= word << count;
                    next += (63 - count) >> 3;
                    count |= 56;
                } else {
                    while (count <= 56 && next < end) {
                        bits |= static_cast<uint64_t>(*next++) << count;
                        count += 8;
                    }
                }
                if (count >= static_cast<unsigned>(code_size))
                    break;
                const uint32_t n = fetch_sub_block(file, block_pointer);
                if (n == 0)
                    goto data_ended;
                next = block;
                end = block + n;
            }
        }
        const int code = static_cast<int>(bits & code_masks[static_cast<size_t>(code_size)]);
        bits >>= code_size;
        count -= static_cast<unsigned>(code_size);

        if (code == end_code) {
            // The byte after the end code is normally the terminator; a
            // careless encoder's next sub-block is read here the same way.
            gif_read_byte(file);
            break;
        }
        if (code > next_free)
            break;
        if (code == clear_code) {
            next_free = first_entry;
            code_size = min_code_size + 1;
            old_code = no_code;
            first_char = no_code;
            continue;
        }

        uint32_t at = fill;  // where this code's string starts
        if (code < clear_code) {
            // A literal: one pixel.
            first_char = code;
            chunk[fill++] = static_cast<uint8_t>(code);
        } else {
            // The string of a code in the table, or (the code not yet in
            // it) the old code's string and its own first character again.
            const bool repeat = code == next_free;
            if (repeat && old_code == no_code)
                break;
            const uint32_t place = places[static_cast<size_t>(repeat ? old_code : code)];
            const uint32_t copied = string_length(place);
            const uint32_t length = copied + (repeat ? 1 : 0);
            const uint32_t source = repeat ? old_at : string_at(place);
            if (fill + length <= chunk_size) {
                uint8_t* const dst = chunk + fill;
                if (source != not_in_chunk) {
                    if (copied <= 16 && fill + 16 <= chunk_size) {
                        uint8_t run[16];
                        std::memcpy(run, chunk + source, sizeof run);
                        std::memcpy(dst, run, sizeof run);
                    } else {
                        std::memcpy(dst, chunk + source, copied);
                    }
                } else {
                    walk_string(repeat ? old_code : code, clear_code, suffix, prefix, dst + copied);
                }
                if (repeat)
                    dst[copied] = static_cast<uint8_t>(first_char);
                else
                    first_char = dst[0];
                fill += length;
                if (!repeat)
                    places[static_cast<size_t>(code)] = make_place(length, at);
            } else {
                // Past the chunk's end: built on the decode stack first.
                assert(length <= decode_stack_size);
                if (repeat)
                    stack[copied] = static_cast<uint8_t>(first_char);
                first_char = walk_string(repeat ? old_code : code, clear_code, suffix, prefix, stack + copied);
                const uint8_t* from = stack;
                for (uint32_t left = length; left > 0;) {
                    const uint32_t n = std::min(left, chunk_size - fill);
                    std::memcpy(chunk + fill, from, n);
                    fill += n;
                    from += n;
                    left -= n;
                    if (fill == chunk_size) {
                        flush_chunk(window, chunk, places, first_entry, next_free);
                        fill = 0;
                        at = old_at = not_in_chunk;
                    }
                }
            }
        }
        if (fill == chunk_size) {
            flush_chunk(window, chunk, places, first_entry, next_free);
            fill = 0;
            at = old_at = not_in_chunk;
        }

        if (next_free < table_entries && old_code != no_code) {
            // The old string and this one's first character: written side
            // by side where the old string starts.
            store16(prefix, next_free, old_code);
            suffix[next_free] = static_cast<uint8_t>(first_char);
            places[static_cast<size_t>(next_free)] =
                make_place(string_length(places[static_cast<size_t>(old_code)]) + 1, old_at);
            ++next_free;
            if (next_free >= (1 << code_size) && code_size < max_code_size)
                ++code_size;
        }
        old_code = code;
        old_at = at;
    }
data_ended:
    if (fill > 0)
        window.copy(chunk, fill);
    return ImageEnd::decoded;
}

// Loads all 256 DAC registers from the palette buffer through the video BIOS.
void load_dac(FarPtr palette)
{
    CpuRegs regs;
    regs.ax = fn_set_dac_block;
    regs.bx = 0;
    regs.cx = palette_registers;
    regs.es = palette.selector;
    regs.dx = palette.offset;
    cpu_interrupt(video_bios, regs);
}

// Selects the current VBE mode again, keeping display memory, so that window
// A starts at position 0.
void reselect_vbe_mode()
{
    RealRegs regs;
    regs.ax = vbe_current_mode;
    real_interrupt(video_bios, &regs, &regs);
    regs.bx = static_cast<uint16_t>(regs.bx + vbe_keep_memory);
    regs.ax = vbe_set_mode;
    real_interrupt(video_bios, &regs, &regs);
}

// Skips the sub-blocks of an extension; false at the end of the file or when a
// seek fails.
bool skip_sub_blocks(GifFile& file)
{
    for (;;) {
        const int size = gif_read_byte(file);
        if (size == 0)
            return true;
        if (size < 0)
            return false;
        if (host_file_seek(file.handle(), size, seek_from_current) == -1)
            return false;
    }
}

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
            colours[i] = static_cast<uint8_t>(colours[i] >> 2);  // 8-bit to the DAC's 6 bits
        std::memset(colours.data() + table, 0, palette_bytes - table);
        load_dac(palette);
    }
    // Without a global colour table the DAC keeps what it holds.
    palette_block.release();

    for (;;) {
        const int introducer = gif_read_byte(file);
        if (introducer == image_separator) {
            if (file.read_structure(descriptor_size) < static_cast<int32_t>(descriptor_size))
                return false;
            const uint8_t image_flags = file.structure(descriptor_flags);
            if ((image_flags & colour_table_flag) &&
                host_file_seek(handle, static_cast<int32_t>(colour_table_bytes(image_flags)), seek_from_current) ==
                    -1)
                return false;  // the local colour table is skipped
            const int min_code_size = gif_read_byte(file);
            if (min_code_size < 0)
                return false;
            if (gif_decode_image(file, min_code_size, display) == ImageEnd::no_blocks)
                return false;
        } else if (introducer == extension_introducer) {
            if (gif_read_byte(file) < 0)  // the label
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
