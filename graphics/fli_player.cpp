// FLIPLAY: an FLI or FLC file of the C: drive walked frame by frame, each
// frame's chunks decoded into a frame buffer and a palette, the frame copied
// to the screen and the palette to the DAC when it is the frame's time.
//
// File layout (little-endian): a 128-byte header, then frame records, each a
// 16-byte header (dword size including the header, word type, word chunk
// count) and its chunks (dword size including the 6-byte chunk header, word
// type, data). After the header's frame count of frames the file may hold one
// more, the ring frame, which turns the last frame back into the first; a
// play that goes round again goes on from frame 1. Without a ring frame it
// starts again at frame 0.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "graphics/flc_chunks.h"
#include "graphics/fli.h"
#include "graphics/fli_screen.h"
#include "graphics/frame_clock.h"
#include "graphics/host_blocks.h"
#include "graphics/palette.h"
#include "host/host_api.h"

namespace dosgfx {

namespace {

// The file header.
constexpr uint32_t file_header_size = 128;
constexpr uint32_t header_magic = 4;
constexpr uint32_t header_frames = 6;
constexpr uint32_t header_width = 8;
constexpr uint32_t header_height = 10;
constexpr uint32_t header_depth = 12;
constexpr uint32_t header_speed = 16;  // FLI: word, 1/70 s; FLC: dword, milliseconds
constexpr uint16_t fli_magic = 0xAF11;
constexpr uint16_t flc_magic = 0xAF12;
// FLC pixel depths of one byte a pixel (some writers leave the field 0).
constexpr uint16_t depth_unset = 0;
constexpr uint16_t depth_8 = 8;
constexpr uint64_t fli_speed_units_per_second = 70;
constexpr uint64_t flc_speed_units_per_second = 1000;
// A speed field past this is damage, not a slide show: no frame stays up
// longer than 10 seconds.
constexpr uint64_t longest_frame_cycles = 10 * pit_cycles_per_second;

// Frame records.
constexpr uint32_t frame_header_size = 16;
constexpr uint32_t frame_size_field = 0;
constexpr uint32_t frame_type_field = 4;
constexpr uint32_t frame_chunks_field = 6;
constexpr uint16_t frame_type = 0xF1FA;
constexpr uint16_t prefix_type = 0xF100;  // FLC settings record: skipped

// Chunks.
constexpr uint32_t chunk_header_size = 6;
enum ChunkType : uint16_t {
    chunk_color_256 = 4,   // FLC: 256-level colours
    chunk_word_delta = 7,  // FLC: word-oriented delta
    chunk_color_64 = 11,
    chunk_lc = 12,
    chunk_black = 13,
    chunk_brun = 15,
    chunk_copy = 16,       // the frame's pixels uncompressed
    chunk_stamp = 18,      // FLC: a thumbnail, not shown
};

constexpr int seek_from_start = 0;
constexpr int seek_from_end = 2;

FliFrameListener frame_listener = nullptr;
void* frame_listener_context = nullptr;

uint16_t load16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t load32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0] | (p[1] << 8) | (p[2] << 16)) | (static_cast<uint32_t>(p[3]) << 24);
}

struct Animation {
    bool flc = false;
    uint32_t frames = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint64_t frame_cycles = 0;  // time from one frame to the next
};

// The file, closed on every way out, and its size.
class AnimationFile {
public:
    AnimationFile() = default;
    AnimationFile(const AnimationFile&) = delete;
    AnimationFile& operator=(const AnimationFile&) = delete;
    ~AnimationFile()
    {
        if (handle_ != -1)
            host_file_close(handle_);
    }

    bool open(FarPtr name)
    {
        handle_ = name ? host_file_open(name, file_read_deny_none) : -1;
        if (handle_ == -1)
            return false;
        const int32_t size = host_file_seek(handle_, 0, seek_from_end);
        if (size < 0 || host_file_seek(handle_, 0, seek_from_start) != 0)
            return false;
        size_ = static_cast<uint32_t>(size);
        return true;
    }
    uint32_t size() const { return size_; }

    // Reads `count` bytes from `offset`: false when fewer are there.
    bool read(uint32_t offset, void* to, uint32_t count)
    {
        if (host_file_seek(handle_, static_cast<int32_t>(offset), seek_from_start) != static_cast<int32_t>(offset))
            return false;
        return host_file_read(handle_, to, count) == static_cast<int32_t>(count);
    }
    bool read(uint32_t offset, FarPtr to, uint32_t count)
    {
        if (host_file_seek(handle_, static_cast<int32_t>(offset), seek_from_start) != static_cast<int32_t>(offset))
            return false;
        return host_file_read(handle_, to, count) == static_cast<int32_t>(count);
    }

private:
    int handle_ = -1;
    uint32_t size_ = 0;
};

bool read_header(AnimationFile& file, Animation* animation)
{
    std::array<uint8_t, file_header_size> header{};
    if (!file.read(0, header.data(), file_header_size))
        return false;
    const uint16_t magic = load16(&header[header_magic]);
    if (magic != fli_magic && magic != flc_magic)
        return false;
    animation->flc = magic == flc_magic;
    animation->frames = load16(&header[header_frames]);
    animation->width = load16(&header[header_width]);
    animation->height = load16(&header[header_height]);
    const uint16_t depth = load16(&header[header_depth]);
    if (animation->flc && depth != depth_unset && depth != depth_8)
        return false;
    const uint64_t speed = animation->flc ? load32(&header[header_speed]) : load16(&header[header_speed]);
    const uint64_t per_second = animation->flc ? flc_speed_units_per_second : fli_speed_units_per_second;
    animation->frame_cycles = std::min(speed * pit_cycles_per_second / per_second, longest_frame_cycles);
    return animation->frames > 0 && animation->width > 0 && animation->height > 0;
}

// What reading the next frame record found.
enum class Record : uint8_t {
    frame,  // a frame, its chunks in the body buffer
    end,    // the file ends (or holds something else) where a frame could start
    bad,    // a record whose size is below its header
};

// The frame being decoded: its pixels and palette, and whether the palette
// has changed since it last went to the DAC.
struct Picture {
    uint8_t* pixels = nullptr;
    uint32_t size = 0;
    uint8_t* palette = nullptr;
    bool palette_changed = false;
};

class Player {
public:
    Player(AnimationFile& file, const Animation& animation, FliScreen& screen)
        : file_(file), animation_(animation), screen_(screen)
    {
    }

    bool play(uint32_t times);

private:
    // Reads the frame record at `offset` (passing over prefix records) into
    // the body buffer; sets *next to the offset after it.
    Record read_frame(uint32_t offset, uint32_t* next);
    // Applies the chunks of the frame in the body buffer; false when the
    // frame's structure is bad (decoding stops there).
    bool decode_frame();
    bool decode_chunk(uint16_t type, const uint8_t* data, uint32_t size);
    // Waits for the frame's time and shows it; false when a key or the
    // listener ends the play.
    bool show_frame();

    AnimationFile& file_;
    const Animation& animation_;
    FliScreen& screen_;
    HostBlocks<2> picture_blocks_;  // pixels, palette
    HostBlocks<1> body_block_;      // the chunks of one frame
    uint32_t body_capacity_ = 0;
    uint32_t body_size_ = 0;        // bytes of the frame read
    uint32_t chunk_count_ = 0;
    bool body_cut_ = false;         // the frame's size passes the end of the file
    Picture picture_;
    FrameClock clock_;
    uint64_t shown_at_ = 0;
    uint32_t frames_shown_ = 0;
};

Record Player::read_frame(uint32_t offset, uint32_t* next)
{
    for (;;) {
        std::array<uint8_t, frame_header_size> header{};
        if (offset > file_.size() || file_.size() - offset < frame_header_size ||
            !file_.read(offset, header.data(), frame_header_size))
            return Record::end;
        const uint32_t size = load32(&header[frame_size_field]);
        const uint16_t type = load16(&header[frame_type_field]);
        if (type != frame_type && type != prefix_type)
            return Record::end;
        if (size < frame_header_size)
            return Record::bad;
        if (type == prefix_type) {
            if (size > file_.size() - offset)
                return Record::end;
            offset += size;
            continue;
        }
        const uint32_t body = size - frame_header_size;
        const uint32_t there = file_.size() - offset - frame_header_size;
        body_cut_ = body > there;
        body_size_ = std::min(body, there);
        chunk_count_ = load16(&header[frame_chunks_field]);
        if (body_size_ > body_capacity_) {
            body_block_.release();
            body_capacity_ = 0;
            if (!body_block_.take({body_size_}))
                return Record::bad;
            body_capacity_ = body_size_;
        }
        if (body_size_ > 0 && !file_.read(offset + frame_header_size, body_block_.pointer(0), body_size_))
            return Record::bad;
        *next = body_cut_ ? file_.size() : offset + size;
        return Record::frame;
    }
}

bool Player::decode_chunk(uint16_t type, const uint8_t* data, uint32_t size)
{
    const uint32_t width = animation_.width;
    switch (type) {
    case chunk_color_64:
        fli_color_to_palette(data, size, picture_.palette);
        picture_.palette_changed = true;
        return true;
    case chunk_lc:
        fli_decode_lc(data, size, picture_.pixels, picture_.size, width);
        return true;
    case chunk_black:
        std::memset(picture_.pixels, 0, picture_.size);
        return true;
    case chunk_brun:
        fli_decode_brun(data, size, picture_.pixels, picture_.size, static_cast<uint16_t>(animation_.height), width);
        return true;
    case chunk_copy:
        std::memcpy(picture_.pixels, data, std::min(size, picture_.size));
        return true;
    case chunk_color_256:
        if (!animation_.flc)
            return false;
        flc_color256_to_palette(data, size, picture_.palette);
        picture_.palette_changed = true;
        return true;
    case chunk_word_delta:
        if (!animation_.flc)
            return false;
        flc_decode_word_delta(data, size, picture_.pixels, picture_.size, width, width);
        return true;
    case chunk_stamp:
        return animation_.flc;
    default:
        return false;
    }
}

bool Player::decode_frame()
{
    const uint8_t* const body = body_size_ > 0 ? body_block_.bytes(0).data() : nullptr;
    uint32_t at = 0;
    for (uint32_t i = 0; i < chunk_count_; ++i) {
        if (body_size_ - at < chunk_header_size)
            return false;  // the frame ends before the chunks its header counts
        const uint32_t size = load32(body + at);
        const uint16_t type = load16(body + at + 4);
        if (size < chunk_header_size)
            return false;
        // A chunk that passes the end of its frame is decoded as far as the
        // frame goes, and ends the play.
        const uint32_t there = body_size_ - at;
        const bool cut = size > there;
        const uint32_t data_size = std::min(size, there) - chunk_header_size;
        if (!decode_chunk(type, body + at + chunk_header_size, data_size) || cut)
            return false;
        at += size;
    }
    return !body_cut_;
}

bool Player::show_frame()
{
    if (frames_shown_ > 0) {
        // Frames keep to the file's beat; one that comes more than a frame
        // late sets a new beat from now.
        const uint64_t due = shown_at_ + animation_.frame_cycles;
        if (clock_.wait_until(due))
            return false;
        const uint64_t now = clock_.now();
        shown_at_ = now - due < std::max<uint64_t>(animation_.frame_cycles, 1) ? due : now;
    } else {
        shown_at_ = clock_.now();
    }
    screen_.show(picture_.pixels, animation_.width, animation_.height);
    if (picture_.palette_changed) {
        load_dac_block(picture_blocks_.pointer(1), palette_registers);
        picture_.palette_changed = false;
    }
    const uint32_t frame = frames_shown_++;
    if (frame_listener != nullptr && !frame_listener(frame_listener_context, frame))
        return false;
    return true;
}

bool Player::play(uint32_t times)
{
    const uint32_t pixels = animation_.width * animation_.height;
    if (!picture_blocks_.take({pixels, palette_bytes}))
        return false;
    picture_.pixels = picture_blocks_.bytes(0).data();
    picture_.size = pixels;
    picture_.palette = picture_blocks_.bytes(1).data();
    std::memset(picture_.pixels, 0, pixels);
    // Colours the file never sets are those the DAC holds, and the DAC is
    // loaded only when a colour chunk has changed something.
    read_dac_block(picture_blocks_.pointer(1), palette_registers);

    uint32_t offset = file_header_size;
    uint32_t first_frame = 0;   // offset of frame 0
    uint32_t second_frame = 0;  // offset of frame 1 (the ring frame's, with a single frame)
    bool ring = false;
    uint32_t index = 0;         // the next frame's number in the file; `frames` is the ring frame
    for (uint32_t pass = 1;;) {
        uint32_t next = 0;
        const Record record = read_frame(offset, &next);
        if (record == Record::bad)
            return false;
        if (record == Record::frame) {
            if (index == 0)
                first_frame = offset;
            else if (index == 1)
                second_frame = offset;
            ring = ring || index == animation_.frames;
            const bool whole = decode_frame();
            if (!show_frame() || !whole)
                return false;
            ++index;
            offset = next;
            if (index <= animation_.frames)
                continue;  // the ring frame is still to come
        } else if (index < animation_.frames) {
            return false;  // the file ends before its last frame
        }
        // A pass is over: after the ring frame, or after the last frame when
        // no ring frame follows it.
        if (pass == times)
            return true;
        ++pass;
        index = ring ? 1 : 0;
        offset = ring ? second_frame : first_frame;
    }
}

bool play_file(FarPtr name, int times)
{
    FliScreen screen;
    if (!screen.find())
        return false;
    AnimationFile file;
    if (!file.open(name))
        return false;
    Animation animation;
    if (!read_header(file, &animation))
        return false;
    if (animation.width > screen.width() || animation.height > screen.height())
        return false;
    Player player(file, animation, screen);
    return player.play(static_cast<uint32_t>(std::max(times, 1)));
}

}  // namespace

void set_fli_frame_listener(FliFrameListener listener, void* context)
{
    frame_listener = listener;
    frame_listener_context = context;
}

void FLIPLAY()
{
    const int times = host_param_type(2) == param_type::numeric ? host_param_int(2) : 1;
    host_return_logical(play_file(host_param_string(1), times) ? 1 : 0);
}

}  // namespace dosgfx
