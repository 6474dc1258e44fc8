// What the viewer does beyond decoding: its BIOS calls (mode re-selection, the
// DAC block, the window moves with interrupts off), every way an image's data
// can end and where the walk goes on, files cut short at every structure,
// blocks that cannot be had, and names that cannot be opened. Each run also
// checks that nothing is left held.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gif_builder.h"
#include "gif_fixture.h"
#include "host/host_api.h"
#include "rtl/builtins.h"
#include "pictures.h"
#include "reference_model.h"

namespace giftest {
namespace {

using dosgfx::Value;

// The header and a 256-entry global table.
GifBuilder started(uint16_t w = 64, uint16_t h = 16)
{
    GifBuilder g;
    g.header(w, h, ramp_colours(8));
    return g;
}

// An image descriptor and its minimum code size, no data yet.
Bytes descriptor(uint16_t w, uint16_t h, int min_code_size)
{
    return {0x2C, 0, 0, 0, 0, static_cast<uint8_t>(w), static_cast<uint8_t>(w >> 8), static_cast<uint8_t>(h),
            static_cast<uint8_t>(h >> 8), 0, static_cast<uint8_t>(min_code_size)};
}

Bytes concat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Runs the file on a screen; checks the result, the screen and the DAC
// against the reference model and that nothing is held. Returns the screen.
struct Shown {
    bool result = false;
    std::vector<uint8_t> before;
    std::vector<uint8_t> screen;
    ModelResult model;
};

Shown show_and_model(GifMachine& m, Screen screen, const Bytes& file)
{
    m.select(screen);
    if (screen == Screen::mode13)
        m.scramble_dac();  // banked, re-selecting the mode loads the BIOS's palette
    Shown s;
    s.before = m.screen();
    const auto dac_before = m.dac();
    m.write_file("T.GIF", file);
    const Value v = m.show("T.GIF");
    EXPECT_TRUE(v.is_logical());
    s.result = v.is_logical() && v.as_logical();
    s.screen = m.screen();

    std::vector<uint8_t> modelled = s.before;
    s.model = ReferenceViewer(file, m.model_display(), modelled).run();
    expect_same_steps(m.steps(), s.model.steps);
    EXPECT_EQ(s.result, s.model.result);
    EXPECT_TRUE(s.screen == modelled) << "screen differs from the model";
    EXPECT_EQ(m.dac(), s.model.dac_loaded ? s.model.dac : dac_before);
    EXPECT_EQ(m.banks(), s.model.banks);
    m.expect_nothing_held("after the picture");
    return s;
}

// The pixels at the start of the screen, and that the byte after them was left
// alone.
void expect_pixels(const Shown& s, const std::vector<uint8_t>& pixels)
{
    ASSERT_GE(s.screen.size(), pixels.size() + 1);
    EXPECT_EQ(std::vector<uint8_t>(s.screen.begin(), s.screen.begin() + static_cast<long>(pixels.size())), pixels);
    EXPECT_EQ(s.screen[pixels.size()], s.before[pixels.size()]) << "written past the decoded pixels";
}

// ---------------------------------------------------------------------------
// BIOS calls.

TEST(GifBios, BankedPictureReselectsTheModeLoadsTheDacAndMovesTheWindowEvery64K)
{
    GifMachine m;
    m.select(Screen::vbe101);
    GifBuilder g = started(640, 480);
    g.picture(640, 480, photo(640, 480, 30));
    g.trailer();
    m.write_file("HARLEY.GIF", g.bytes());
    EXPECT_TRUE(m.show("harley.gif").as_logical());

    // 307,200 pixels: 18 full chunks and 12,288 bytes; banks 1-4 after
    // chunks 4, 8, 12 and 16.
    EXPECT_EQ(m.functions(), (std::vector<uint16_t>{0x4F03, 0x4F02, 0x1012, 0x4F05, 0x4F05, 0x4F05, 0x4F05}));
    const auto& c = m.calls();
    ASSERT_EQ(c.size(), 7u);
    EXPECT_EQ(c[1].in.bx, 0x8101) << "the current mode again, keeping display memory";
    EXPECT_EQ(c[2].in.bx, 0);
    EXPECT_EQ(c[2].in.cx, 256);
    const uint32_t table = pc::linear(c[2].in.es, c[2].in.dx);
    EXPECT_LT(table + 768, 0xA0000u) << "the DAC table lies in conventional memory";
    for (size_t i = 3; i < 7; ++i) {
        EXPECT_EQ(c[i].in.bx, 0) << "window A, set position";
        EXPECT_EQ(c[i].in.dx, i - 2);
        EXPECT_FALSE(c[i].interrupts_enabled) << "window moves run with interrupts off";
        EXPECT_EQ(c[i].out.ax, 0x004F);
    }
    for (size_t i = 0; i < 3; ++i)
        EXPECT_TRUE(c[i].interrupts_enabled);
    EXPECT_TRUE(m.machine().interrupt_flag());
    m.expect_nothing_held("banked picture");
}

TEST(GifBios, SingleWindowPictureOnlyLoadsTheDac)
{
    GifMachine m;
    m.select(Screen::mode13);
    GifBuilder g = started(400, 300);
    g.picture(400, 300, photo(400, 300, 31));
    g.trailer();
    m.write_file("A.GIF", g.bytes());
    EXPECT_TRUE(m.show("a.gif").as_logical());
    EXPECT_EQ(m.functions(), (std::vector<uint16_t>{0x1012}));
}

TEST(GifBios, ModeReselectedIsTheOneInForce)
{
    // 4F03h reports the VGA number for a mode set through the BIOS; GIFSHOWVES
    // sets it again with bit 15, keeping display memory.
    for (auto [screen, mode] : {std::pair{Screen::vbe103, 0x0103}, std::pair{Screen::mode13, 0x0013}}) {
        GifMachine m;
        m.select(screen);
        m.write_file("A.GIF", concat({started().bytes(), {0x3B}}));
        EXPECT_TRUE(m.call("GIFSHOWVES", {Value::string("A.GIF")}).as_logical());
        ASSERT_GE(m.calls().size(), 2u);
        EXPECT_EQ(m.calls()[1].in.ax, 0x4F02);
        EXPECT_EQ(m.calls()[1].in.bx, 0x8000 | mode);
        EXPECT_EQ(m.int10(0x4F03).bx, mode);
    }
}

TEST(GifBios, ModeNumberWithBit15KeepsIt)
{
    // A 4F03h that reports bit 15 already set: the mode is set again with
    // bit 15 still set (adding 8000h would clear it and so clear the screen).
    GifMachine m;
    m.select(Screen::vbe101);
    auto inner = std::make_shared<pc::InterruptTable>(m.machine().interrupts());
    m.machine().interrupts().set(0x10, [inner](pc::Regs& regs) {
        const bool current_mode = regs.ax == 0x4F03;
        inner->dispatch(0x10, regs);
        if (current_mode)
            regs.bx |= 0x8000;
    });
    m.write_file("A.GIF", concat({started().bytes(), {0x3B}}));
    EXPECT_TRUE(m.call("GIFSHOWVES", {Value::string("A.GIF")}).as_logical());
    ASSERT_GE(m.calls().size(), 2u);
    EXPECT_EQ(m.calls()[1].in.ax, 0x4F02);
    EXPECT_EQ(m.calls()[1].in.bx, 0x8101);
    EXPECT_EQ(m.screen(), [&] {
        std::vector<uint8_t> marked(m.screen_bytes());
        for (uint32_t i = 0; i < marked.size(); ++i)
            marked[i] = GifMachine::marker(i);
        return marked;
    }()) << "display memory kept";
}

// A window move that the BIOS refuses (AX other than 004Fh) ends the drawing:
// nothing more is copied, the call gives false, and what was drawn stays.
TEST(GifBios, RefusedWindowMoveStopsTheDrawing)
{
    struct Case {
        const char* name;
        pc::Adapter adapter;
        Screen screen;
        uint16_t width, height;
        uint16_t refused_bank;  // the first bank the BIOS will not move to
    };
    const Case cases[] = {
        // No VBE BIOS at all: in mode 13h the first move, after 64 KB, fails.
        {"vga adapter, mode 13h", pc::Adapter::vga, Screen::mode13, 320, 400, 1},
        // More pixels than the 2 MB of video memory.
        {"svga, past video memory", pc::Adapter::svga, Screen::vbe101, 2048, 1040, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GifMachine m(c.adapter);
        m.select(c.screen);
        const size_t count = size_t{c.width} * c.height;
        std::vector<uint8_t> pixels(count);
        for (size_t i = 0; i < count; ++i)
            pixels[i] = static_cast<uint8_t>(i * 7 + i / 4099);
        GifBuilder g = started(c.width, c.height);
        g.picture(c.width, c.height, pixels);
        g.trailer();
        const auto before = m.screen();
        m.write_file("BIG.GIF", g.bytes());
        EXPECT_FALSE(m.call("GIFSHOWVES", {Value::string("BIG.GIF")}).as_logical());

        // Banks 1 up to the refused one were asked for; the last step is the
        // refused move.
        std::vector<uint16_t> banks;
        for (uint16_t b = 1; b <= c.refused_bank; ++b)
            banks.push_back(b);
        EXPECT_EQ(m.banks(), banks);
        ASSERT_FALSE(m.steps().empty());
        EXPECT_EQ(m.steps().back(), bios_step(0x4F05, 0, 0, c.refused_bank));
        EXPECT_NE(m.calls().back().out.ax, 0x004F);
        EXPECT_TRUE(m.machine().interrupt_flag());

        // What was drawn before the refusal stays: the first
        // refused_bank x 64 KB pixels.
        const auto shown = m.screen();
        const size_t drawn = size_t{c.refused_bank} * 0x10000;
        ASSERT_LE(drawn, shown.size());
        EXPECT_TRUE(std::equal(pixels.begin(), pixels.begin() + static_cast<long>(drawn), shown.begin()));
        EXPECT_TRUE(std::equal(before.begin() + static_cast<long>(drawn), before.end(), shown.begin() + static_cast<long>(drawn)));
        m.expect_nothing_held(c.name);

        ModelDisplay display = m.model_display();
        display.banked = true;
        display.vram_size = static_cast<uint32_t>(drawn);
        display.mode = static_cast<uint16_t>(m.calls()[1].in.bx & 0x7FFF);  // what 4F03h left in BX
        std::vector<uint8_t> modelled = before;
        const ModelResult model = ReferenceViewer(g.bytes(), display, modelled).run();
        EXPECT_FALSE(model.result);
        EXPECT_TRUE(modelled == shown);
        expect_same_steps(m.steps(), model.steps);
    }
}

TEST(GifBios, LaterImagesStartAtBankZero)
{
    GifMachine m;
    GifBuilder g = started(640, 480);
    g.picture(640, 480, photo(640, 480, 32));
    g.picture(64, 64, photo(64, 64, 33));  // from bank 0, though the first image left bank 4
    g.picture(64, 64, photo(64, 64, 34));  // window already at 0: no call
    g.trailer();
    const Shown s = show_and_model(m, Screen::vbe101, g.bytes());
    EXPECT_TRUE(s.result);
    EXPECT_EQ(m.banks(), (std::vector<uint16_t>{1, 2, 3, 4, 0}));
    const auto third = photo(64, 64, 34);
    EXPECT_TRUE(std::equal(third.begin(), third.end(), s.screen.begin()));
    // Past the small images the first picture's pixels remain.
    const auto first = photo(640, 480, 32);
    EXPECT_TRUE(std::equal(first.begin() + 4096, first.end(), s.screen.begin() + 4096));
}

// ---------------------------------------------------------------------------
// The ways an image's data end. Hand-made streams with minimum code size 2
// (clear 4, end 5): clear, 1, 2, 6, 8 gives 1 2 | 1 2 | 1 2 1, the last code
// being the one not yet in the table.

const std::vector<uint8_t> seven = {1, 2, 1, 2, 1, 2, 1};

Bytes seven_codes(bool end_code)
{
    CodeStream cs(2);
    cs.codes({4, 1, 2, 6, 8});
    if (end_code)
        cs.code(5);
    return cs.bytes();
}

struct EndCase {
    const char* name;
    Bytes file;
    bool result;
    std::vector<uint8_t> pixels;  // shown from byte 0
};

void PrintTo(const EndCase& c, std::ostream* os)
{
    *os << c.name;
}

std::vector<EndCase> end_cases()
{
    const Bytes after = GifBuilder().picture(8, 8, std::vector<uint8_t>(64, 9)).trailer().bytes();
    std::vector<EndCase> list;

    list.push_back({"end_code_and_terminator",
                    concat({started().bytes(), descriptor(7, 1, 2), sub_blocks(seven_codes(true)), {0x3B}}), true,
                    seven});
    // No end code: the terminator ends the data; the pixels are shown all
    // the same.
    list.push_back({"terminator_without_end_code",
                    concat({started().bytes(), descriptor(7, 1, 2), sub_blocks(seven_codes(false)), {0x3B}}), true,
                    seven});
    // The file ends where the next sub-block's size byte should be.
    list.push_back({"file_ends_after_a_sub_block",
                    concat({started().bytes(), descriptor(7, 1, 2), sub_blocks(seven_codes(false), 255, false)}),
                    true, seven});
    // The end code, then a sub-block where the terminator belongs: its size
    // byte is read, and its first data byte is taken as a block introducer
    // (here the trailer, so the image after it is not shown).
    list.push_back({"end_code_then_a_sub_block",
                    concat({started().bytes(), descriptor(7, 1, 2), sub_blocks(seven_codes(true), 255, false),
                            {0x02, 0x3B, 0x00}, after}),
                    true, seven});
    // ... and when that byte is an image separator, the image that follows
    // inside the sub-block is shown over the first.
    {
        CodeStream inner(2);
        inner.codes({4, 3, 3, 3, 5});
        list.push_back({"end_code_then_a_sub_block_holding_an_image",
                        concat({started().bytes(), descriptor(7, 1, 2), sub_blocks(seven_codes(true), 255, false),
                                {0x30}, descriptor(3, 1, 2), sub_blocks(inner.bytes()), {0x3B}}),
                        true, {3, 3, 3, 2, 1, 2, 1}});
    }
    // A code above the next free one: the pixels before it are shown, and the
    // walk goes on after the sub-block the decoder had read: at the
    // terminator, which ends it.
    {
        CodeStream cs(2);
        cs.codes({4, 1}).raw(7, 3);  // next free is 6
        list.push_back({"code_above_next_free",
                        concat({started().bytes(), descriptor(7, 1, 2), sub_blocks(cs.bytes()), after}), true,
                        {1}});
    }
    // The code equal to the next free one right after a clear: no string to
    // repeat.
    {
        CodeStream cs(2);
        cs.codes({4, 1, 2, 4}).raw(6, 3).raw(1, 3);
        list.push_back({"repeat_code_after_clear",
                        concat({started().bytes(), descriptor(7, 1, 2), sub_blocks(cs.bytes()), {0x3B}}), true,
                        {1, 2}});
    }
    // ... or as the first code of all.
    {
        CodeStream cs(2);
        cs.raw(6, 3).raw(1, 3);
        list.push_back({"repeat_code_first",
                        concat({started().bytes(), descriptor(7, 1, 2), sub_blocks(cs.bytes()), {0x3B}}), true, {}});
    }
    // A stream that does not begin with a clear code decodes from the start.
    {
        CodeStream cs(2);
        cs.codes({1, 2, 6, 8, 5});
        list.push_back({"no_leading_clear",
                        concat({started().bytes(), descriptor(7, 1, 2), sub_blocks(cs.bytes()), {0x3B}}), true,
                        seven});
    }
    // A sub-block shorter than its size byte says, at the end of the file.
    {
        Bytes data = sub_blocks(seven_codes(true));
        data[0] = 40;
        data.pop_back();
        list.push_back({"short_sub_block", concat({started().bytes(), descriptor(7, 1, 2), data}), true, {}});
    }
    // Minimum code sizes outside 2..8 draw nothing; the first sub-block's
    // size byte (3Bh here) is then read as a block introducer.
    for (int m : {0, 1, 9, 12}) {
        Bytes data(0x3B, 0x55);
        list.push_back({m == 0   ? "min_code_size_0"
                        : m == 1 ? "min_code_size_1"
                        : m == 9 ? "min_code_size_9"
                                 : "min_code_size_12",
                        concat({started().bytes(), descriptor(8, 8, m), sub_blocks(data), after}), true, {}});
    }
    // Every pixel of a stream that holds more than the image's size is shown.
    {
        CodeStream cs(2);
        cs.codes({4, 1, 2, 6, 8, 5});
        list.push_back({"more_pixels_than_the_image",
                        concat({started().bytes(), descriptor(2, 2, 2), sub_blocks(cs.bytes()), {0x3B}}), true,
                        seven});
    }
    return list;
}

class DataEnds : public ::testing::TestWithParam<EndCase> {};

TEST_P(DataEnds, ShowExactlyTheDecodedPixels)
{
    const EndCase& c = GetParam();
    write_seed(std::string("end_") + c.name, c.file);
    for (Screen screen : {Screen::mode13, Screen::vbe101}) {
        SCOPED_TRACE(screen_name(screen));
        GifMachine m;
        const Shown s = show_and_model(m, screen, c.file);
        EXPECT_EQ(s.result, c.result);
        expect_pixels(s, c.pixels);
    }
}

INSTANTIATE_TEST_SUITE_P(Streams, DataEnds, ::testing::ValuesIn(end_cases()),
                         [](const ::testing::TestParamInfo<EndCase>& p) { return p.param.name; });

// A final chunk partly filled is copied up to its last pixel only: the rest
// of video memory keeps what it held.
TEST(GifOutput, LastChunkCopiesOnlyItsPixels)
{
    for (Screen screen : {Screen::mode13, Screen::vbe101}) {
        SCOPED_TRACE(screen_name(screen));
        GifMachine m;
        const auto pixels = photo(100, 170, 35);  // 17,000: one chunk and 616 bytes
        GifBuilder g = started(100, 170);
        g.picture(100, 170, pixels).trailer();
        const Shown s = show_and_model(m, screen, g.bytes());
        expect_pixels(s, pixels);
        EXPECT_TRUE(std::equal(s.screen.begin() + 17000, s.screen.end(), s.before.begin() + 17000));
    }
}

// Pixels beyond 64 KB in the single window start over at its beginning.
TEST(GifOutput, SingleWindowWrapsAt64K)
{
    GifMachine m;
    const auto pixels = photo(300, 250, 36);  // 75,000
    GifBuilder g = started(300, 250);
    g.picture(300, 250, pixels).trailer();
    const Shown s = show_and_model(m, Screen::mode13, g.bytes());
    for (size_t i = 0; i < 0x10000; ++i) {
        const uint8_t want = i < 75000 - 0x10000 ? pixels[i + 0x10000] : pixels[i];
        ASSERT_EQ(s.screen[i], want) << i;
    }
}

// ---------------------------------------------------------------------------
// A file cut short at every byte: the header, the global table, extensions,
// an image with a local table, its data, a second image, the trailer.

TEST(GifTruncation, EveryLengthEndsCleanly)
{
    GifBuilder g;
    g.header(48, 20, ramp_colours(5));
    g.comment("ab");
    g.graphic_control(4);
    ImageSpec first;
    first.width = 48;
    first.height = 20;
    first.local_colours = ramp_colours(2);
    first.min_code_size = 5;
    LzwOptions o;
    o.min_code_size = 5;
    first.data = lzw_encode(photo(48, 20, 37, 5), o);
    first.block_size = 40;
    g.image(first);
    g.picture(20, 10, photo(20, 10, 38, 5), o, 30);
    g.trailer();
    const Bytes full = g.bytes();

    const size_t header_end = 13;
    const size_t table_end = header_end + 3 * 32;
    for (Screen screen : {Screen::mode13, Screen::vbe101}) {
        SCOPED_TRACE(screen_name(screen));
        GifMachine m;
        m.limit_view(0x20000);
        size_t last_shown = 0;
        for (size_t length = 0; length <= full.size(); ++length) {
            SCOPED_TRACE("length " + std::to_string(length));
            const Bytes cut(full.begin(), full.begin() + static_cast<long>(length));
            const Shown s = show_and_model(m, screen, cut);
            if (length < table_end) {
                // Short header or global table: false, and nothing shown.
                EXPECT_FALSE(s.result);
                EXPECT_FALSE(s.model.dac_loaded);
                EXPECT_TRUE(s.screen == s.before);
            }
            if (length == table_end || length == full.size()) {
                EXPECT_TRUE(s.result);
            }
            // The pixels shown never shrink as the file grows.
            size_t shown = 0;
            while (shown < 48 * 20 && s.screen[shown] != s.before[shown])
                ++shown;
            EXPECT_GE(shown + 8, last_shown);  // equal bytes may hide a few
            last_shown = std::max(last_shown, shown);
            if (::testing::Test::HasFailure())
                return;
        }
    }
}

// ---------------------------------------------------------------------------
// Names, parameters and memory.

TEST(GifFailures, NamesThatCannotBeOpened)
{
    const std::vector<std::vector<Value>> args = {
        {Value::string("MISSING.GIF")},
        {},
        {Value::nil()},
        {Value::integer(7)},
        {Value::string("")},
        {Value::string("..\\OUTSIDE.GIF")},
    };
    for (Screen screen : {Screen::mode13, Screen::vbe101}) {
        for (size_t i = 0; i < args.size(); ++i) {
            SCOPED_TRACE(std::string(screen_name(screen)) + " case " + std::to_string(i));
            GifMachine m;
            m.select(screen);
            const auto before = m.screen();
            const Value v = m.show(args[i]);
            ASSERT_TRUE(v.is_logical());
            EXPECT_FALSE(v.as_logical());
            if (screen == Screen::mode13)
                EXPECT_TRUE(m.functions().empty());
            else
                EXPECT_EQ(m.functions(), (std::vector<uint16_t>{0x4F03, 0x4F02}));
            EXPECT_TRUE(m.screen() == before);
            m.expect_nothing_held("open failure");
        }
    }
}

// Shorter than the 13-byte header: false, the DAC untouched.
TEST(GifFailures, FileShorterThanItsHeader)
{
    const Bytes header = started().bytes();
    for (size_t n : {0, 1, 6, 10, 12}) {
        GifMachine m;
        const Shown s = show_and_model(m, Screen::mode13, Bytes(header.begin(), header.begin() + static_cast<long>(n)));
        EXPECT_FALSE(s.result);
        EXPECT_TRUE(m.functions().empty());
    }
}

// Takes fixed blocks until the host has exactly `left` bytes free (a multiple
// of 16, in one piece); gives them back on destruction.
class MemoryHog {
public:
    explicit MemoryHog(uint32_t left)
    {
        for (uint32_t size : {0x10000u, 0x1000u, 0x100u, 0x10u})
            take_all(size);
        // Open a hole of `left` bytes: give back a block at least that big
        // and fill it again up to `left`.
        for (auto it = blocks_.rbegin(); it != blocks_.rend(); ++it) {
            if (it->limit >= left) {
                const uint32_t size = it->limit;
                dosgfx::host_fixed_free(*it);
                blocks_.erase(std::next(it).base());
                if (size > left)
                    blocks_.push_back(dosgfx::host_fixed_alloc(size - left));
                break;
            }
        }
    }
    ~MemoryHog()
    {
        for (const auto& b : blocks_)
            dosgfx::host_fixed_free(b);
    }
    MemoryHog(const MemoryHog&) = delete;
    MemoryHog& operator=(const MemoryHog&) = delete;

private:
    void take_all(uint32_t size)
    {
        for (;;) {
            try {
                blocks_.push_back(dosgfx::host_fixed_alloc(size));
            } catch (const dosgfx::HostError&) {
                return;
            }
        }
    }
    std::vector<dosgfx::FarPtr> blocks_;
};

TEST(GifFailures, NoMemoryForThePaletteBlock)
{
    GifMachine m;
    m.select(Screen::vbe101);
    m.scramble_dac();
    const auto dac = m.dac();
    const auto screen = m.screen();
    GifBuilder g = started(32, 32);
    g.picture(32, 32, photo(32, 32, 40)).trailer();
    m.write_file("A.GIF", g.bytes());
    {
        MemoryHog hog(256);  // room for the call's own frame only
        const Value v = m.show("A.GIF");
        EXPECT_FALSE(v.as_logical());
        EXPECT_TRUE(m.functions().empty()) << "nothing done at all";
    }
    EXPECT_EQ(m.dac(), dac);
    EXPECT_TRUE(m.screen() == screen);
    m.expect_nothing_held("no palette block");
}

TEST(GifFailures, NoMemoryForTheWorkingBlocks)
{
    // Room for the palette block (768 bytes) but not the 16 KB chunk.
    for (Screen screen : {Screen::mode13, Screen::vbe101}) {
        GifMachine m;
        m.select(screen);
        const auto before = m.screen();
        GifBuilder g = started(32, 32);
        g.picture(32, 32, photo(32, 32, 41)).trailer();
        m.write_file("A.GIF", g.bytes());
        {
            MemoryHog hog(4096);
            const Value v = m.show("A.GIF");
            EXPECT_FALSE(v.as_logical());
        }
        EXPECT_TRUE(m.screen() == before) << "nothing drawn";
        m.expect_nothing_held("no working blocks");
    }
}

}  // namespace
}  // namespace giftest

namespace giftest {
namespace {

// Before the segment table is built there is no window to draw through:
// false, and nothing done.
TEST(GifFailures, NoSegmentTableYet)
{
    TempFolder drive;
    pc::Machine machine;
    dosgfx::HostConfig config;
    config.drive_c = drive.path();
    dosgfx::Host host(machine, config);
    dosgfx::register_builtins(host);
    dosgfx::register_library(host);
    GifBuilder g;
    g.header(8, 8, ramp_colours(8)).picture(8, 8, std::vector<uint8_t>(64, 1)).trailer();
    std::ofstream(drive.path() / "A.GIF", std::ios::binary)
        .write(reinterpret_cast<const char*>(g.bytes().data()), static_cast<std::streamsize>(g.size()));
    for (const char* fn : {"GIFSHOW", "GIFSHOWVES"}) {
        const Value v = host.call(fn, {Value::string("A.GIF")});
        ASSERT_TRUE(v.is_logical());
        EXPECT_FALSE(v.as_logical()) << fn;
    }
    EXPECT_EQ(host.usage().movable_blocks, 0u);
    EXPECT_EQ(host.usage().open_files, 0u);
}

}  // namespace
}  // namespace giftest
