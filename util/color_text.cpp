#include "util/color_text.h"

#include <string>

namespace dosgfx {

int parse_color_text(const char* text, ColorRecord* record)
{
    uint16_t position = 0;  // the parser moves it past the pair; not needed
    return host_color_parse(text == nullptr ? "" : text, &position, record);
}

int parse_color_text(FarPtr text, ColorRecord* record)
{
    std::string copy;
    if (text) {
        copy.resize(far_strlen(text));
        far_copy_out(copy.data(), text, 0, copy.size());
    }
    return parse_color_text(copy.c_str(), record);
}

}  // namespace dosgfx
