// PNG files of rendered images, written with libpng.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pc/display.h"

namespace pc {

// Writes `image` as an 8-bit RGB PNG, through pc/replace_file.h: false when
// the image is not valid or the file cannot be written, and then an old file
// of that name is as it was and nothing else is left behind.
[[nodiscard]] bool write_png(const Image& image, const std::string& path);

// The bytes of `image` as an 8-bit RGB PNG file; empty when the image is not
// valid.
std::vector<uint8_t> encode_png(const Image& image);

}  // namespace pc
