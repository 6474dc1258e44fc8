// Palette services and fades: the BIOS calls and DAC port writes they make,
// pass by pass, and the DAC they leave.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "support/library_fixture.h"
#include "graphics/palette.h"
#include "util/screen_save.h"
#include "host/host_api.h"

namespace dosgfx::testing {
namespace {

using namespace std::string_literals;

using Dac = std::array<uint8_t, 768>;

// A DAC full of distinct values, so that a register written by mistake shows.
Dac marked_dac()
{
    Dac d{};
    // 7 shares no factor with 64, so any 64 bytes in a row all differ, and each stays within the
    // six bits a DAC component holds: bytes 0, 1 and 2 are 3, 10 and 17.
    for (size_t i = 0; i < d.size(); ++i)
        d[i] = static_cast<uint8_t>((i * 7 + 3) % 64);
    return d;
}

// The length is passed explicitly because components may be zero, which would end a C string
// early.
std::string bytes_of(const Dac& d, size_t n = 768)
{
    return std::string(reinterpret_cast<const char*>(d.data()), n);
}

// One pass of a fade as the ports saw it: the status reads of its retrace
// wait and the registers it wrote (index, red, green, blue).
struct Pass {
    std::vector<uint8_t> status_reads;
    std::vector<std::array<uint8_t, 4>> registers;
};

// Splits a trace into passes by walking it in two states, status reads and register writes. Two
// reads of 0x3DA followed by one write to 0x3C8 and three to 0x3C9 give one pass with two status
// reads and one register. It knows only the colour status port, so the trace must come from a
// colour screen.
std::vector<Pass> fade_passes(const std::vector<pc::IoAccess>& trace)
{
    std::vector<Pass> passes;
    // Starting as true lets the very first status read open pass 0.
    bool in_writes = true;  // a status read after writes starts a new pass
    size_t k = 0;
    while (k < trace.size()) {
        const auto& a = trace[k];
        if (a.port == 0x3DA && a.dir == pc::IoDir::in) {
            if (in_writes)
                passes.emplace_back();
            in_writes = false;
            passes.back().status_reads.push_back(static_cast<uint8_t>(a.value));
            ++k;
            continue;
        }
        in_writes = true;
        EXPECT_FALSE(passes.empty()) << "a DAC write before any retrace wait";
        EXPECT_TRUE(a.port == 0x3C8 && a.dir == pc::IoDir::out) << "expected a write-index write at " << k;
        // The expectations above record a failure but do not stop the walk, so this leaves the
        // loop before a cut-off group is read past the end of the trace or back() is called on an
        // empty list.
        if (k + 3 >= trace.size() || passes.empty())
            break;
        std::array<uint8_t, 4> reg{static_cast<uint8_t>(a.value), 0, 0, 0};
        for (int c = 1; c <= 3; ++c) {
            const auto& d = trace[k + static_cast<size_t>(c)];
            EXPECT_TRUE(d.port == 0x3C9 && d.dir == pc::IoDir::out) << "expected a data write at " << k + c;
            reg[static_cast<size_t>(c)] = static_cast<uint8_t>(d.value);
        }
        passes.back().registers.push_back(reg);
        k += 4;
    }
    return passes;
}

// The retrace wait reads bit 3 clear (or not at all), then set, and returns
// at the first read that shows it clear again.
bool waits_for_end_of_retrace(const std::vector<uint8_t>& reads)
{
    size_t i = 0;
    while (i < reads.size() && (reads[i] & 0x08) == 0)
        ++i;
    // The bit was never seen set, so no retrace was waited for; an empty list ends here too.
    if (i == reads.size())
        return false;
    while (i < reads.size() && (reads[i] & 0x08) != 0)
        ++i;
    // Exactly one read may remain. For 00 08 08 00, i stops at 3 and 3 + 1 equals the size; for 00
    // 08 00 00 it stops at 2, one read too many. A list that ends while the bit is set fails as
    // well.
    return i + 1 == reads.size();
}

// --- GETPALETTE and SETPALETTE ------------------------------------------------------

TEST(GetPalette, AllRegistersAsSixBitTriplesThroughTheBios)
{
    LibraryFixture f;
    f.set_dac(marked_dac());
    // Taken before the call, so that the comparison after it shows any fixed block the function
    // allocated and did not give back.
    const size_t fixed = f.host().usage().fixed_blocks;
    InterruptLog log(f.machine(), {0x10});
    // The parameter is ignored: 5 neither selects a register nor limits the count, and all 256
    // triples come back.
    const Value got = f.call("GETPALETTE", {num(5)});
    EXPECT_EQ(got, str(bytes_of(marked_dac())));
    EXPECT_EQ(f.host().usage().fixed_blocks, fixed);
    ASSERT_EQ(log.calls().size(), 1u);
    const auto& in = log.calls()[0].in;
    EXPECT_EQ(in.ax, 0x1017);
    EXPECT_EQ(in.bx, 0);
    EXPECT_EQ(in.cx, 256);
}

TEST(SetPalette, WritingWhatWasReadChangesNothing)
{
    LibraryFixture f;
    f.set_dac(marked_dac());
    InterruptLog log(f.machine(), {0x10});
    // The inner GETPALETTE runs first, so entry 0 of the log is the read and entry 1 the write
    // checked below.
    f.call("SETPALETTE", {f.call("GETPALETTE")});
    EXPECT_EQ(f.dac(), marked_dac());
    ASSERT_EQ(log.calls().size(), 2u);
    EXPECT_EQ(log.calls()[1].in.ax, 0x1012);
    EXPECT_EQ(log.calls()[1].in.cx, 256);
}

// The register count is the length divided by three, rounded down: five bytes load one register
// and the last two are dropped. Two bytes or none still reach the BIOS, with a count of 0.
TEST(SetPalette, LoadsLengthOverThreeRegistersFromZero)
{
    const struct {
        std::string palette;
        uint16_t count;
    } cases[] = {
        {std::string("\x01\x02\x03\x04\x05\x06", 6), 2},
        {std::string("\x01\x02\x03\x04\x05", 5), 1},
        {std::string("\x3F\x3F", 2), 0},
        {"", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.palette.size());
        LibraryFixture f;
        f.set_dac(marked_dac());
        InterruptLog log(f.machine(), {0x10});
        f.call("SETPALETTE", {str(c.palette)});
        ASSERT_EQ(log.calls().size(), 1u) << "issued also for a count of 0";
        EXPECT_EQ(log.calls()[0].in.cx, c.count);
        Dac expected = marked_dac();
        // Only whole triples are laid over the marked values, so a leftover byte that reached the
        // DAC would show as a difference.
        std::copy_n(c.palette.begin(), 3 * c.count, expected.begin());
        EXPECT_EQ(f.dac(), expected);
    }
}

TEST(SetPalette, BytesPastTheFirst768AreIgnored)
{
    // 256 registers of 0Ah followed by ten more of 3Fh: the extra ten must not
    // wrap the DAC index round and overwrite registers 0-9.
    LibraryFixture f;
    f.set_dac(marked_dac());
    InterruptLog log(f.machine(), {0x10});
    // 798 bytes would make 266 registers; the count handed to the BIOS has to stop at 256.
    const std::string palette = std::string(768, '\x0A') + std::string(30, '\x3F');
    f.call("SETPALETTE", {str(palette)});
    ASSERT_EQ(log.calls().size(), 1u);
    EXPECT_EQ(log.calls()[0].in.cx, 256);
    Dac expected{};
    expected.fill(0x0A);
    EXPECT_EQ(f.dac(), expected);
}

TEST(SetPalette, AnyOtherParameterCountDoesNothing)
{
    LibraryFixture f;
    f.set_dac(marked_dac());
    InterruptLog log(f.machine(), {0x10});
    // An all-black palette differs from the marked DAC, so loading it by mistake could not go
    // unnoticed.
    const std::string black(768, '\0');
    EXPECT_TRUE(f.call("SETPALETTE").is_nil());
    EXPECT_TRUE(f.call("SETPALETTE", {str(black), str(black)}).is_nil());
    EXPECT_TRUE(log.calls().empty());
    EXPECT_EQ(f.dac(), marked_dac());
}

// --- PAL8TO6 -------------------------------------------------------------------------

TEST(Pal8To6, ShiftsEveryByteRightByTwo)
{
    LibraryFixture f;
    // 0xFF, 0x80 and 0x03 become 0x3F, 0x20 and 0. The expected text ends in a zero byte, so it
    // needs the s suffix to keep its full length.
    EXPECT_EQ(f.call("PAL8TO6", {str("\xFF\x80\x03")}), str("\x3F\x20\x00"s));
    std::string all(256, '\0'), shifted(256, '\0');
    for (int i = 0; i < 256; ++i) {
        all[static_cast<size_t>(i)] = static_cast<char>(i);
        shifted[static_cast<size_t>(i)] = static_cast<char>(i >> 2);
    }
    // Zero bytes inside the string are converted like any other.
    EXPECT_EQ(f.call("PAL8TO6", {str(all)}), str(shifted));
    EXPECT_EQ(f.call("PAL8TO6", {str("")}), str(""));
    // A single parameter that is not text gives an empty string; a wrong number of parameters,
    // tested further down, gives NIL.
    EXPECT_EQ(f.call("PAL8TO6", {num(200)}), str(""));
}

TEST(Pal8To6, ConvertsInTheLentStorageOnly)
{
    LibraryFixture f;
    // The arguments are kept in a named vector so that the caller's string can be compared after
    // the call: the conversion must not write back into it.
    const std::vector<Value> args = {str("\xFC\xFC\xFC")};
    EXPECT_EQ(f.call("PAL8TO6", args), str("\x3F\x3F\x3F"));
    EXPECT_EQ(args[0], str("\xFC\xFC\xFC"));
}

TEST(Pal8To6, AnyOtherParameterCountGivesNoResult)
{
    LibraryFixture f;
    EXPECT_TRUE(f.call("PAL8TO6").is_nil());
    EXPECT_TRUE(f.call("PAL8TO6", {str("\x80"), str("\x80")}).is_nil());
}

// --- fades ----------------------------------------------------------------------------

TEST(Fade, TheSixByteExampleOutAndIn)
{
    using Registers = std::vector<std::array<uint8_t, 4>>;  // index, red, green, blue
    struct Case {
        const char* function;
        std::vector<Registers> passes;
        std::array<uint8_t, 6> first_two_after;  // registers 0 and 1 when it is over
    };
    // For the triple 2, 0, 1 DEGRADE first writes the palette as it is, then lowers each component
    // by one per pass, stopping at zero: 2 0 1, then 1 0 0, then 0 0 0. FADEIN writes the smaller
    // of the pass number and the target: 0 0 0, then 1 0 1, then 2 0 1. Both take three passes
    // because the largest component is 2.
    const Case cases[] = {
        {"DEGRADE",
         {{{0, 2, 0, 1}, {1, 0, 0, 0}}, {{0, 1, 0, 0}, {1, 0, 0, 0}}, {{0, 0, 0, 0}, {1, 0, 0, 0}}},
         {0, 0, 0, 0, 0, 0}},
        {"FADEIN",
         {{{0, 0, 0, 0}, {1, 0, 0, 0}}, {{0, 1, 0, 1}, {1, 0, 0, 0}}, {{0, 2, 0, 1}, {1, 0, 0, 0}}},
         {2, 0, 1, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.function);
        LibraryFixture f;
        f.set_dac(marked_dac());
        // The DAC starts with 3, 10, 17 in register 0, yet the first pass of DEGRADE must write 2,
        // 0, 1: the fade starts from the string it is given, not from what the DAC holds.
        const auto passes = fade_passes(f.traced(c.function, {str("\x02\x00\x01\x00\x00\x00"s)}));
        ASSERT_EQ(passes.size(), c.passes.size());
        for (size_t p = 0; p < passes.size(); ++p) {
            EXPECT_EQ(passes[p].registers, c.passes[p]) << "pass " << p;
            EXPECT_TRUE(waits_for_end_of_retrace(passes[p].status_reads)) << "pass " << p;
        }
        Dac after = marked_dac();
        std::copy(c.first_two_after.begin(), c.first_two_after.end(), after.begin());
        EXPECT_EQ(f.dac(), after) << "registers from 2 on are untouched";
    }
}

// A palette of `registers` triples whose largest component is `largest`.
std::string ramp(size_t registers, uint8_t largest)
{
    std::string p(3 * registers, '\0');
    for (size_t i = 0; i < p.size(); ++i)
        p[i] = static_cast<char>(largest == 0 ? 0 : (i * 5) % (largest + 1u));
    // Puts the maximum in for certain, as the cycle may not reach it: one register with a largest
    // value of 70 cycles through 0, 5, 10 and becomes 0, 70, 10. There must be at least one
    // register, since an empty string has no middle byte to set.
    p[p.size() / 2] = static_cast<char>(largest);
    return p;
}

TEST(Fade, PassCountIsLargestComponentPlusOneWithOneRetraceEach)
{
    // The last case exceeds six bits: 70 still counts as 71 passes, while the DAC ends with 70 &
    // 0x3F, which is 6.
    const struct {
        size_t registers;
        uint8_t largest;
    } cases[] = {{256, 63}, {256, 0}, {100, 17}, {1, 1}, {1, 70}};
    for (const auto& c : cases) {
        for (const char* fade : {"DEGRADE", "FADEIN"}) {
            SCOPED_TRACE(::testing::Message() << fade << " " << c.registers << " registers, largest " << int(c.largest));
            LibraryFixture f;
            f.set_dac(marked_dac());
            const std::string palette = ramp(c.registers, c.largest);
            // Timing starts at an arbitrary point in a frame, so the first wait may be short; that
            // is why one pass fewer than the count is required below, at a slightly faster rate
            // than 70 Hz.
            const uint64_t start = f.machine().clock().now();
            const auto passes = fade_passes(f.traced(fade, {str(palette)}));
            const uint64_t took = f.machine().clock().now() - start;
            ASSERT_EQ(passes.size(), c.largest + 1u);
            for (const auto& pass : passes) {
                ASSERT_EQ(pass.registers.size(), c.registers);
                for (size_t i = 0; i < c.registers; ++i)
                    ASSERT_EQ(pass.registers[i][0], i) << "the index is written before every register";
                ASSERT_TRUE(waits_for_end_of_retrace(pass.status_reads));
            }
            // One step per displayed frame (70 Hz in text mode).
            EXPECT_GE(took, (passes.size() - 1) * pc::pit_input_hz / 71);
            // Registers past the palette must keep their marked values, so only its own bytes are
            // replaced: with black after DEGRADE, with the target after FADEIN.
            Dac expected = marked_dac();
            if (std::string(fade) == "DEGRADE")
                std::fill_n(expected.begin(), palette.size(), 0);
            else
                for (size_t i = 0; i < palette.size(); ++i)
                    expected[i] = static_cast<uint8_t>(palette[i] & 0x3F);
            EXPECT_EQ(f.dac(), expected);
        }
    }
}

TEST(Fade, TrailingBytesAndShortStringsWriteNoExtraRegister)
{
    const struct {
        std::string palette;
        size_t registers;
    } cases[] = {
        {std::string("\x03\x02\x01\x3F\x3F", 5), 1},
        {std::string("\x3F\x3F", 2), 0},
        {"", 0},
    };
    for (const auto& c : cases) {
        for (const char* fade : {"DEGRADE", "FADEIN"}) {
            SCOPED_TRACE(::testing::Message() << fade << " of " << c.palette.size() << " bytes");
            LibraryFixture f;
            f.set_dac(marked_dac());
            const auto passes = fade_passes(f.traced(fade, {str(c.palette)}));
            ASSERT_FALSE(passes.empty());
            for (const auto& pass : passes)
                EXPECT_EQ(pass.registers.size(), c.registers);
            // Two bytes of 0x3F form no register and must not count towards the largest component
            // either, or the fade would wait through 64 passes with nothing to write.
            if (c.registers == 0) {
                EXPECT_EQ(passes.size(), 1u) << "one retrace wait and nothing written";
            }
        }
    }
}

TEST(Fade, MissingOrNonCharacterParameterIsOneEmptyPass)
{
    // No parameter, a number and a logical are all treated like an empty palette: its largest
    // component is 0, and 0 + 1 gives the single pass.
    for (const auto& args : std::vector<std::vector<Value>>{{}, {num(768)}, {Value::logical(true)}}) {
        for (const char* fade : {"DEGRADE", "FADEIN"}) {
            LibraryFixture f;
            f.set_dac(marked_dac());
            const auto passes = fade_passes(f.traced(fade, args));
            ASSERT_EQ(passes.size(), 1u) << fade;
            EXPECT_TRUE(passes[0].registers.empty());
            EXPECT_EQ(f.dac(), marked_dac());
        }
    }
}

TEST(Fade, LongerPaletteUsesItsFirst768Bytes)
{
    for (const char* fade : {"DEGRADE", "FADEIN"}) {
        SCOPED_TRACE(fade);
        LibraryFixture f;
        f.set_dac(marked_dac());
        // The first 768 bytes reach 20, so 21 passes are due; if the tail of 0x3F were scanned
        // too, there would be 64.
        std::string palette = ramp(256, 20) + std::string(600, '\x3F');
        const auto passes = fade_passes(f.traced(fade, {str(palette)}));
        ASSERT_EQ(passes.size(), 21u) << "the bytes past 768 do not count";
        for (const auto& pass : passes)
            EXPECT_EQ(pass.registers.size(), 256u);
        Dac expected{};
        if (std::string(fade) == "FADEIN")
            std::copy_n(palette.begin(), 768, expected.begin());
        EXPECT_EQ(f.dac(), expected);
    }
}

TEST(Fade, DirectCallsTakeTheLengthAsGiven)
{
    LibraryFixture f;
    f.set_dac(marked_dac());
    // fade_in_palette reads its target where it lies.
    const FarPtr block = host_fixed_alloc(768);
    far_fill(block, 0, 0x10, 768);
    fade_in_palette(block, 768);
    Dac sixteen;
    sixteen.fill(0x10);
    EXPECT_EQ(f.dac(), sixteen);
    // A length of 3 covers register 0 alone, so the other 255 must stay at the 0x10 that the fade
    // in left.
    fade_out_palette(block, 3);
    sixteen[0] = sixteen[1] = sixteen[2] = 0;
    EXPECT_EQ(f.dac(), sixteen);
    host_fixed_free(block);
}

// --- ISSCREEN12 ---------------------------------------------------------------------

TEST(ScreenSave, FalseOnTheTextScreen)
{
    LibraryFixture f;
    EXPECT_EQ(f.call("ISSCREEN12"), Value::logical(false));
    // The direct call returns an integer, while the script function turns the same answer into a
    // logical.
    EXPECT_EQ(screen_save_is_12(), 0);
}

}  // namespace
}  // namespace dosgfx::testing
