// Colour texts (the host's "W+/B, N/W" notation) turned into colour records.
#pragma once

#include "host/far_ptr.h"
#include "host/host_api.h"

namespace dosgfx {

// The first foreground/background pair of a zero-terminated colour text into
// `record`, read by the host's parser from the text's first character.
// Nonzero when the text held a colour; the record is what the parser left in
// it either way. A null text reads as an empty one.
int parse_color_text(const char* text, ColorRecord* record);
// The same for a text in host memory (a lent parameter).
int parse_color_text(FarPtr text, ColorRecord* record);

}  // namespace dosgfx
