#include "pc/png.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <vector>

#include "pc/replace_file.h"

namespace pc {

namespace {

// libpng reports errors by longjmp; nothing with a destructor may live
// between setjmp and the calls that can jump.
// Where the encoder's bytes go: a file, or a buffer in memory.
void append_bytes(png_structp png, png_bytep data, png_size_t length)
{
    // The pointer is the buffer encode() registered with png_set_write_fn; libpng calls this
    // repeatedly with successive pieces.
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void flush_nothing(png_structp) {}

std::vector<png_bytep> rows_of(const Image& image)
{
    std::vector<png_bytep> rows(static_cast<size_t>(image.height));
    // Rows are packed at three bytes a pixel: with width 320, row 2 starts at byte 1920. The
    // pointers borrow the image's memory, so the image must outlive them.
    for (size_t y = 0; y < rows.size(); ++y)
        rows[y] = const_cast<png_bytep>(image.rgb.data() + y * static_cast<size_t>(image.width) * 3);
    return rows;
}

bool encode(const Image& image, std::FILE* file, std::vector<uint8_t>* buffer, const std::vector<png_bytep>& rows)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr)
        return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    if (file != nullptr)
        png_init_io(png, file);
    else
        png_set_write_fn(png, buffer, append_bytes, flush_nothing);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Fast rather than small: zlib's quickest level with the Sub filter on
    // every row writes a 1920x1080 screenshot about five times faster than
    // the defaults (level 6, a filter chosen per row) for about 15 % more
    // bytes; the compressing was most of a headless view's time.
    png_set_compression_level(png, 1);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_write_info(png, info);
    png_write_image(png, const_cast<png_bytepp>(rows.data()));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool write_png(const Image& image, const std::string& path)
{
    if (!image.valid() || path.empty())
        return false;
    const std::vector<uint8_t> bytes = encode_png(image);
    return !bytes.empty() && replace_file(path, bytes);
}

std::vector<uint8_t> encode_png(const Image& image)
{
    std::vector<uint8_t> bytes;
    if (!image.valid())
        return bytes;
    const std::vector<png_bytep> rows = rows_of(image);
    if (!encode(image, nullptr, &bytes, rows))
        bytes.clear();
    return bytes;
}

}  // namespace pc
