// PNG files of rendered images, written with libpng.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pc/display.h"

namespace pc {

// Writes `image` as an 8-bit RGB PNG. False (and no file left behind) when
// the image is not valid or the file cannot be written.
[[nodiscard]] bool write_png(const Image& image, const std::string& path);

// The bytes of `image` as an 8-bit RGB PNG file; empty when the image is not
// valid.
std::vector<uint8_t> encode_png(const Image& image);

}  // namespace pc
