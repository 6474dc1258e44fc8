#include "lang/source_text.h"

#include <array>
#include <cstdio>

#include "host/ascii.h"
#include "lang/diagnostics.h"

namespace dosgfx::lang {

namespace {

// The characters code page 437 shows for its bytes 128 to 255.
constexpr std::array<uint16_t, 128> high_half = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// The pictures code page 437 shows for the control bytes 1 to 31 (and 127),
// which a program can put on the screen as characters.
constexpr std::array<uint16_t, 32> low_glyphs = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};

// Characters written for the same picture: beta for the sharp s, the micro
// sign for mu, n-ary sum for sigma, the ohm sign for omega.
struct Alias {
    uint32_t code_point;
    uint8_t byte;
};
constexpr Alias aliases[] = {{0x03B2, 0xE1}, {0x03BC, 0xE6}, {0x2211, 0xE4}, {0x2126, 0xEA}, {0x2205, 0xED}, {0x2208, 0xEE}};

// Decodes one UTF-8 character at text[i]: its code point and length, or a
// length of 0 for a byte that does not start a valid one.
size_t decode(std::string_view text, size_t i, uint32_t& cp)
{
    auto b = [&](size_t k) { return static_cast<unsigned char>(text[i + k]); };
    unsigned char c = b(0);
    size_t len;
    uint32_t min;
    if (c < 0x80) {
        cp = c;
        return 1;
    }
    if ((c & 0xE0) == 0xC0) {
        len = 2;
        cp = c & 0x1Fu;
        min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
        len = 3;
        cp = c & 0x0Fu;
        min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
        len = 4;
        cp = c & 0x07u;
        min = 0x10000;
    } else {
        return 0;
    }
    if (i + len > text.size())
        return 0;
    for (size_t k = 1; k < len; ++k) {
        if ((b(k) & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (b(k) & 0x3Fu);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return len;
}

}  // namespace

std::optional<SourceEncoding> source_encoding_named(std::string_view name)
{
    std::string n = ascii_lower(name);
    if (n == "cp437")
        return SourceEncoding::cp437;
    if (n == "utf-8" || n == "utf8")
        return SourceEncoding::utf8;
    return std::nullopt;
}

bool looks_like_utf8(std::string_view text)
{
    bool high = false;
    for (size_t i = 0; i < text.size();) {
        uint32_t cp = 0;
        size_t len = decode(text, i, cp);
        if (len == 0)
            return false;
        high = high || len > 1;
        i += len;
    }
    return high;
}

std::optional<uint8_t> cp437_byte(uint32_t cp)
{
    if (cp < 0x80)
        return static_cast<uint8_t>(cp);
    for (size_t i = 0; i < high_half.size(); ++i)
        if (high_half[i] == cp)
            return static_cast<uint8_t>(0x80 + i);
    for (size_t i = 1; i < low_glyphs.size(); ++i)
        if (low_glyphs[i] == cp)
            return static_cast<uint8_t>(i);
    if (cp == 0x2302)
        return uint8_t{0x7F};
    for (const Alias& a : aliases)
        if (a.code_point == cp)
            return a.byte;
    return std::nullopt;
}

std::string source_to_cp437(std::string_view text, SourceEncoding encoding, const std::string& file)
{
    if (encoding == SourceEncoding::cp437 || (encoding == SourceEncoding::guess && !looks_like_utf8(text)))
        return std::string(text);
    std::string out;
    out.reserve(text.size());
    int line = 1;
    int column = 1;
    size_t i = 0;
    if (text.starts_with("\xEF\xBB\xBF"))
        i = 3;
    while (i < text.size()) {
        uint32_t cp = 0;
        size_t len = decode(text, i, cp);
        if (len == 0) {
            char buffer[160];
            std::snprintf(buffer, sizeof buffer, "syntax error: the byte %02Xh is not UTF-8 (read as UTF-8; --encoding cp437 reads the file as it is)",
                          static_cast<unsigned char>(text[i]));
            throw LangError(file, line, column, buffer);
        }
        if (len == 1) {
            out += text[i];
            if (text[i] == '\n') {
                ++line;
                column = 0;
            }
        } else {
            std::optional<uint8_t> byte = cp437_byte(cp);
            if (!byte) {
                char buffer[128];
                std::snprintf(buffer, sizeof buffer,
                              "syntax error: the character U+%04X has no form in code page 437 (the file is read as UTF-8)",
                              static_cast<unsigned>(cp));
                throw LangError(file, line, column, buffer);
            }
            out += static_cast<char>(*byte);
        }
        ++column;
        i += len;
    }
    return out;
}

}  // namespace dosgfx::lang
