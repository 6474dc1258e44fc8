// The shared port helpers and the decimal digits of a byte.
#include <gtest/gtest.h>

#include <string>

#include "support/library_fixture.h"
#include "util/hardware.h"

namespace dosgfx::testing {
namespace {

// Checks the byte-to-digits conversion by itself, and the port and retrace helpers against a
// simulated machine whose I/O trace shows which ports were touched and with what values. The port
// tests share one pattern: build a fixture, clear the trace, switch tracing on around the call
// alone, then compare what was recorded, so accesses made during setup do not count.
TEST(ByteToDecimal, TensAndUnitsWrittenHundredsInTheResult)
{
    const struct {
        uint8_t value;
        const char* digits;
        uint16_t result;  // hundreds digit high, tens digit low
    } cases[] = {
        {0, "00", 0x3030},   {7, "07", 0x3030},   {42, "42", 0x3034}, {99, "99", 0x3039},
        {100, "00", 0x3130}, {163, "63", 0x3136}, {200, "00", 0x3230}, {255, "55", 0x3235},
    };
    for (const auto& c : cases) {
        char buffer[3] = {'x', 'x', 'x'};
        // 163 leaves "63" in the buffer and returns 0x3136, the characters '1' and '6', so a
        // caller gets the hundreds digit without a third buffer byte.
        EXPECT_EQ(byte_to_decimal(buffer, c.value), c.result) << int(c.value);
        EXPECT_EQ(std::string(buffer, 2), c.digits) << int(c.value);
        EXPECT_EQ(buffer[2], 'x') << "no terminator";
    }
}

TEST(PortHelpers, OneAccessEach)
{
    LibraryFixture f;
    f.io().clear_trace();
    f.io().set_tracing(true);
    port_out_byte(0x3C8, 0x12);
    const uint8_t index = port_in_byte(0x3C8);
    f.io().set_tracing(false);
    EXPECT_EQ(index, 0x12);
    EXPECT_EQ(untimed(f.io().trace()), (std::vector<pc::IoAccess>{out8(0x3C8, 0x12), in8(0x3C8, 0x12)}));
}

TEST(WaitVerticalRetrace, ReturnsJustAfterEachRetraceEnds)
{
    LibraryFixture f;
    // This first wait lines the clock up with the end of a retrace; without it the first measured
    // interval would be a partial frame.
    wait_vertical_retrace();
    uint64_t last = f.machine().clock().now();
    for (int frame = 0; frame < 3; ++frame) {
        f.io().clear_trace();
        f.io().set_tracing(true);
        wait_vertical_retrace();
        f.io().set_tracing(false);
        const auto& trace = f.io().trace();
        // Starting just after a retrace, the wait must see the bit clear, then set, then clear
        // again, hence three reads at least.
        ASSERT_GE(trace.size(), 3u);
        for (const auto& a : trace)
            ASSERT_TRUE(a.port == 0x3DA && a.dir == pc::IoDir::in);
        // Set on the read before the last, clear on the last.
        EXPECT_NE(trace[trace.size() - 2].value & 0x08, 0);
        EXPECT_EQ(trace.back().value & 0x08, 0);
        // 70 Hz in text mode: one frame apart.
        const uint64_t now = f.machine().clock().now();
        EXPECT_NEAR(static_cast<double>(now - last), pc::pit_input_hz / 70.0, 100.0);
        last = now;
    }
}

TEST(WaitVerticalRetrace, FollowsTheStatusPortOfAMonochromeScreen)
{
    LibraryFixture f;
    f.call("VIDEOMODE", {num(7)});
    // 3DAh answers nothing there; a wait on it would never end.
    ASSERT_EQ(f.io().in8(0x3DA), 0xFF);
    f.io().clear_trace();
    f.io().set_tracing(true);
    wait_vertical_retrace();
    f.io().set_tracing(false);
    ASSERT_FALSE(f.io().trace().empty());
    for (const auto& a : f.io().trace())
        ASSERT_EQ(a.port, 0x3BA);
    EXPECT_EQ(f.io().trace().back().value & 0x08, 0);
}

TEST(InputStatusPort, RecordedCrtcBasePlusSixOrTheColourPort)
{
    const struct {
        uint16_t recorded;
        uint16_t status;
    } cases[] = {{0x3D4, 0x3DA}, {0x3B4, 0x3BA}, {0x0000, 0x3DA}, {0xFFFF, 0x3DA}, {0x3C0, 0x3DA}};
    LibraryFixture f;
    const size_t pointers = f.host().usage().real_pointers;
    for (const auto& c : cases) {
        // The word at 0x463 is the BIOS's record of the CRTC base port. 0x3B4 + 6 gives 0x3BA, but
        // 0x3C0 is not turned into 0x3C6: an unknown base falls back to 0x3DA.
        f.machine().memory().write16(0x463, c.recorded);
        EXPECT_EQ(input_status_port(), c.status) << std::hex << c.recorded;
    }
    EXPECT_EQ(f.host().usage().real_pointers, pointers);
}

}  // namespace
}  // namespace dosgfx::testing
