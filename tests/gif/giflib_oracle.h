// The independent decoder: giflib reads the same bytes, record by record, and
// gives each image's pixels in the order they are stored (interlaced images
// are not reordered: the library shows the stored stream too).
#pragma once

#include <gif_lib.h>

#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

namespace giftest {

struct OracleImage {
    int width = 0, height = 0;
    bool interlaced = false;
    bool local_colours = false;
    std::vector<uint8_t> pixels;  // stored order
};

struct OracleResult {
    bool ok = false;     // every record read without an error (the trailer may be missing)
    bool trailer = false;
    int error = 0;       // giflib's error code when not ok
    bool has_global = false;
    std::vector<uint8_t> global;  // 8-bit RGB triples
    std::vector<OracleImage> images;
};

namespace detail {
struct MemoryInput {
    std::span<const uint8_t> bytes;
    size_t position = 0;
};
inline int read_memory(GifFileType* gif, GifByteType* dst, int count)
{
    auto* in = static_cast<MemoryInput*>(gif->UserData);
    const size_t n = std::min(static_cast<size_t>(count), in->bytes.size() - in->position);
    std::memcpy(dst, in->bytes.data() + in->position, n);
    in->position += n;
    return static_cast<int>(n);
}
}  // namespace detail

inline OracleResult giflib_decode(std::span<const uint8_t> bytes)
{
    OracleResult result;
    detail::MemoryInput input{bytes, 0};
    int error = 0;
    GifFileType* gif = DGifOpen(&input, detail::read_memory, &error);
    if (gif == nullptr) {
        result.error = error;
        return result;
    }
    if (gif->SColorMap != nullptr) {
        result.has_global = true;
        for (int i = 0; i < gif->SColorMap->ColorCount; ++i) {
            const GifColorType c = gif->SColorMap->Colors[i];
            result.global.insert(result.global.end(), {c.Red, c.Green, c.Blue});
        }
    }
    bool ok = true;
    for (bool done = false; ok && !done;) {
        GifRecordType type;
        if (DGifGetRecordType(gif, &type) == GIF_ERROR) {
            // The end of the file where a record should start ends the file
            // as the trailer would.
            ok = gif->Error == D_GIF_ERR_READ_FAILED && input.position == bytes.size();
            break;
        }
        switch (type) {
        case IMAGE_DESC_RECORD_TYPE: {
            if (DGifGetImageDesc(gif) == GIF_ERROR) {
                ok = false;
                break;
            }
            OracleImage image;
            image.width = gif->Image.Width;
            image.height = gif->Image.Height;
            image.interlaced = gif->Image.Interlace;
            image.local_colours = gif->Image.ColorMap != nullptr;
            image.pixels.resize(static_cast<size_t>(image.width) * static_cast<size_t>(image.height));
            if (!image.pixels.empty()) {
                if (DGifGetLine(gif, image.pixels.data(), static_cast<int>(image.pixels.size())) == GIF_ERROR) {
                    ok = false;
                    break;
                }
            } else {
                // No pixels to ask for: pass over the image's data.
                int code_size = 0;
                GifByteType* block = nullptr;
                if (DGifGetCode(gif, &code_size, &block) == GIF_ERROR) {
                    ok = false;
                    break;
                }
                while (block != nullptr && DGifGetCodeNext(gif, &block) != GIF_ERROR) {
                }
            }
            result.images.push_back(std::move(image));
            break;
        }
        case EXTENSION_RECORD_TYPE: {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) {
                ok = false;
                break;
            }
            while (block != nullptr) {
                if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) {
                    ok = false;
                    break;
                }
            }
            break;
        }
        case TERMINATE_RECORD_TYPE:
            result.trailer = true;
            done = true;
            break;
        default:
            break;
        }
    }
    result.ok = ok;
    result.error = ok ? 0 : gif->Error;
    DGifCloseFile(gif, &error);
    return result;
}

// What a linear-stream viewer leaves on the screen after the oracle's images:
// each image from byte 0 of video memory, `wrap` bytes long (64 KB for the
// single window; the whole memory when banked).
inline std::vector<uint8_t> expected_screen(const OracleResult& decoded, std::vector<uint8_t> before, size_t wrap)
{
    for (const auto& image : decoded.images)
        for (size_t i = 0; i < image.pixels.size(); ++i)
            before[i % wrap] = image.pixels[i];
    return before;
}

// The DAC after the global colour table: each component shifted to 6 bits,
// the registers past the table black. Without a table: as it was.
inline std::vector<uint8_t> expected_dac(const OracleResult& decoded, std::vector<uint8_t> before)
{
    if (!decoded.has_global)
        return before;
    std::vector<uint8_t> dac(768, 0);
    for (size_t i = 0; i < decoded.global.size() && i < dac.size(); ++i)
        dac[i] = static_cast<uint8_t>(decoded.global[i] >> 2);
    return dac;
}

}  // namespace giftest
