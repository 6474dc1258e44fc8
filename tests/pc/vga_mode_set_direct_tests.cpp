// A mode set reaches the card's registers straight when the card's own
// handlers are on its ports; through the bus otherwise. The two ways must
// leave the same machine: registers, DAC, trace with its times, clock.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "pc/bios/video_modes.h"
#include "tests/pc/vga_fixture.h"

namespace {

using pc_test::VgaParts;

// Takes the bus path for every access: a DAC data port handler of the test's
// own (doing what the card's does) means the card's handlers are not all on
// their ports.
void force_bus_path(VgaParts& m)
{
    pc::Dac& dac = m.vga.dac();
    m.io.install(0x3C9, [&dac](uint16_t) { return dac.data_r(); }, [&dac](uint16_t, uint8_t v) { dac.data_w(v); });
}

struct Snapshot {
    std::vector<uint8_t> registers;
    std::vector<pc::IoAccess> trace;
    uint64_t time = 0;
    bool operator==(const Snapshot&) const = default;
};

Snapshot snapshot(VgaParts& m)
{
    Snapshot s;
    auto& r = s.registers;
    for (uint8_t i = 0; i < pc::Sequencer::register_count; ++i)
        r.push_back(m.vga.sequencer().reg(i));
    for (uint8_t i = 0; i < pc::GraphicsController::register_count; ++i)
        r.push_back(m.vga.graphics().reg(i));
    for (uint8_t i = 0; i < pc::Crtc::register_space; ++i)
        r.push_back(m.vga.crtc().reg(i));
    for (uint8_t i = 0; i < pc::AttributeController::register_count; ++i)
        r.push_back(m.vga.attribute().reg(i));
    const auto dac = m.vga.dac().bytes();
    r.insert(r.end(), dac.begin(), dac.end());
    r.insert(r.end(), {m.vga.misc_output(), m.vga.dac().pel_mask(), m.vga.dac().read_index(), m.vga.dac().write_index(),
                       static_cast<uint8_t>(m.vga.attribute().expecting_data()),
                       static_cast<uint8_t>(m.vga.attribute().palette_source()), m.vga.peek_input_status1(),
                       static_cast<uint8_t>(m.vga.crtc().base()), m.vga.sequencer().index_r(),
                       m.vga.graphics().index_r(), m.vga.crtc().index_r()});
    for (uint32_t a = 0x449; a < 0x48B; ++a)
        r.push_back(m.memory.read8(a));
    s.trace = m.io.trace();
    s.time = m.clock.now();
    return s;
}

TEST(ModeSetDirect, EveryModeLeavesTheMachineAsTheBusDoes)
{
    std::vector<std::pair<uint16_t, uint16_t>> sets;  // AX, BX
    for (int mode : {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x0D, 0x0E, 0x0F, 0x10, 0x11, 0x12, 0x13})
        sets.emplace_back(static_cast<uint16_t>(mode), uint16_t{0});
    for (const pc::VideoModeParams* m : pc::vbe_modes()) {
        sets.emplace_back(0x4F02, m->vbe_number);
        sets.emplace_back(0x4F02, static_cast<uint16_t>(m->vbe_number | 0x8000));  // kept memory: a mode set again
    }
    for (pc::Adapter adapter : {pc::Adapter::svga, pc::Adapter::vga}) {
        VgaParts direct(adapter), bus(adapter);
        force_bus_path(bus);
        ASSERT_TRUE(direct.vga.has_own_handlers());
        ASSERT_FALSE(bus.vga.has_own_handlers());
        direct.io.set_tracing(true);
        bus.io.set_tracing(true);
        for (auto [ax, bx] : sets) {
            SCOPED_TRACE(testing::Message() << "AX " << std::hex << ax << " BX " << bx);
            direct.io.clear_trace();
            bus.io.clear_trace();
            direct.int10(ax, bx);
            bus.int10(ax, bx);
            if (adapter == pc::Adapter::svga || ax != 0x4F02) {
                EXPECT_FALSE(direct.io.trace().empty());  // the plain VGA has no VBE mode set
            }
            ASSERT_EQ(snapshot(direct), snapshot(bus));
        }
    }
}

// An event that falls among a mode set's accesses sees the registers as the
// bus path leaves them at that moment, and one that changes a port's handler
// sends the rest of the mode set to the new handler.
TEST(ModeSetDirect, EventsAmongTheAccessesSeeWhatTheBusPathShows)
{
    for (uint64_t after : {uint64_t{1}, uint64_t{7}, uint64_t{30}, uint64_t{80}, uint64_t{200}}) {
        SCOPED_TRACE(after);
        VgaParts direct, bus;
        force_bus_path(bus);
        std::vector<Snapshot> seen_direct, seen_bus;
        int writes_direct = 0, writes_bus = 0;
        auto arm = [after](VgaParts& m, std::vector<Snapshot>& seen, int& writes) {
            m.io.set_tracing(true);
            m.clock.advance(pc::bios_call_cycles);  // what int10() does first
            m.clock.schedule(m.clock.now() + after, [&m, &seen, &writes] {
                seen.push_back(snapshot(m));
                // The pel mask's port to a counter of the test's: the rest
                // of the mode set writes there.
                m.io.install(0x3C6, nullptr, [&writes](uint16_t, uint8_t) { ++writes; });
            });
            pc::Regs regs;
            regs.ax = 0x4F02;
            regs.bx = 0x8101;
            m.bios.service(regs);
        };
        arm(direct, seen_direct, writes_direct);
        arm(bus, seen_bus, writes_bus);
        ASSERT_EQ(seen_direct.size(), 1u);
        EXPECT_EQ(seen_direct, seen_bus);
        EXPECT_EQ(writes_direct, writes_bus);
        EXPECT_EQ(snapshot(direct).trace, snapshot(bus).trace);
        EXPECT_EQ(direct.clock.now(), bus.clock.now());
    }
}

}  // namespace
