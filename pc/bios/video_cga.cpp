// Pixels of the CGA graphics modes 04h/05h (2 bits a pixel) and 06h (1 bit)
// for the video BIOS's read and write pixel functions.
//
// The picture lies at B800h as a CGA keeps it: row y at (y & 1) * 2000h +
// (y / 2) * 80, the leftmost pixel in the highest bits of a byte. Bit 7 of the
// colour written XORs it in, as in the 16-colour modes.
#include "pc/bios/video_state.h"

namespace pc {

namespace {

constexpr uint16_t cga_segment = 0xB800;
constexpr uint16_t odd_rows = 0x2000;
constexpr uint16_t bytes_per_row = 80;

struct CgaPixel {
    uint16_t offset;  // in the B800h segment
    unsigned shift;   // of the pixel's lowest bit in the byte
    uint8_t mask;     // the pixel's bits, unshifted
};

CgaPixel locate(ModeKind kind, uint16_t x, uint16_t y)
{
    const bool two_bits = kind == ModeKind::cga4;
    const unsigned per_byte = two_bits ? 4 : 8;
    CgaPixel p;
    p.offset = static_cast<uint16_t>((y & 1) * odd_rows + (y / 2) * bytes_per_row + x / per_byte);
    p.shift = two_bits ? 6 - 2 * (x % 4) : 7 - (x % 8);
    p.mask = two_bits ? 0x03 : 0x01;
    return p;
}

}  // namespace

uint8_t VideoBios::State::cga_read_pixel(uint16_t x, uint16_t y)
{
    const CgaPixel p = locate(mode->kind, x, y);
    return static_cast<uint8_t>((memory.read8(linear(cga_segment, p.offset)) >> p.shift) & p.mask);
}

void VideoBios::State::cga_write_pixel(uint16_t x, uint16_t y, uint8_t colour)
{
    const CgaPixel p = locate(mode->kind, x, y);
    const uint32_t address = linear(cga_segment, p.offset);
    uint8_t byte = memory.read8(address);
    const auto bits = static_cast<uint8_t>((colour & p.mask) << p.shift);
    if (colour & 0x80)
        byte = static_cast<uint8_t>(byte ^ bits);
    else
        byte = static_cast<uint8_t>((byte & ~(p.mask << p.shift)) | bits);
    memory.write8(address, byte);
}

}  // namespace pc
