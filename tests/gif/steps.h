// What showing a file does that can be seen from outside, one step at a time:
// the host file reads and seeks, the video BIOS calls and the copies into the
// graphics window. The viewer (watched by GifMachine) and the reference model
// both give their steps in this form, so that the two sequences compare
// whole.
#pragma once

#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>

namespace giftest {

struct Step {
    enum class Kind : uint8_t { read, seek, bios, copy };
    Kind kind = Kind::read;
    // read: bytes asked for, bytes read; seek: offset, origin; bios: AX and
    // the registers that function takes; copy: offset in the window, bytes.
    uint32_t a = 0, b = 0, c = 0;
    bool operator==(const Step&) const = default;
};

inline Step read_step(uint32_t asked, uint32_t got)
{
    return {Step::Kind::read, asked, got, 0};
}
inline Step seek_step(int32_t offset, int origin)
{
    return {Step::Kind::seek, static_cast<uint32_t>(offset), static_cast<uint32_t>(origin), 0};
}
inline Step copy_step(uint32_t offset, uint32_t count)
{
    return {Step::Kind::copy, offset, count, 0};
}
// A video BIOS call by its inputs: only those the function reads are kept.
inline Step bios_step(uint16_t ax, uint16_t bx, uint16_t cx, uint16_t dx)
{
    switch (ax) {
    case 0x4F02: return {Step::Kind::bios, ax, bx, 0};  // the mode
    case 0x4F05: return {Step::Kind::bios, ax, bx, dx};  // window, position
    case 0x1012: return {Step::Kind::bios, ax, bx, cx};  // first register, count
    default: return {Step::Kind::bios, ax, 0, 0};
    }
}

inline std::string describe(const Step& s)
{
    auto hex = [](uint32_t v) {
        char text[16];
        std::snprintf(text, sizeof text, "%04Xh", v);
        return std::string(text);
    };
    switch (s.kind) {
    case Step::Kind::read: return "read " + std::to_string(s.a) + " -> " + std::to_string(s.b);
    case Step::Kind::seek: return "seek " + std::to_string(static_cast<int32_t>(s.a)) + " from " + std::to_string(s.b);
    case Step::Kind::bios: return "int 10h " + hex(s.a) + " " + hex(s.b) + " " + hex(s.c);
    case Step::Kind::copy: return "copy " + std::to_string(s.b) + " to window +" + hex(s.a);
    }
    return "?";
}

inline void PrintTo(const Step& s, std::ostream* os)
{
    *os << describe(s);
}

}  // namespace giftest
