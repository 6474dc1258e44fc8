// Video modes, the segment table and the VGA registers the library works
// directly: what reaches the BIOS and the ports, and what the machine then
// shows.
#include <gtest/gtest.h>

#include "support/library_fixture.h"
#include "graphics/video.h"
#include "host/far_ptr.h"
#include "pc/vga/attribute.h"
#include "pc/vga/crtc.h"

namespace dosgfx::testing {
namespace {

constexpr uint16_t status_port = 0x3DA;

// --- segment table ------------------------------------------------------------

struct TableCase {
    Value mode;
    uint32_t text_linear;
};

TEST(SegmentTable, TextBufferFollowsTheModeGivenAndTheRestIsFixed)
{
    const TableCase cases[] = {
        {num(7), 0xB0000},   {num(3), 0xB8000},     {Value::nil(), 0xB8000},
        {num(0x107), 0xB8000}, {str("7"), 0xB8000}, {num(0x13), 0xB8000},
    };
    for (const auto& c : cases) {
        LibraryFixture f;
        f.call("VINITVIDEO", {c.mode});
        const SegmentTable& t = segment_table();
        SCOPED_TRACE(c.text_linear);
        EXPECT_EQ(far_linear(t.text_buffer), c.text_linear);
        EXPECT_EQ(t.text_buffer.limit, 0x8000u);
        EXPECT_EQ(far_linear(t.graphics_window), 0xA0000u);
        EXPECT_EQ(t.graphics_window.limit, 0x10000u);
        EXPECT_EQ(far_linear(t.data_area_0040), 0x400u);
        EXPECT_EQ(t.data_area_0040.limit, 0x100u);
        EXPECT_EQ(far_linear(t.vector_table), 0u);
        EXPECT_EQ(t.vector_table.limit, 0x100u);
        EXPECT_EQ(far_linear(t.data_area_0050), 0x500u);
        EXPECT_EQ(t.data_area_0050.limit, 0x100u);
    }
}

TEST(SegmentTable, PointersReachTheMemoryTheyName)
{
    LibraryFixture f;
    const SegmentTable& t = segment_table();
    // The BIOS data area records the mode at 49h, the vector table vector 43h
    // at 10Ch.
    EXPECT_EQ(far_read8(t.data_area_0040, 0x49), 0x03);
    EXPECT_EQ(far_read16(t.vector_table, 0x40), f.machine().memory().read16(0x40));  // vector 10h
    EXPECT_EQ(far_read16(t.vector_table, 0x42), f.machine().memory().read16(0x42));
    // Vectors 00h-3Fh only: 43h lies past the window.
    EXPECT_THROW(far_read16(t.vector_table, 0x10C), FarPointerFault);
    far_write8(t.text_buffer, 0, 'Q');
    EXPECT_EQ(f.machine().memory().read8(0xB8000), 'Q');
    // Reaching past a window's limit is a fault, not a write.
    EXPECT_THROW(far_write8(t.data_area_0050, 0x100, 1), FarPointerFault);
}

TEST(SegmentTable, BuildingAgainReleasesThePointersItReplaces)
{
    LibraryFixture f;
    const size_t after_first = f.host().usage().real_pointers;
    for (int i = 0; i < 5; ++i)
        f.call("VINITVIDEO", {num(7)});
    EXPECT_EQ(f.host().usage().real_pointers, after_first);
    EXPECT_EQ(far_linear(segment_table().text_buffer), 0xB0000u);
}

// --- BIOS modes ---------------------------------------------------------------

TEST(VideoMode, QueryFormsReadTheModeAndSetNothing)
{
    for (const Value& arg : {Value::nil(), num(0), str("x")}) {
        LibraryFixture f;
        InterruptLog log(f.machine(), {0x10});
        EXPECT_EQ(f.call("VIDEOMODE", {arg}), num(3));
        EXPECT_EQ(log.functions(), std::vector<uint16_t>{0x0F00});
        EXPECT_EQ(f.bios_mode(), 3);
    }
}

struct ModeCase {
    int argument;
    uint8_t selected;  // AL of the set-mode call and the mode afterwards
};

TEST(VideoMode, OnlyTheLowByteSelectsAndTheReplacedModeIsReturned)
{
    const ModeCase cases[] = {
        {0x13, 0x13}, {0x113, 0x13}, {0x100, 0x00}, {0x12, 0x12}, {0x7F10, 0x10}, {-1 & 0xFF07, 0x07},
    };
    for (const auto& c : cases) {
        LibraryFixture f;
        SCOPED_TRACE(c.argument);
        InterruptLog log(f.machine(), {0x10});
        EXPECT_EQ(f.call("VIDEOMODE", {num(c.argument)}), num(3));
        ASSERT_EQ(log.calls().size(), 2u);
        EXPECT_EQ(log.calls()[0].in.ah(), 0x0F);
        EXPECT_EQ(log.calls()[1].in.ax, c.selected);  // AH = 00h
        // This BIOS records 40-column mode 00h as 01h, its colour twin.
        if (c.selected != 0) {
            EXPECT_EQ(f.bios_mode(), c.selected);
        }
        EXPECT_EQ(f.call("VIDEOMODE"), num(f.bios_mode()));
    }
}

TEST(VideoMode, EveryStandardVgaModeIsSetAndReadBack)
{
    for (int mode : {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x0D, 0x0E, 0x0F, 0x10, 0x11, 0x12, 0x13}) {
        SCOPED_TRACE(mode);
        LibraryFixture f;
        EXPECT_EQ(f.call("VIDEOMODE", {num(mode)}), num(3));
        EXPECT_EQ(f.bios_mode(), mode);
        EXPECT_EQ(f.machine().memory().read8(0x449), mode);
        EXPECT_EQ(f.call("VIDEOMODE"), num(mode));
    }
}

TEST(VideoMode, BitSevenKeepsMemoryAndComesBackInTheReportedMode)
{
    LibraryFixture f;
    f.call("VIDEOMODE", {num(0x13)});
    f.machine().memory().write8(0xA0100, 0x5A);
    EXPECT_EQ(f.call("VIDEOMODE", {num(0x93)}), num(0x13));
    EXPECT_EQ(f.machine().memory().read8(0xA0100), 0x5A);
    EXPECT_EQ(f.call("VIDEOMODE", {num(0x13)}), num(0x93));
    EXPECT_EQ(f.machine().memory().read8(0xA0100), 0x00);
}

TEST(VideoMode, FixedSettersReturnTheModeTheyReplace)
{
    const struct {
        const char* name;
        uint8_t mode;
    } setters[] = {{"EGAMODE", 0x10}, {"VGAMODE", 0x12}, {"MCGAMODE", 0x13}, {"TEXTMODE", 0x03}};
    LibraryFixture f;
    f.call("VIDEOMODE", {num(0x12)});
    uint8_t before = 0x12;
    for (const auto& s : setters) {
        SCOPED_TRACE(s.name);
        EXPECT_EQ(f.call(s.name, {num(0x13)}), num(before));  // parameters are ignored
        EXPECT_EQ(f.bios_mode(), s.mode);
        before = s.mode;
    }
    // The returned mode restores the earlier one.
    f.call("VIDEOMODE", {f.call("MCGAMODE")});
    EXPECT_EQ(f.bios_mode(), 0x03);
}

// --- SETORIGIN ----------------------------------------------------------------

// Splits one SETORIGIN trace into its three phases and checks the two waits:
// status reads until one shows bit 0 (blanking), the five fixed accesses (two
// CRTC words, the flip-flop read, two attribute writes), then status reads
// until one shows bit 3 (vertical retrace). Returns the five, untimed.
std::vector<pc::IoAccess> origin_writes(const std::vector<pc::IoAccess>& trace, uint16_t status)
{
    auto is_status_read = [&](const pc::IoAccess& a) { return a.port == status && a.dir == pc::IoDir::in; };
    size_t i = 0;
    // A retrace still in progress is let by; the first read shows bit 3 clear
    // when there was none.
    while (i < trace.size() && is_status_read(trace[i]) && (trace[i].value & 0x08) != 0)
        ++i;
    if (i >= trace.size() || !is_status_read(trace[i])) {
        ADD_FAILURE() << "no status read after the retrace";
        return {};
    }
    ++i;
    if ((trace[i - 1].value & 0x01) != 0)
        --i;  // that read already showed blanking: it is the end of the next wait
    while (i < trace.size() && is_status_read(trace[i]) && (trace[i].value & 0x01) == 0)
        ++i;
    if (i >= trace.size() || !is_status_read(trace[i])) {
        ADD_FAILURE() << "no status read showing blanking before the writes";
        return {};
    }
    ++i;
    if (trace.size() < i + 5 + 1) {
        ADD_FAILURE() << "trace too short: " << trace.size();
        return {};
    }
    std::vector<pc::IoAccess> fixed(trace.begin() + static_cast<long>(i), trace.begin() + static_cast<long>(i + 5));
    for (size_t j = i + 5; j < trace.size(); ++j) {
        EXPECT_TRUE(is_status_read(trace[j])) << "access " << j << " on port " << trace[j].port;
        const bool last = j + 1 == trace.size();
        EXPECT_EQ((trace[j].value & 0x08) != 0, last) << "the retrace wait stops at the first read showing bit 3";
    }
    return untimed(fixed);
}

struct OriginCase {
    int x, y;
    uint8_t start_low, start_high, pan;
};

TEST(SetOrigin, WritesStartAddressAndPanningInOrderAgainstTheStatusPort)
{
    const OriginCase cases[] = {
        {5, 2, 0xA1, 0x00, 2},     {0, 0, 0x00, 0x00, 0},  {3, 0, 0x00, 0x00, 6},
        {6, 1, 0x51, 0x00, 4},     {0, 1000, 0x80, 0x38, 0},  // 80000 mod 65536 = 3880h
        {-1, 0, 0xFF, 0x3F, 6},    // x as unsigned 65535
        {319, 199, 0x7F, 0x3E, 6}, // 199 * 80 + 79 = 3E7Fh
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x << "," << c.y);
        LibraryFixture f;
        f.call("MCGAMODE");
        const auto trace = f.traced("SETORIGIN", {num(c.x), num(c.y)});
        const std::vector<pc::IoAccess> expected = {
            out16(0x3D4, static_cast<uint16_t>(c.start_low << 8 | 0x0D)),
            out16(0x3D4, static_cast<uint16_t>(c.start_high << 8 | 0x0C)),
            {status_port, 0, pc::IoDir::in, pc::IoWidth::byte, 0},
            out8(0x3C0, 0x33),
            out8(0x3C0, c.pan),
        };
        auto fixed = origin_writes(trace, status_port);
        ASSERT_EQ(fixed.size(), 5u);
        fixed[2].value = 0;  // whatever the status read showed
        EXPECT_EQ(fixed, expected);
        EXPECT_EQ(f.crtc(0x0D), c.start_low);
        EXPECT_EQ(f.crtc(0x0C), c.start_high);
        EXPECT_EQ(f.attribute(0x13), c.pan);
        EXPECT_TRUE(f.machine().interrupt_flag());
    }
}

TEST(SetOrigin, InterruptsAreOffOnlyAroundTheAttributeWrites)
{
    LibraryFixture f;
    f.call("MCGAMODE");
    // Watch the interrupt flag at every attribute and CRTC write, passing the
    // writes on to the adapter.
    auto& vga = f.machine().vga();
    std::vector<std::pair<uint16_t, bool>> seen;
    f.io().install(
        0x3C0, [&](uint16_t) { return vga.attribute().address_r(); },
        [&](uint16_t, uint8_t v) {
            seen.emplace_back(0x3C0, f.machine().interrupt_flag());
            vga.attribute().address_data_w(v);
        });
    f.io().install(
        0x3D5, [&](uint16_t) { return vga.crtc().data_r(); },
        [&](uint16_t, uint8_t v) {
            seen.emplace_back(0x3D5, f.machine().interrupt_flag());
            vga.crtc().data_w(v);
        });
    f.call("SETORIGIN", {num(5), num(2)});
    const std::vector<std::pair<uint16_t, bool>> expected = {
        {0x3D5, true}, {0x3D5, true}, {0x3C0, false}, {0x3C0, false}};
    EXPECT_EQ(seen, expected);
    EXPECT_TRUE(f.machine().interrupt_flag());
    EXPECT_EQ(f.attribute(0x13), 2);
}

TEST(SetOrigin, StatusPortFollowsTheCrtcBaseTheBiosRecords)
{
    LibraryFixture f;
    f.call("VIDEOMODE", {num(7)});
    ASSERT_EQ(f.machine().memory().read16(0x463), 0x3B4);
    const auto trace = f.traced("SETORIGIN", {num(5), num(2)});
    auto fixed = origin_writes(trace, 0x3BA);
    ASSERT_EQ(fixed.size(), 5u);
    // The CRTC index port stays 3D4h.
    EXPECT_EQ(fixed[0], out16(0x3D4, 0xA10D));
    EXPECT_EQ(fixed[2].port, 0x3BA);
}

TEST(SetOrigin, AnyOtherParameterCountTouchesNoPort)
{
    LibraryFixture f;
    for (const auto& args : std::vector<std::vector<Value>>{{}, {num(5)}, {num(5), num(2), num(1)}}) {
        EXPECT_TRUE(f.traced("SETORIGIN", args).empty());
        EXPECT_TRUE(f.call("SETORIGIN", args).is_nil());
    }
}

TEST(SetOrigin, SuccessiveCallsMoveTheOriginOncePerFrame)
{
    LibraryFixture f;
    f.call("MCGAMODE");
    f.call("SETORIGIN", {num(0), num(0)});
    // Each call returns as a vertical retrace begins; the next one lets that
    // retrace go by before it writes, so calls in a row are a frame apart.
    // Mode 13h runs at 70 Hz: one frame is about 17,045 PIT cycles.
    uint64_t last = f.machine().clock().now();
    for (int x = 1; x <= 4; ++x) {
        f.call("SETORIGIN", {num(x), num(0)});
        const uint64_t now = f.machine().clock().now();
        EXPECT_NEAR(static_cast<double>(now - last), pc::pit_input_hz / 70.0, 400.0) << x;
        last = now;
    }
    EXPECT_EQ(f.attribute(0x13), 0);  // x = 4: one unit on, no panning
    EXPECT_EQ(f.crtc(0x0D), 1);
}

// --- GETPIXEL and ALLPLANES -----------------------------------------------------

TEST(GetPixel, RowComesFirst)
{
    LibraryFixture f;
    f.call("MCGAMODE");
    auto& mem = f.machine().memory();
    mem.write8(0xA0000 + 10 * 320 + 20, 0x5A);  // row 10, column 20
    mem.write8(0xA0000 + 20 * 320 + 10, 0x21);  // row 20, column 10
    mem.write8(0xA0000 + 199 * 320 + 319, 0xE7);
    mem.write8(0xA0000, 0x81);
    InterruptLog log(f.machine(), {0x10});
    EXPECT_EQ(f.call("GETPIXEL", {num(10), num(20)}), num(0x5A));
    ASSERT_EQ(log.calls().size(), 1u);
    EXPECT_EQ(log.calls()[0].in.ah(), 0x0D);
    EXPECT_EQ(log.calls()[0].in.bh(), 0);
    EXPECT_EQ(log.calls()[0].in.dx, 10);
    EXPECT_EQ(log.calls()[0].in.cx, 20);
    EXPECT_EQ(f.call("GETPIXEL", {num(20), num(10)}), num(0x21));
    EXPECT_EQ(f.call("GETPIXEL", {num(199), num(319)}), num(0xE7));
    EXPECT_EQ(f.call("GETPIXEL"), num(0x81));
}

TEST(AllPlanes, OneWriteToTheSequencerData)
{
    LibraryFixture f;
    f.call("VGAMODE");
    f.io().out8(0x3C4, 0x02);
    f.io().out8(0x3C5, 0x01);
    EXPECT_EQ(untimed(f.traced("ALLPLANES")), std::vector<pc::IoAccess>{out8(0x3C5, 0x0F)});
    EXPECT_EQ(f.io().in8(0x3C5), 0x0F);
    // All four planes now take a CPU write in mode 12h.
    f.machine().memory().write8(0xA0000, 0xFF);
    EXPECT_EQ(f.call("GETPIXEL"), num(0x0F));
}

// --- font_pointer ---------------------------------------------------------------

uint32_t vector_43h(pc::Machine& m)
{
    return m.memory().read16(0x10E) * 16u + m.memory().read16(0x10C);
}

TEST(FontPointer, RomFontIsMadeOnceAndKept)
{
    LibraryFixture f;
    InterruptLog log(f.machine(), {0x10});
    const FarPtr first = font_pointer(0);
    const size_t pointers = f.host().usage().real_pointers;
    const FarPtr second = font_pointer(0);
    EXPECT_EQ(first, second);
    EXPECT_EQ(f.host().usage().real_pointers, pointers);
    ASSERT_EQ(log.calls().size(), 1u);
    EXPECT_EQ(log.calls()[0].in.ax, 0x1130);
    EXPECT_EQ(log.calls()[0].in.bx, 0x0600);
    EXPECT_EQ(first.limit, 0x10000u);
    // In mode 03h the installed font is the same 8x16 font.
    EXPECT_EQ(far_linear(first), vector_43h(f.machine()));
}

TEST(FontPointer, InstalledFontIsMadeAfreshReleasingThePreviousPointer)
{
    LibraryFixture f;
    InterruptLog log(f.machine(), {0x10});
    const FarPtr text_font = font_pointer(1);
    const size_t pointers = f.host().usage().real_pointers;
    // Read now: under the extender the released pointer's selector is the
    // next one's, and reads through it reach the new font.
    const uint32_t text_font_at = far_linear(text_font);
    EXPECT_EQ(text_font_at, vector_43h(f.machine()));
    f.call("MCGAMODE");
    const FarPtr graphics_font = font_pointer(1);
    EXPECT_EQ(f.host().usage().real_pointers, pointers);
    EXPECT_EQ(far_linear(graphics_font), vector_43h(f.machine()));
    EXPECT_NE(far_linear(graphics_font), text_font_at);
    std::vector<uint16_t> font_calls;
    for (const auto& c : log.calls())
        if (c.in.ax == 0x1130)
            font_calls.push_back(c.in.bx);
    EXPECT_EQ(font_calls, (std::vector<uint16_t>{0x0100, 0x0100}));
}

TEST(FontPointer, RemakingTheInstalledFontLeaksNoPointer)
{
    // Under the extender every pointer is a descriptor of a fixed table: one
    // not given back would fill it long before 10,000 calls.
    LibraryFixture f;
    (void)font_pointer(1);
    const size_t pointers = f.host().usage().real_pointers;
    const size_t descriptors = f.host().live_descriptors();
    for (int i = 0; i < 10000; ++i)
        ASSERT_TRUE(font_pointer(1)) << i;
    EXPECT_EQ(f.host().usage().real_pointers, pointers);
    EXPECT_EQ(f.host().live_descriptors(), descriptors);
}

}  // namespace
}  // namespace dosgfx::testing
