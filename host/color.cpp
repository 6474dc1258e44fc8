#include "host/color.h"

#include "host/ascii.h"

namespace dosgfx {

namespace {

// Callers pass three bits only: 3 gives "BG", 6 gives "GR". 0 and 7 are tested first, as the bit
// tests would turn them into an empty string and "BGR".
std::string colour_letters(int colour)
{
    if (colour == 0)
        return "N";
    if (colour == 7)
        return "W";
    std::string text;
    if ((colour & 1) != 0)
        text += 'B';
    if ((colour & 2) != 0)
        text += 'G';
    if ((colour & 4) != 0)
        text += 'R';
    return text;
}

}  // namespace

std::optional<uint8_t> parse_color_pair(std::string_view text, size_t* index)
{
    size_t i = *index;
    unsigned colour = 0;
    bool fore = true;
    bool found = false;
    auto add = [&](unsigned bits) { colour |= fore ? bits : bits << 4; };
    for (; i < text.size() && text[i] != ','; ++i) {
        char c = ascii_upper(text[i]);
        bool known = true;
        switch (c) {
        case '*':
            colour |= 0x80;
            break;
        case '+':
            colour |= 0x08;
            break;
        case '/':
            fore = false;
            break;
        case 'B':
            add(1);
            break;
        case 'G':
            add(2);
            break;
        case 'R':
            add(4);
            break;
        case 'W':
            add(7);
            break;
        case 'N':
            // OR-ing cannot remove a colour, so N clears the three colour bits of the current half
            // and leaves bits 3 and 7 alone.
            colour &= fore ? ~0x07u : ~0x70u;
            break;
        case 'U':
            colour = fore ? (colour & ~0x07u) | 0x01 : (colour & ~0x70u) | 0x10;
            break;
        case 'I':
            colour = (colour & 0x88) | 0x70;
            fore = false;
            break;
        case 'X':
            colour &= 0x88;
            break;
        default:
            if (c >= '0' && c <= '9') {
                // Only the low four bits count; keeping the sum in them as
                // the digits come cannot overflow on a long number.
                unsigned n = 0;
                for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
                    n = (n * 10 + static_cast<unsigned>(text[i] - '0')) & 0x0F;
                --i;  // the loop's own step moves past the last digit
                // Replaces the whole nibble, bit 3 or 7 included, so order matters: "+7" gives
                // 0x07 but "7+" gives 0x0F.
                colour = fore ? (colour & 0xF0) | n : (colour & 0x0F) | (n << 4);
            } else {
                known = false;  // spaces and the like are ignored
            }
            break;
        }
        // A lone '/' counts as known, so "/" yields 0x00 and not an empty pair.
        found = found || known;
    }
    *index = i < text.size() ? i + 1 : i;
    if (!found)
        return std::nullopt;
    return static_cast<uint8_t>(colour);
}

void ColorSetting::apply(std::string_view text)
{
    selected = color_slot::standard;
    if (text.empty()) {
        slots = default_slots();
        return;
    }
    size_t index = 0;
    size_t slot = 0;
    while (index < text.size()) {
        auto pair = parse_color_pair(text, &index);
        if (pair) {
            if (slot >= slots.size())
                slots.resize(slot + 1, 0x00);
            slots[slot] = *pair;
            if (slot == color_slot::enhanced)
                slots[color_slot::unselected] = *pair;
        }
        ++slot;
    }
}

std::string ColorSetting::text() const
{
    std::string out;
    for (size_t i = 0; i < slots.size(); ++i) {
        if (i != 0)
            out += ',';
        out += attribute_text(slots[i]);
    }
    return out;
}

std::string attribute_text(uint8_t attribute)
{
    std::string text = colour_letters(attribute & 7);
    if ((attribute & 0x08) != 0)
        text += '+';
    text += '/';
    text += colour_letters((attribute >> 4) & 7);
    if ((attribute & 0x80) != 0)
        text += '*';
    return text;
}

}  // namespace dosgfx
