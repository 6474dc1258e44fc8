// VESA BIOS services: the VBE calls each function issues, what it makes of
// the answers, and what it leaves allocated.
#include <gtest/gtest.h>

#include <functional>

#include "support/library_fixture.h"
#include "graphics/vesa.h"
#include "host/host_api.h"
#include "host/real_mode.h"

namespace dosgfx::testing {
namespace {

// Lets the adapter's BIOS answer 4F00h, then changes its answer: `patch` gets
// the machine's memory, the block's linear address and the returned AX.
class InfoPatch {
public:
    using Patch = std::function<void(pc::Memory&, uint32_t block, uint16_t& ax)>;
    // Replaces the handler for interrupt 10h with one that forwards to a copy of the old table.
    // Nothing is undone when the object goes away: the handler owns its copies of the table and
    // the patch, but refers to the machine, which has to outlive it.
    InfoPatch(pc::Machine& machine, Patch patch)
    {
        // A copy is needed because the live table is about to hold the new handler; dispatching
        // through that would call the handler again without end.
        auto original = std::make_shared<pc::InterruptTable>(machine.interrupts());
        machine.interrupts().set(0x10, [original, patch, &machine](pc::Regs& regs) {
            // Tested before the dispatch, because the BIOS returns its status in AX and so
            // overwrites the function number.
            const bool info = regs.ax == 0x4F00;
            original->dispatch(0x10, regs);
            if (info)
                patch(machine.memory(), pc::linear(regs.es, regs.di), regs.ax);
        });
    }
};

// Counts compared as one value before and after a call, so that a leak of any of the three kinds
// fails the test.
struct Allocated {
    size_t fixed, movable, pointers;
    bool operator==(const Allocated&) const = default;
};
Allocated allocated(Host& host)
{
    const auto u = host.usage();
    return {u.fixed_blocks, u.movable_blocks, u.real_pointers};
}

// --- presence, version, OEM text -------------------------------------------------

TEST(IsVesa, TrueWithTheExtensionFalseWithoutAndNothingLeftAllocated)
{
    for (const auto& [adapter, present] : {std::pair{pc::Adapter::svga, true}, std::pair{pc::Adapter::vga, false}}) {
        LibraryFixture f(adapter);
        const Allocated before = allocated(f.host());
        InterruptLog log(f.machine(), {0x10});
        EXPECT_EQ(f.call("ISVESA"), Value::logical(present));
        EXPECT_EQ(allocated(f.host()), before);
        ASSERT_EQ(log.calls().size(), 1u);
        const auto& in = log.calls()[0].in;
        EXPECT_EQ(in.ax, 0x4F00);
        // The block lies in conventional memory, handed over as ES:DI.
        EXPECT_LT(pc::linear(in.es, in.di) + 256, pc::conventional_end);
        // With an offset below 16, the 256 bytes end by offset 271 at the latest and cannot wrap
        // round the end of the segment.
        EXPECT_LT(in.di, 16);
    }
}

TEST(IsVesa, FalseWhenTheSignatureOrTheStatusIsWrong)
{
    // Both conditions have to hold: the signature matches exactly, upper case included, and AX is
    // 0x004F. 0x4F in the low byte means the function is supported and 0 in the high byte that it
    // succeeded, so 0x014F fails although the signature is right.
    const struct {
        const char* signature;
        uint16_t ax;
        bool present;
    } cases[] = {
        {"VESA", 0x004F, true},  {"VESB", 0x004F, false}, {"vesa", 0x004F, false},
        {"AESV", 0x004F, false}, {"VBE2", 0x004F, false}, {"VESA", 0x014F, false},
        {"VESA", 0x4F00, false}, {"VESA", 0x104F, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.signature << " AX=" << std::hex << c.ax);
        LibraryFixture f;
        InfoPatch patch(f.machine(), [&](pc::Memory& mem, uint32_t block, uint16_t& ax) {
            mem.write_block(block, c.signature, 4);
            ax = c.ax;
        });
        EXPECT_EQ(f.call("ISVESA"), Value::logical(c.present));
    }
}

TEST(VesaVer, TwoDecimalDigitsOfEachVersionByte)
{
    {
        LibraryFixture f;
        EXPECT_EQ(f.call("VESAVER"), str("02.00"));
    }
    // The high byte is the major version and the low byte the minor one. 0xFFFF is 255 twice, and
    // dropping the hundreds leaves 55.55.
    const struct {
        uint16_t version;
        const char* text;
    } cases[] = {
        {0x0102, "01.02"}, {0x0300, "03.00"}, {0x0200, "02.00"},
        {0x0A0B, "10.11"},  // by value, not as packed BCD
        {0x6463, "00.99"},  // 100 and 99: the hundreds are dropped
        {0xFFFF, "55.55"},
    };
    for (const auto& c : cases) {
        LibraryFixture f;
        InfoPatch patch(f.machine(), [&](pc::Memory& mem, uint32_t block, uint16_t&) { mem.write16(block + 4, c.version); });
        EXPECT_EQ(f.call("VESAVER"), str(c.text)) << std::hex << c.version;
    }
}

TEST(VesaVer, FailedInformationCallGivesZeros)
{
    LibraryFixture f(pc::Adapter::vga);
    const Allocated before = allocated(f.host());
    // A call that was made and failed gives the text of version zero; NIL is the answer when no
    // block could be allocated for the call.
    EXPECT_EQ(f.call("VESAVER"), str("00.00"));
    EXPECT_EQ(allocated(f.host()), before);
}

TEST(VesaOem, TheTextTheBlockPointsAt)
{
    LibraryFixture f;
    // Where the BIOS's own block points.
    const FarPtr block = low_memory_alloc(256);
    // The real-mode address packs the segment in the high word and the offset in the low word; it
    // is split the same way for ES and DI below.
    const uint32_t address = real_address_of(block);
    const uint32_t scratch = pc::linear(static_cast<uint16_t>(address >> 16), static_cast<uint16_t>(address));
    pc::Regs r = LibraryFixture::make_regs(0x4F00);
    r.es = static_cast<uint16_t>(address >> 16);
    r.di = static_cast<uint16_t>(address);
    r = f.int10(r);
    ASSERT_EQ(r.ax, 0x004F);
    // The block holds a far pointer to the text, its offset at byte 6 and its segment at byte 8.
    const uint32_t oem = pc::linear(f.machine().memory().read16(scratch + 8), f.machine().memory().read16(scratch + 6));
    std::string expected;
    for (uint32_t a = oem; f.machine().memory().read8(a) != 0; ++a)
        expected += static_cast<char>(f.machine().memory().read8(a));
    // Released before the allocation counts are taken, so the test's own block does not enter the
    // comparison.
    low_memory_free(block);
    ASSERT_FALSE(expected.empty());

    const Allocated before = allocated(f.host());
    EXPECT_EQ(f.call("VESAOEM"), str(expected));
    EXPECT_EQ(allocated(f.host()), before);
}

TEST(VesaOem, NoResultWithoutTheExtension)
{
    LibraryFixture f(pc::Adapter::vga);
    const Allocated before = allocated(f.host());
    EXPECT_TRUE(f.call("VESAOEM").is_nil());
    EXPECT_EQ(allocated(f.host()), before);
}

TEST(VesaOem, OemTextInTheCallersBlock)
{
    // A BIOS may put the text in the block itself; it is copied before the
    // block goes back.
    LibraryFixture f;
    InfoPatch patch(f.machine(), [](pc::Memory& mem, uint32_t block, uint16_t&) {
        // Nine bytes are the eight characters and the terminating zero, which marks the end of the
        // text for the reader.
        mem.write_block(block + 0x40, "Own text", 9);
        // Builds a segment and offset for byte 0x40 of the block. A block at 0x12345 gives offset
        // 0x0045 and, on the next line, segment 0x1234, which together address 0x12385.
        mem.write16(block + 6, static_cast<uint16_t>((block & 0xF) + 0x40));
        mem.write16(block + 8, static_cast<uint16_t>(block >> 4));
    });
    EXPECT_EQ(f.call("VESAOEM"), str("Own text"));
}

// Every block taken: the next request for conventional memory cannot be met.
std::vector<FarPtr> exhaust_low_memory()
{
    std::vector<FarPtr> taken;
    // Halving the size after each refusal fills the large gaps first and then the small ones, down
    // to 16 bytes. The caller has to free the returned blocks.
    for (uint32_t size = 0x10000; size >= 16; size /= 2)
        for (FarPtr p = low_memory_alloc(size); p; p = low_memory_alloc(size))
            taken.push_back(p);
    return taken;
}

TEST(VesaInfo, NoConventionalBlockMeansNoAnswer)
{
    LibraryFixture f;
    const auto taken = exhaust_low_memory();
    ASSERT_FALSE(low_memory_alloc(256));
    InterruptLog log(f.machine(), {0x10});
    // With no block, ISVESA still answers with a logical, while the two text functions give NIL.
    EXPECT_EQ(f.call("ISVESA"), Value::logical(false));
    EXPECT_TRUE(f.call("VESAVER").is_nil());
    EXPECT_TRUE(f.call("VESAOEM").is_nil());
    EXPECT_TRUE(log.calls().empty()) << "no block is handed to the BIOS";
    for (FarPtr p : taken)
        low_memory_free(p);
    // Once memory is free again the same call succeeds, so the earlier refusal is not remembered.
    EXPECT_EQ(f.call("ISVESA"), Value::logical(true));
}

TEST(VesaInfo, LeftoverRequestSignatureNeverBringsTheLongForm)
{
    // Memory that once held a "VBE2" request must not make the BIOS write its
    // 512-byte form into the 256-byte block.
    LibraryFixture f;
    // Allocating and freeing at once reveals the address the next request of this size will get.
    // The test depends on that reuse, so it is asserted after the call.
    const FarPtr probe = low_memory_alloc(256);
    const uint32_t base = far_linear(probe);
    low_memory_free(probe);
    f.machine().memory().write_block(base, "VBE2", 4);
    // The 256 bytes after the block get a known pattern, so any byte written beyond the short form
    // shows up.
    f.machine().memory().fill(base + 256, 0xAA, 256);
    InterruptLog log(f.machine(), {0x10});
    EXPECT_EQ(f.call("ISVESA"), Value::logical(true));
    ASSERT_EQ(log.calls().size(), 1u);
    ASSERT_EQ(pc::linear(log.calls()[0].in.es, log.calls()[0].in.di), base) << "the same block is reused";
    for (uint32_t i = 256; i < 512; ++i)
        ASSERT_EQ(f.machine().memory().read8(base + i), 0xAA) << "byte " << i << " past the block";
}

TEST(VesaInfo, BlockWithoutARealAddressIsNotHandedOver)
{
    LibraryFixture f;
    InterruptLog log(f.machine(), {0x10});
    // A null pointer has no real-mode address to put in ES:DI, so the function returns 0 before
    // any interrupt is issued.
    EXPECT_EQ(vbe_get_info(null_far), 0);
    EXPECT_TRUE(log.calls().empty());
}

// --- modes and display start ---------------------------------------------------------

TEST(VesaMode, ReadsBeforeItSetsAndReturnsTheModeReplaced)
{
    LibraryFixture f;
    InterruptLog log(f.machine(), {0x10});
    EXPECT_EQ(f.call("VESAMODE", {num(257)}), num(3));
    ASSERT_EQ(log.calls().size(), 2u);
    // The read has to come first: after the set, the mode being replaced could no longer be
    // reported.
    EXPECT_EQ(log.calls()[0].in.ax, 0x4F03);
    EXPECT_EQ(log.calls()[1].in.ax, 0x4F02);
    EXPECT_EQ(log.calls()[1].in.bx, 0x0101);
    EXPECT_EQ(log.calls()[1].out.ax, 0x004F);

    log.clear();
    EXPECT_EQ(f.call("VESAMODE"), num(0x101));
    // Two parameters do not count as a request to set, so this only reads, even though the first
    // is a valid mode.
    EXPECT_EQ(f.call("VESAMODE", {num(257), num(0)}), num(0x101));
    EXPECT_EQ(log.functions(), (std::vector<uint16_t>{0x4F03, 0x4F03}));
    // The mode that came back restores text mode through the BIOS.
    f.call("VIDEOMODE", {num(3)});
    EXPECT_EQ(f.call("VESAMODE"), num(3));
}

TEST(VesaMode, FlagBitsPassUnchanged)
{
    LibraryFixture f;
    f.call("VESAMODE", {num(0x101)});
    // A marker in display memory: a mode set that clears the screen would wipe it.
    f.machine().memory().write8(0xA0010, 0x77);
    InterruptLog log(f.machine(), {0x10});
    EXPECT_EQ(f.call("VESAMODE", {num(0x8103)}), num(0x101));
    // 0x8103 is mode 0x103 with bit 15 added. The whole word goes to the BIOS, while the later
    // read reports the mode without the flag.
    EXPECT_EQ(log.calls()[1].in.bx, 0x8103);
    EXPECT_EQ(f.machine().memory().read8(0xA0010), 0x77) << "bit 15 keeps display memory";
    EXPECT_EQ(f.call("VESAMODE"), num(0x103));
}

TEST(VesaMode, ANonNumericParameterOnlyReportsTheMode)
{
    // NIL (or text) is no mode number: it must not become VBE mode 0 and
    // clear the screen.
    for (const Value& arg : {Value(), str("257"), Value::logical(true)}) {
        LibraryFixture f;
        f.call("VESAMODE", {num(0x101)});
        f.machine().memory().write8(0xA0010, 0x77);
        // The log starts after the setup call, so it shows only what the non-numeric parameter
        // caused: one read and no set.
        InterruptLog log(f.machine(), {0x10});
        EXPECT_EQ(f.call("VESAMODE", {arg}), num(0x101));
        EXPECT_EQ(log.functions(), (std::vector<uint16_t>{0x4F03}));
        EXPECT_EQ(f.call("VESAMODE"), num(0x101));
        EXPECT_EQ(f.machine().memory().read8(0xA0010), 0x77);
    }
}

TEST(VesaMode, WithoutTheExtensionTheModeReadsZeroAndStaysPut)
{
    LibraryFixture f(pc::Adapter::vga);
    InterruptLog log(f.machine(), {0x10});
    EXPECT_EQ(f.call("VESAMODE"), num(0));
    EXPECT_EQ(f.call("VESAMODE", {num(257)}), num(0));
    // The first call only reads. The second reads, gets no mode, and still issues the set; the
    // BIOS refuses it and text mode 3 stays.
    EXPECT_EQ(log.functions(), (std::vector<uint16_t>{0x4F03, 0x4F03, 0x4F02}));
    EXPECT_EQ(f.bios_mode(), 3);
}

TEST(VesaStart, SetsTheDisplayStartWithExactlyTwoParameters)
{
    LibraryFixture f;
    f.call("VESAMODE", {num(0x101)});
    InterruptLog log(f.machine(), {0x10});
    EXPECT_TRUE(f.call("VESASTART", {num(8), num(100)}).is_nil());
    ASSERT_EQ(log.calls().size(), 1u);
    const auto& in = log.calls()[0].in;
    EXPECT_EQ(in.ax, 0x4F07);
    // BX of 0 selects setting the start; CX carries the first displayed pixel and DX the first
    // scan line, in the order of the script's parameters.
    EXPECT_EQ(in.bx, 0x0000);
    EXPECT_EQ(in.cx, 8);
    EXPECT_EQ(in.dx, 100);
    // With BX of 1 the same service reads the start back, which shows that the adapter took the
    // values and not merely that the call was issued.
    const pc::Regs got = f.int10(LibraryFixture::make_regs(0x4F07, 0x0001));
    EXPECT_EQ(got.ax, 0x004F);
    EXPECT_EQ(got.cx, 8);
    EXPECT_EQ(got.dx, 100);

    // From here the log must stay empty: one, zero and three parameters all issue no BIOS call.
    log.clear();
    f.call("VESASTART", {num(8)});
    f.call("VESASTART");
    f.call("VESASTART", {num(8), num(100), num(1)});
    EXPECT_TRUE(log.calls().empty());
}

}  // namespace
}  // namespace dosgfx::testing
