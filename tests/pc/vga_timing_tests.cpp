// Display timing as input status 1 shows it.
#include <gtest/gtest.h>

#include <ostream>

#include "vga_fixture.h"

namespace {

using pc_test::VgaParts;

struct Counts {
    unsigned retrace_starts = 0;
    unsigned blank_starts = 0;
    unsigned retrace_without_blank = 0;
};

// Polls input status 1 like a program's busy loop for `cycles` of virtual time
// (each read costs one port access), counting rising edges.
Counts poll_status(VgaParts& pc, uint16_t port, uint64_t cycles)
{
    Counts counts;
    uint64_t end = pc.clock.now() + cycles;
    uint8_t last = pc.io.in8(port);
    while (pc.clock.now() < end) {
        uint8_t status = pc.io.in8(port);
        if ((status & 0x08) && !(last & 0x08))
            ++counts.retrace_starts;
        if ((status & 0x01) && !(last & 0x01))
            ++counts.blank_starts;
        if ((status & 0x08) && !(status & 0x01))
            ++counts.retrace_without_blank;
        last = status;
    }
    return counts;
}

struct RateCase {
    uint16_t mode;       // AH=00h mode, or a VBE mode (>= 100h)
    unsigned per_second; // retrace pulses in the second after the mode set
    unsigned lines;      // displayed lines
    double hz;
};

// gtest lists a parameter by its bytes (padding among them) unless it has a
// print of its own: the mode keeps the test's name the same from run to run.
void PrintTo(const RateCase& c, std::ostream* os) { *os << "mode " << std::hex << c.mode << 'h'; }

class RetraceRate : public ::testing::TestWithParam<RateCase> {};

TEST_P(RetraceRate, CountedOverOneVirtualSecond)
{
    const RateCase& c = GetParam();
    VgaParts pc;
    if (c.mode >= 0x100)
        ASSERT_EQ(pc.int10(0x4F02, c.mode).ax, 0x004F);
    else
        pc.set_mode(static_cast<uint8_t>(c.mode));
    EXPECT_EQ(pc.geometry().v_display, c.lines);
    EXPECT_NEAR(pc.geometry().refresh_hz(), c.hz, 0.05);
    uint16_t port = static_cast<uint16_t>(pc.bda16(0x63) + 6);
    Counts counts = poll_status(pc, port, pc::pit_input_hz);
    EXPECT_EQ(counts.retrace_starts, c.per_second);
    EXPECT_EQ(counts.retrace_without_blank, 0u) << "bit 0 is set whenever bit 3 is";
}

INSTANTIATE_TEST_SUITE_P(Modes, RetraceRate,
                         ::testing::Values(RateCase{0x03, 70, 400, 70.09}, RateCase{0x07, 70, 400, 70.09},
                                           RateCase{0x13, 70, 400, 70.09}, RateCase{0x10, 70, 350, 70.09},
                                           RateCase{0x12, 60, 480, 59.94}, RateCase{0x100, 70, 400, 70.09},
                                           RateCase{0x101, 60, 480, 59.94}, RateCase{0x103, 60, 600, 60.32},
                                           RateCase{0x105, 60, 768, 60.00}),
                         [](const auto& test_case) {
                             char name[16];
                             std::snprintf(name, sizeof name, "Mode%Xh", test_case.param.mode);
                             return std::string(name);
                         });

TEST(VgaTiming, FiveSecondsGiveTheMeasuredFrameCounts)
{
    // 91 ticks = 5.0 s: 350-351 frames in the 70 Hz modes, 299-300 at 59.94 Hz.
    for (auto [mode, low, high] : {std::tuple{0x03, 350u, 351u}, std::tuple{0x12, 299u, 300u}}) {
        VgaParts pc;
        pc.set_mode(static_cast<uint8_t>(mode));
        pc.clock.advance(12345);  // any phase
        Counts counts = poll_status(pc, 0x3DA, 5 * pc::pit_input_hz);
        EXPECT_GE(counts.retrace_starts, low) << mode;
        EXPECT_LE(counts.retrace_starts, high) << mode;
    }
}

TEST(VgaTiming, DisplayDisabledOncePerLineAndDuringVerticalBlank)
{
    VgaParts pc;
    pc.set_mode(0x13);
    const auto& g = pc.geometry();
    // Sample every beam position of one frame through the side-effect-free
    // status and check the two bits against the line and dot.
    uint64_t frame_start = pc.vga.timing().frame_start_cycles(pc.vga.timing().beam(pc.clock.now()).frame + 1);
    pc.clock.advance_to(frame_start);
    unsigned retrace_lines = 0;
    for (uint64_t t = frame_start; t < pc.vga.timing().frame_start_cycles(pc.vga.timing().beam(frame_start).frame + 1); ++t) {
        pc::BeamPosition b = pc.vga.timing().beam(t);
        uint8_t bits = pc.vga.timing().status_bits(t);
        bool visible = b.line < g.v_display && b.dot < g.h_display_dots;
        ASSERT_EQ((bits & 0x01) != 0, !visible) << "line " << b.line << " dot " << b.dot;
        if (bits & 0x08) {
            ASSERT_GE(b.line, g.v_display);
            retrace_lines = std::max(retrace_lines, b.line - g.v_retrace_start + 1);
        }
    }
    EXPECT_EQ(retrace_lines, 2u) << "a sync pulse of about 2 lines";
}

TEST(VgaTiming, ReadingStatusResetsTheAttributeFlipFlopAndPeekingDoesNot)
{
    VgaParts pc;
    pc.io.out8(0x3C0, 0x33);  // may be index or data, by the state
    pc.io.in8(0x3DA);
    EXPECT_FALSE(pc.vga.attribute().expecting_data());
    pc.io.out8(0x3C0, 0x33);  // index 13h, display on
    EXPECT_TRUE(pc.vga.attribute().expecting_data());
    pc.io.peek8(0x3DA);
    EXPECT_TRUE(pc.vga.attribute().expecting_data());
    pc.io.out8(0x3C0, 0x04);  // data
    EXPECT_EQ(pc.vga.attribute().reg(0x13), 0x04);
    EXPECT_EQ(pc.io.in8(0x3C0), 0x33);
}

TEST(VgaTiming, ReprogrammingTheClockChangesTheRate)
{
    VgaParts pc;
    pc.set_mode(0x03);
    double before = pc.geometry().refresh_hz();
    pc.io.out8(0x3C2, static_cast<uint8_t>(pc.io.in8(0x3CC) & ~0x0C));  // 25 MHz instead of 28
    EXPECT_NEAR(pc.geometry().refresh_hz(), before * 25.175 / 28.322, 0.01);
}

TEST(VgaTiming, WordWriteToTheIndexPortSetsIndexAndData)
{
    VgaParts pc;
    pc.io.out16(0x3D4, 0x340C);
    EXPECT_EQ(pc.vga.crtc().reg(0x0C), 0x34);
    EXPECT_EQ(pc.io.in8(0x3D4), 0x0C);
    // The lock bit of 11h protects the horizontal timing registers.
    uint8_t total = pc.vga.crtc().reg(0x00);
    pc.io.out16(0x3D4, 0x0000);
    EXPECT_EQ(pc.vga.crtc().reg(0x00), total);
    pc.io.out16(0x3D4, static_cast<uint16_t>(((pc.vga.crtc().reg(0x11) & 0x7F) << 8) | 0x11));
    pc.io.out16(0x3D4, 0x0000);
    EXPECT_EQ(pc.vga.crtc().reg(0x00), 0x00);
}

TEST(VgaTiming, ExtendedRegistersExistOnlyOnTheSvgaAdapter)
{
    VgaParts svga;
    svga.io.out16(0x3D4, 0x0331);
    EXPECT_EQ(svga.vga.crtc().reg(0x31), 0x03);
    VgaParts vga(pc::Adapter::vga);
    vga.io.out16(0x3D4, 0x0331);
    vga.io.out8(0x3D4, 0x31);
    EXPECT_EQ(vga.io.in8(0x3D5), 0xFF);
}

}  // namespace
