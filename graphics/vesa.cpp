#include "graphics/vesa.h"

#include "host/cpu.h"
#include "host/host_api.h"
#include "host/real_mode.h"
#include "util/hardware.h"
#include "util/video_bios.h"

namespace dosgfx {

namespace {

constexpr uint16_t display_start_set = 0x0000;  // BL = 00h, BH = 00h
constexpr uint16_t window_a_set = 0x0000;       // BH = 00h (set position), BL = 00h (window A)

// Fields of the controller information block that the library reads.
constexpr uint32_t info_signature = 0;
constexpr uint32_t info_version_minor = 4;
constexpr uint32_t info_version_major = 5;
constexpr uint32_t info_oem_offset = 6;
constexpr uint32_t info_oem_segment = 8;
constexpr char vbe_signature[4] = {'V', 'E', 'S', 'A'};

// The information block of one call: taken from conventional memory on
// construction, given back on destruction.
class InfoBlock {
public:
    InfoBlock() : block_(low_memory_alloc(vbe_info_block_size)) {}
    ~InfoBlock()
    {
        if (block_)
            low_memory_free(block_);
    }
    InfoBlock(const InfoBlock&) = delete;
    InfoBlock& operator=(const InfoBlock&) = delete;

    explicit operator bool() const { return static_cast<bool>(block_); }
    FarPtr get() const { return block_; }

private:
    FarPtr block_;
};

}  // namespace

uint16_t vbe_get_info(FarPtr block)
{
    const uint32_t address = real_address_of(block);
    if (address == 0)
        return 0;
    // The block holds whatever the memory held before. Should that begin with
    // a "VBE2" request signature, a VBE 2.0 BIOS would answer with its 512-byte
    // form and write past the 256 bytes we have, so the signature is cleared:
    // the BIOS always sees no request and gives the 256-byte form.
    far_fill(block, info_signature, 0, 4);
    RealRegs regs;
    regs.es = static_cast<uint16_t>(address >> 16);
    regs.di = static_cast<uint16_t>(address);
    regs.ax = bios::vbe_controller_info;
    real_interrupt(bios::video, &regs, &regs);
    return regs.ax;
}

bool set_window_a(uint16_t position)
{
    RealRegs regs;
    regs.ax = bios::vbe_window_control;
    regs.bx = window_a_set;
    regs.dx = position;
    cpu_disable_interrupts();
    real_interrupt(bios::video, &regs, &regs);
    cpu_enable_interrupts();
    return regs.ax == bios::vbe_ok;
}

void ISVESA()
{
    InfoBlock block;
    bool present = false;
    if (block && vbe_get_info(block.get()) == bios::vbe_ok) {
        present = true;
        for (uint32_t i = 0; i < 4 && present; ++i)
            present = far_read8(block.get(), info_signature + i) == static_cast<uint8_t>(vbe_signature[i]);
    }
    host_return_logical(present);
}

void VESAVER()
{
    InfoBlock block;
    if (!block)
        return;
    // Each byte is converted by its value: version word 0102h reads 01.02.
    char text[5] = {'0', '0', '.', '0', '0'};
    if (vbe_get_info(block.get()) == bios::vbe_ok) {
        byte_to_decimal(&text[0], far_read8(block.get(), info_version_major));
        byte_to_decimal(&text[3], far_read8(block.get(), info_version_minor));
    }
    host_return_bytes(text, sizeof text);
}

void VESAOEM()
{
    InfoBlock block;
    if (!block || vbe_get_info(block.get()) != bios::vbe_ok)
        return;
    const uint16_t offset = far_read16(block.get(), info_oem_offset);
    const uint16_t segment = far_read16(block.get(), info_oem_segment);
    const FarPtr oem = real_pointer(offset, segment, 0);
    if (!oem)
        return;
    host_return_string(oem);
    real_pointer_release(oem);
}

void VESAMODE()
{
    RealRegs regs;
    regs.ax = bios::vbe_current_mode;
    real_interrupt(bios::video, &regs, &regs);
    // BX as the BIOS gives it, flag bits (such as bit 14, linear frame
    // buffer) included.
    const uint16_t previous = regs.ax == bios::vbe_ok ? regs.bx : 0;
    // Only a number names a mode; anything else (NIL among them) reports the
    // mode and leaves it in force.
    if (host_param_count() == 1 && host_param_type(1) == param_type::numeric) {
        // Bit 15 of the new mode keeps display memory; it passes unchanged.
        regs.bx = static_cast<uint16_t>(host_param_int(1));
        regs.ax = bios::vbe_set_mode;
        real_interrupt(bios::video, &regs, &regs);
    }
    host_return_int(previous);
}

void VESASTART()
{
    if (host_param_count() != 2)
        return;
    RealRegs regs;
    regs.dx = static_cast<uint16_t>(host_param_int(2));  // first displayed scan line
    regs.cx = static_cast<uint16_t>(host_param_int(1));  // first displayed pixel
    regs.bx = display_start_set;
    regs.ax = bios::vbe_display_start;
    real_interrupt(bios::video, &regs, &regs);
}

}  // namespace dosgfx
