// PNG files of rendered images, written with libpng.
#pragma once

#include <string>

#include "pc/display.h"

namespace pc {

// Writes `image` as an 8-bit RGB PNG. False (and no file left behind) when
// the image is not valid or the file cannot be written.
[[nodiscard]] bool write_png(const Image& image, const std::string& path);

}  // namespace pc
