// libFuzzer target: fli_color_to_dac on arbitrary chunks (the input after
// its first 6 bytes), on a PC with the host: the DAC afterwards must be what
// the chunk's colours make of it with the index wrapping at 256, and the
// port writes the write index before every colour.
#include <memory>

#include "chunk_input.h"
#include "graphics/fli.h"
#include "host/host.h"
#include "pc/io_bus.h"
#include "pc/machine.h"
#include "pc/vga/dac.h"
#include "pc/vga/vga.h"

namespace {

struct World {
    std::unique_ptr<pc::Machine> machine = std::make_unique<pc::Machine>();
    std::unique_ptr<dosgfx::Host> host = std::make_unique<dosgfx::Host>(*machine);
};

World& world()
{
    static World* w = new World;  // kept to the end of the process
    return *w;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    flifuzz::ChunkInput in;
    if (!flifuzz::ChunkInput::read(data, size, &in))
        return 0;
    World& w = world();
    auto& dac = w.machine->vga().dac();
    uint8_t expected[768];
    for (int i = 0; i < 256; ++i) {
        const pc::Rgb666 c{static_cast<uint8_t>(i & 63), static_cast<uint8_t>((i * 3) & 63),
                           static_cast<uint8_t>((i * 7) & 63)};
        dac.set_entry(static_cast<uint8_t>(i), c);
        expected[3 * i] = c.r;
        expected[3 * i + 1] = c.g;
        expected[3 * i + 2] = c.b;
    }
    // The model: as fli_color_to_palette, the index taken modulo 256, values
    // masked to the DAC's 6 bits.
    size_t colours = 0;
    {
        const uint8_t* chunk = in.chunk.get();
        const uint32_t n = in.chunk_size;
        if (n >= 2) {
            uint32_t packets = chunk[0] | chunk[1] << 8;
            uint32_t p = 2, index = 0;
            while (packets-- > 0 && n - p >= 2) {
                index += chunk[p];
                const uint32_t count = chunk[p + 1] == 0 ? 256 : chunk[p + 1];
                p += 2;
                if (n - p < 3 * count)
                    break;
                for (uint32_t i = 0; i < count; ++i, ++index, p += 3, ++colours)
                    for (int c = 0; c < 3; ++c)
                        expected[3 * (index & 0xFF) + c] = chunk[p + c] & 0x3F;
            }
        }
    }
    w.machine->io().clear_trace();
    w.machine->io().set_tracing(true);
    dosgfx::fli_color_to_dac(in.chunk.get(), in.chunk_size);
    w.machine->io().set_tracing(false);
    const auto trace = w.machine->io().trace();
    if (trace.size() != 4 * colours)
        flifuzz::finding("fuzz_fli_color_dac", "not four port writes a colour");
    for (size_t i = 0; i < trace.size(); ++i)
        if (trace[i].port != (i % 4 == 0 ? 0x3C8 : 0x3C9) || trace[i].dir != pc::IoDir::out)
            flifuzz::finding("fuzz_fli_color_dac", "a port access out of order");
    for (int i = 0; i < 256; ++i) {
        const pc::Rgb666 c = dac.entry(static_cast<uint8_t>(i));
        if (c.r != expected[3 * i] || c.g != expected[3 * i + 1] || c.b != expected[3 * i + 2])
            flifuzz::finding("fuzz_fli_color_dac", "the DAC differs from the model");
    }
    w.machine->io().clear_trace();
    return 0;
}
