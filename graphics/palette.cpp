#include "graphics/palette.h"

#include <algorithm>
#include <array>
#include <span>

#include "host/cpu.h"
#include "host/host_api.h"
#include "util/hardware.h"
#include "util/screen_save.h"
#include "util/video_bios.h"

namespace dosgfx {

namespace {

using FadeBuffer = std::array<uint8_t, palette_bytes>;

// The palette bytes a fade works on: at most one full palette.
uint16_t fade_length(uint32_t length)
{
    return static_cast<uint16_t>(std::min(length, palette_bytes));
}

// Runs passes until one finds nothing to change. Each pass writes every
// register as the buffer holds it and only then steps its components, so the
// last pass writes the final state: (largest distance) + 1 passes in all.
template <typename Step>
void run_fade(FadeBuffer& shown, uint32_t registers, Step step)
{
    bool changed = true;
    while (changed) {
        changed = false;
        wait_vertical_retrace();
        for (uint32_t i = 0; i < registers; ++i) {
            write_dac_register(i, &shown[3 * i]);
            for (uint32_t c = 3 * i; c < 3 * i + 3; ++c)
                changed = step(c) || changed;
        }
    }
}

std::span<const uint8_t> palette_bytes_of(FarPtr palette, uint16_t length)
{
    if (!palette || length == 0)
        return {};
    return far_span(palette, 0, length);
}

void dac_block(uint16_t function, FarPtr colours, uint32_t count)
{
    CpuRegs regs;
    regs.ax = function;
    regs.bx = 0;
    regs.cx = static_cast<uint16_t>(count);
    regs.es = colours.selector;
    regs.dx = colours.offset;
    cpu_interrupt(bios::video, regs);
}

}  // namespace

void load_dac_block(FarPtr colours, uint32_t count)
{
    dac_block(bios::set_dac_block, colours, count);
}

void read_dac_block(FarPtr colours, uint32_t count)
{
    dac_block(bios::read_dac_block, colours, count);
}

void write_dac_register(uint32_t index, const uint8_t* rgb)
{
    port_out_byte(bios::dac_write_index, static_cast<uint8_t>(index));
    port_out_byte(bios::dac_data, rgb[0]);
    port_out_byte(bios::dac_data, rgb[1]);
    port_out_byte(bios::dac_data, rgb[2]);
}

void fade_out_palette(FarPtr palette, uint16_t length)
{
    const auto bytes = palette_bytes_of(palette, fade_length(length));
    FadeBuffer shown{};
    std::copy(bytes.begin(), bytes.end(), shown.begin());
    run_fade(shown, static_cast<uint32_t>(bytes.size()) / 3, [&](uint32_t c) {
        if (shown[c] == 0)
            return false;
        --shown[c];
        return true;
    });
}

void fade_in_palette(FarPtr palette, uint16_t length)
{
    // The target is read in place; the buffer starts black.
    const auto target = palette_bytes_of(palette, fade_length(length));
    FadeBuffer shown{};
    run_fade(shown, static_cast<uint32_t>(target.size()) / 3, [&](uint32_t c) {
        if (shown[c] >= target[c])
            return false;
        ++shown[c];
        return true;
    });
}

void GETPALETTE()
{
    const FarPtr buffer = host_fixed_alloc(palette_bytes);
    read_dac_block(buffer, palette_registers);
    host_return_bytes(buffer, palette_bytes);
    host_fixed_free(buffer);
}

void SETPALETTE()
{
    const FarPtr palette = host_param_string(1);
    // At most the DAC's 256 registers: a longer string would wrap the index
    // and overwrite the first registers again.
    const uint32_t count = std::min(host_param_length(1) / 3, palette_registers);
    if (host_param_count() != 1)
        return;
    load_dac_block(palette, count);
}

void PAL8TO6()
{
    const FarPtr text = host_param_string(1);
    const uint32_t length = host_param_length(1);
    if (host_param_count() != 1)
        return;
    if (!text || length == 0) {
        host_return_bytes("", 0);
        return;
    }
    // Converted in the storage the host lends for the parameter; the caller's
    // own variable keeps its value.
    for (uint8_t& byte : far_span(text, 0, length))
        byte = bios::dac_component(byte);
    host_return_bytes(text, length);
}

void DEGRADE()
{
    fade_out_palette(host_param_string(1), fade_length(host_param_length(1)));
}

void FADEIN()
{
    fade_in_palette(host_param_string(1), fade_length(host_param_length(1)));
}

void ISSCREEN12()
{
    host_return_logical(screen_save_is_12());
}

}  // namespace dosgfx
