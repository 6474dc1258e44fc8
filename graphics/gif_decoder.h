// The GIF decoder's pieces that the library's two GIF viewers share: the file
// being read, the walk over sub-blocks, and the LZW decoder of one image's
// data, which hands its pixels, in the order the file gives them, to a sink.
// Not host-callable: graphics/gif.h names what the host registers.
#pragma once

#include <array>
#include <cstdint>

#include "host/far_ptr.h"
#include "host/host_api.h"

namespace dosgfx::gif {

// The block structure of a GIF file (87a and 89a alike).
inline constexpr int image_separator = 0x2C;       // ','
inline constexpr int extension_introducer = 0x21;  // '!'
inline constexpr int trailer = 0x3B;               // ';'
inline constexpr uint32_t header_size = 13;        // signature, version, screen descriptor
inline constexpr uint32_t header_flags = 10;
inline constexpr uint32_t header_background = 11;
inline constexpr uint32_t descriptor_size = 9;  // left, top, width, height, flags
inline constexpr uint32_t descriptor_flags = 8;
inline constexpr uint8_t colour_table_flag = 0x80;  // bit 7: a colour table follows
inline constexpr uint8_t interlace_flag = 0x40;     // image descriptor bit 6
inline constexpr uint8_t colour_table_size = 0x07;  // bits 0-2: 2^(n+1) entries
inline constexpr int seek_from_start = 0;
inline constexpr int seek_from_current = 1;

constexpr uint32_t colour_table_entries(uint8_t flags)
{
    return 1u << ((flags & colour_table_size) + 1);
}
constexpr uint32_t colour_table_bytes(uint8_t flags)
{
    return 3u * colour_table_entries(flags);
}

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

    // Where the last image's data left the file: just after their
    // terminator, at the end of the file, or among their sub-blocks, with
    // `data_bytes_left()` bytes of one still to come before the next size
    // byte.
    enum class DataEnd : uint8_t { terminated, end_of_file, among_sub_blocks };
    DataEnd data_end() const { return data_end_; }
    uint32_t data_bytes_left() const { return data_bytes_left_; }
    void set_data_end(DataEnd end, uint32_t bytes_left = 0)
    {
        data_end_ = end;
        data_bytes_left_ = bytes_left;
    }

private:
    int handle_ = -1;
    DataEnd data_end_ = DataEnd::among_sub_blocks;
    uint32_t data_bytes_left_ = 0;
    std::array<uint8_t, buffer_size> buffer_{};
};

// The next byte of the file, or -1 when the read delivers none.
int read_byte(GifFile& file);

// Skips the sub-blocks of an extension; false at the end of the file or when a
// seek fails.
bool skip_sub_blocks(GifFile& file);

// Where an image's pixels go, in the order the decoder makes them: full
// chunks of `chunk_pixels`, then the part of the last one decoded when the
// data end. Returning false stops the decoding (nothing more is handed on).
inline constexpr uint32_t chunk_pixels = 0x4000;
class PixelSink {
public:
    virtual bool take(const uint8_t* pixels, uint32_t count) = 0;

protected:
    ~PixelSink() = default;
};

// How an image's decoding ended: its data ended (in any of the ways that show
// the pixels decoded so far), the sink refused more, or the working blocks
// could not be had.
enum class ImageEnd : uint8_t { decoded, sink_refused, no_blocks };

// Decodes one image's data sub-blocks from the current file position (just
// after the minimum code size byte) into the sink, with fresh working blocks
// and decoder state; the file is left where the decoder stopped reading. A
// minimum code size outside 2..8 decodes nothing (see gif_rules.h).
ImageEnd decode_image(GifFile& file, int min_code_size, PixelSink& sink);

// The bytes of working memory decode_image takes from the host for an image.
uint32_t decoder_working_bytes();

// The loop of common codes exists as x86-64 instructions (in optimised
// builds without a sanitizer, where they are the default) and as C++ (every
// build). Both do the same thing step by step; the tests run either.
enum class LoopForm : uint8_t { instructions, cxx };
bool loop_form_available(LoopForm form);
// Selects the form for the decoding that follows; false (nothing changed)
// when this build has not that form.
bool set_loop_form(LoopForm form);
LoopForm loop_form();

}  // namespace dosgfx::gif
