// Whatever a program writes to the card's registers, the card and its
// renderer stay inside their memory: random register values, window accesses
// and renders, run under the sanitizers in CI.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "pc/display.h"
#include "vga_fixture.h"

namespace {

using pc_test::VgaParts;

TEST(VgaSoak, RandomRegisterValuesNeverLeaveVideoMemory)
{
    for (pc::Adapter adapter : {pc::Adapter::svga, pc::Adapter::vga}) {
        VgaParts pc(adapter);
        std::mt19937 random(adapter == pc::Adapter::svga ? 1234u : 99u);
        auto byte = [&] { return static_cast<uint8_t>(random() & 0xFF); };
        const uint16_t ports[] = {0x3C0, 0x3C2, 0x3C4, 0x3C5, 0x3C6, 0x3C7, 0x3C8, 0x3C9, 0x3CE, 0x3CF, 0x3D4, 0x3D5, 0x3B4, 0x3B5};
        std::vector<uint8_t> block(70000);
        for (int step = 0; step < 3000; ++step) {
            uint16_t port = ports[random() % std::size(ports)];
            pc.io.out8(port, byte());
            pc.io.in8(static_cast<uint16_t>(0x3C0 + random() % 0x20));
            pc.io.in8(0x3DA);
            uint32_t address = 0xA0000 + static_cast<uint32_t>(random() % 0x20000);
            pc.memory.write8(address, byte());
            pc.memory.read8(address);
            if (step % 100 == 0) {
                size_t count = random() % block.size();
                pc.memory.write_block(address, block.data(), count);
                pc.memory.read_block(address, block.data(), count);
                pc.memory.fill(address, byte(), count);
            }
            if (step % 300 == 0) {
                // Nothing to show, or a picture whose pixels fill it exactly
                // and whose size the CRTC's counters can reach.
                pc::Image image = pc::render_display(pc.vga, pc.clock.now());
                const bool nothing = image.width == 0 && image.height == 0 && image.rgb.empty();
                EXPECT_TRUE(nothing || (image.valid() && image.width <= 4096 && image.height <= 4096))
                    << image.width << "x" << image.height << ", " << image.rgb.size() << " bytes";
            }
            pc.clock.advance(random() % 5000);
        }
        // The BIOS brings the card back to a sane mode whatever it was left in.
        pc.set_mode(0x03);
        EXPECT_EQ(pc.int10(0x0F00).ax, 0x5003);
        EXPECT_EQ(pc::render_display(pc.vga, pc.clock.now()).width, 720);
    }
}

}  // namespace
