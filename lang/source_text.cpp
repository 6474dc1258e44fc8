#include "lang/source_text.h"

#include <array>
#include <cstdio>

#include "host/ascii.h"
#include "host/cp437.h"
#include "lang/diagnostics.h"

namespace dosgfx::lang {

namespace {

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
    // A text of ASCII alone (most are) reads the same either way.
    unsigned char any = 0;
    for (char c : text)
        any |= static_cast<unsigned char>(c);
    if ((any & 0x80) == 0)
        return false;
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
    // The letters and lines first, then the control bytes' pictures.
    for (size_t i = 0x80; i < cp437_glyphs.size(); ++i)
        if (cp437_glyphs[i] == cp)
            return static_cast<uint8_t>(i);
    for (size_t i = 1; i < 0x20; ++i)
        if (cp437_glyphs[i] == cp)
            return static_cast<uint8_t>(i);
    if (cp437_glyphs[0x7F] == cp)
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
