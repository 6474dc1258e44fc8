// Rendered pictures compared with images built here from what the card
// should show. Each test also leaves a PNG in the working folder for a look.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "pc/display.h"
#include "pc/png.h"
#include "pc/vga/video_rom.h"
#include "vga_fixture.h"

namespace {

using pc_test::VgaParts;

// The 16 colours of the text and 16-colour modes as a VGA shows them with
// the BIOS's default palette (6-bit levels 00h/15h/2Ah/3Fh scaled to 8 bits).
constexpr std::array<uint32_t, 16> standard_colours = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

pc::Image blank_image(int width, int height)
{
    pc::Image image;
    image.width = width;
    image.height = height;
    image.rgb.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 3, 0);
    return image;
}

void set_pixel(pc::Image& image, int x, int y, uint32_t rgb)
{
    size_t at = (static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)) * 3;
    image.rgb[at] = static_cast<uint8_t>(rgb >> 16);
    image.rgb[at + 1] = static_cast<uint8_t>(rgb >> 8);
    image.rgb[at + 2] = static_cast<uint8_t>(rgb);
}

// Compares two images and reports the first differing pixel.
::testing::AssertionResult same_image(const pc::Image& actual, const pc::Image& expected)
{
    if (actual.width != expected.width || actual.height != expected.height)
        return ::testing::AssertionFailure() << "size " << actual.width << "x" << actual.height << ", expected "
                                             << expected.width << "x" << expected.height;
    for (int y = 0; y < actual.height; ++y)
        for (int x = 0; x < actual.width; ++x)
            if (actual.pixel(x, y) != expected.pixel(x, y))
                return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << std::hex
                                                     << actual.pixel(x, y) << ", expected " << expected.pixel(x, y);
    return ::testing::AssertionSuccess();
}

void save(const pc::Image& image, const std::string& name)
{
    EXPECT_TRUE(pc::write_png(image, "vga-" + name + ".png"));
}

// A text cell drawn the way the card draws it: the ROM glyph in the first 8
// dots, the ninth dot repeating the eighth for the line-drawing characters.
void draw_cell(VgaParts& pc, pc::Image& image, int column, int row, uint8_t code, uint32_t fg, uint32_t bg)
{
    for (int scan = 0; scan < 16; ++scan) {
        uint8_t bits = pc.memory.read8(pc::video_rom::linear(pc::video_rom::font_8x16) + code * 16u + static_cast<unsigned>(scan));
        for (int dot = 0; dot < 9; ++dot) {
            bool lit = dot < 8 ? (bits & (0x80 >> dot)) != 0 : (code >= 0xC0 && code <= 0xDF && (bits & 1));
            set_pixel(image, column * 9 + dot, row * 16 + scan, lit ? fg : bg);
        }
    }
}

TEST(VgaDisplay, TextLineInMode03h)
{
    VgaParts pc;
    const char text[] = "Hello, VGA \xC4\xC4\xB3\xDB";
    for (size_t i = 0; i < std::strlen(text); ++i)
        pc.memory.write16(0xB8000 + 2 * static_cast<uint32_t>(i), static_cast<uint16_t>(0x1E00 | static_cast<uint8_t>(text[i])));
    pc.memory.write16(0xB8000 + 160 + 4, 0x4F21);  // '!' white on red at row 1, column 2
    pc.int10(0x0200, 0, 0, 0x0305);                 // cursor at row 3, column 5

    // Frame 0: the cursor is on.
    pc::Image expected = blank_image(720, 400);
    for (int row = 0; row < 25; ++row)
        for (int column = 0; column < 80; ++column)
            draw_cell(pc, expected, column, row, ' ', standard_colours[7], standard_colours[0]);
    for (size_t i = 0; i < std::strlen(text); ++i)
        draw_cell(pc, expected, static_cast<int>(i), 0, static_cast<uint8_t>(text[i]), standard_colours[14], standard_colours[1]);
    draw_cell(pc, expected, 2, 1, '!', standard_colours[15], standard_colours[4]);
    for (int scan = 13; scan <= 14; ++scan)
        for (int dot = 0; dot < 9; ++dot)
            set_pixel(expected, 5 * 9 + dot, 3 * 16 + scan, standard_colours[7]);

    uint64_t frame0 = pc.vga.timing().frame_start_cycles(0);
    pc::Image image = pc::render_display(pc.vga, frame0);
    save(image, "text-03h");
    EXPECT_TRUE(same_image(image, expected));

    // Eight frames on the cursor is off.
    pc::Image later = pc::render_display(pc.vga, pc.vga.timing().frame_start_cycles(8));
    EXPECT_EQ(later.pixel(5 * 9, 3 * 16 + 13), standard_colours[0]);
    EXPECT_EQ(later.pixel(0, 0), expected.pixel(0, 0));
}

TEST(VgaDisplay, BlinkingCharactersAndTheIntensityBit)
{
    VgaParts pc;
    pc.memory.write16(0xB8000, 0x9EDB);  // full block, blinking yellow on blue
    auto at = [&](uint64_t frame) { return pc::render_display(pc.vga, pc.vga.timing().frame_start_cycles(frame)).pixel(3, 3); };
    EXPECT_EQ(at(0), standard_colours[14]);
    EXPECT_EQ(at(16), standard_colours[1]) << "blink phase off: the background shows";
    EXPECT_EQ(at(32), standard_colours[14]);
    pc.int10(0x1003, 0x0000);  // bit 7 selects bright backgrounds instead
    EXPECT_EQ(at(16), standard_colours[14]);
    pc.memory.write16(0xB8000, 0x9E20);
    EXPECT_EQ(at(16), standard_colours[9]) << "bright blue background";
}

TEST(VgaDisplay, Mode13hPatternWithStartAddressAndPanning)
{
    VgaParts pc;
    pc.set_mode(0x13);
    auto value = [](uint32_t i) { return static_cast<uint8_t>((i * 7) ^ (i >> 8)); };
    for (uint32_t i = 0; i < 0x10000; ++i)
        pc.memory.write8(0xA0000 + i, value(i));
    // A palette where every entry differs: entry i = (i, 2i, 63 - i) in 6 bits.
    auto level8 = [](unsigned v) { v &= 63; return (v << 2) | (v >> 4); };
    pc.io.out8(0x3C8, 0);
    for (unsigned i = 0; i < 256; ++i) {
        pc.io.out8(0x3C9, static_cast<uint8_t>(i & 63));
        pc.io.out8(0x3C9, static_cast<uint8_t>((2 * i) & 63));
        pc.io.out8(0x3C9, static_cast<uint8_t>((63 - i) & 63));
    }
    auto colour = [&](uint8_t v) { return (level8(v) << 16) | (level8(2u * v) << 8) | level8(63u - v); };

    // The display origin at (5, 2): start address 161 (four-pixel units) and
    // a pel panning of 2 half pixels, as a program writes them.
    pc.io.out16(0x3D4, 0xA10D);
    pc.io.out16(0x3D4, 0x000C);
    pc.attribute_w(0x13, 2);

    pc::Image expected = blank_image(320, 200);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            set_pixel(expected, x, y, colour(value(static_cast<uint32_t>((y + 2) * 320 + x + 5))));
    pc::Image image = pc::render_display(pc.vga, pc.clock.now());
    save(image, "mode13h-origin");
    EXPECT_TRUE(same_image(image, expected));
}

TEST(VgaDisplay, PlanarPatternThroughTheAttributePalette)
{
    VgaParts pc;
    pc.set_mode(0x12);
    // Bands of 8 pixels: colour (byte + row / 30) mod 16, written plane by
    // plane through the map mask.
    auto band = [](int x, int y) { return (x / 8 + y / 30) & 15; };
    for (unsigned plane = 0; plane < 4; ++plane) {
        pc.io.out16(0x3C4, static_cast<uint16_t>(0x02 | ((1u << plane) << 8)));
        for (int y = 0; y < 480; ++y)
            for (int byte = 0; byte < 80; ++byte)
                pc.memory.write8(0xA0000 + static_cast<uint32_t>(y * 80 + byte),
                                 (band(byte * 8, y) >> plane) & 1 ? 0xFF : 0x00);
    }
    pc.io.out16(0x3C4, 0x0F02);
    // A diagonal in colour 15 through the BIOS.
    for (uint16_t i = 0; i < 100; ++i)
        pc.int10(0x0C0F, 0, static_cast<uint16_t>(300 + i), static_cast<uint16_t>(100 + i));
    // Palette register 1 remapped to DAC entry 3Ch (bright red).
    pc.int10(0x1000, 0x3C01);

    auto shown = [&](int x, int y) {
        int c = (x >= 300 && x < 400 && y - 100 == x - 300) ? 15 : band(x, y);
        return c == 1 ? standard_colours[12] : standard_colours[static_cast<size_t>(c)];
    };
    pc::Image expected = blank_image(640, 480);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            set_pixel(expected, x, y, shown(x, y));
    pc::Image image = pc::render_display(pc.vga, pc.clock.now());
    save(image, "mode12h-bands");
    EXPECT_TRUE(same_image(image, expected));

    // One line down and 3 pixels across: start address 80, pel panning 3.
    pc.io.out16(0x3D4, 0x500D);
    pc.attribute_w(0x13, 3);
    pc::Image moved = pc::render_display(pc.vga, pc.clock.now());
    EXPECT_EQ(moved.pixel(0, 0), shown(3, 1));
    EXPECT_EQ(moved.pixel(100, 200), shown(103, 201));
}

// The CGA and two-colour modes: a pattern written pixel by pixel through the
// BIOS (AH=0Ch), read back (AH=0Dh), and the picture the card shows.
struct FewColourMode {
    uint8_t mode;
    int width, height;
    std::vector<uint8_t> colours;   // the pixel values the pattern uses
    std::vector<uint32_t> shown;    // and how the card shows each
    const char* name;
};

TEST(VgaDisplay, CgaAndTwoColourModesShowWhatThePixelServicesWrote)
{
    const FewColourMode modes[] = {
        // Palette 1, bright: cyan, magenta, white.
        {0x04, 320, 200, {0, 1, 2, 3}, {0x000000, 0x55FFFF, 0xFF55FF, 0xFFFFFF}, "mode04h"},
        {0x05, 320, 200, {0, 1, 2, 3}, {0x000000, 0x55FFFF, 0xFF55FF, 0xFFFFFF}, "mode05h"},
        {0x06, 640, 200, {0, 1}, {0x000000, 0xFFFFFF}, "mode06h"},
        // Planes 0 and 2: normal (plane 0) and bright (plane 2).
        {0x0F, 640, 350, {0, 1, 4, 5}, {0x000000, 0xAAAAAA, 0xFFFFFF, 0xFFFFFF}, "mode0Fh"},
        {0x11, 640, 480, {0, 1}, {0x000000, 0xFFFFFF}, "mode11h"},
    };
    for (const FewColourMode& m : modes) {
        SCOPED_TRACE(m.name);
        VgaParts pc;
        pc.set_mode(m.mode);
        EXPECT_EQ(pc.int10(0x0F00).al(), m.mode);
        // Diagonal bands, and a box outline of the last colour: every row and
        // column (odd and even rows lie in different halves on a CGA) shows.
        const auto n = static_cast<int>(m.colours.size());
        auto index_at = [&](int x, int y) {
            if (x == 0 || y == 0 || x == m.width - 1 || y == m.height - 1)
                return n - 1;
            return ((x + y) / 7) % n;
        };
        for (int y = 0; y < m.height; ++y)
            for (int x = 0; x < m.width; ++x)
                pc.int10(static_cast<uint16_t>(0x0C00 | m.colours[static_cast<size_t>(index_at(x, y))]), 0,
                         static_cast<uint16_t>(x), static_cast<uint16_t>(y));
        for (int y = 0; y < m.height; y += 3)
            for (int x = 0; x < m.width; x += 5)
                ASSERT_EQ(pc.int10(0x0D00, 0, static_cast<uint16_t>(x), static_cast<uint16_t>(y)).al(),
                          m.colours[static_cast<size_t>(index_at(x, y))])
                    << x << "," << y;
        pc::Image expected = blank_image(m.width, m.height);
        for (int y = 0; y < m.height; ++y)
            for (int x = 0; x < m.width; ++x)
                set_pixel(expected, x, y, m.shown[static_cast<size_t>(index_at(x, y))]);
        pc::Image image = pc::render_display(pc.vga, pc.clock.now());
        save(image, m.name);
        EXPECT_TRUE(same_image(image, expected));
    }
}

TEST(VgaDisplay, The200LineSixteenColourModesShowTheSixteenStandardColours)
{
    // Their palette registers hold CGA colour numbers (10h-17h for 8-15), and
    // the DAC of the 200-line modes shows those as a CGA does.
    for (uint8_t mode : {uint8_t{0x0D}, uint8_t{0x0E}}) {
        SCOPED_TRACE(int(mode));
        VgaParts pc;
        pc.set_mode(mode);
        for (uint16_t c = 0; c < 16; ++c)
            pc.int10(static_cast<uint16_t>(0x0C00 | c), 0, static_cast<uint16_t>(c * 16), 5);
        pc::Image image = pc::render_display(pc.vga, pc.clock.now());
        for (int c = 0; c < 16; ++c)
            EXPECT_EQ(image.pixel(c * 16, 5), standard_colours[static_cast<size_t>(c)]) << "colour " << c;
    }
}

TEST(VgaDisplay, CgaModesKeepThePictureAtB800hInTwoHalves)
{
    // A program writes the CGA layout itself: row 1 is the first row of the
    // second 8 KB, and byte 0 of row 0 holds pixels 0-3 (2 bits each) in mode
    // 04h, pixels 0-7 in mode 06h.
    VgaParts pc;
    pc.set_mode(0x04);
    pc.memory.write8(0xB8000, 0x1B);           // row 0: colours 0, 1, 2, 3
    pc.memory.write8(0xB8000 + 0x2000, 0xC0);  // row 1: colour 3, then 0
    pc.memory.write8(0xB8000 + 80, 0x40);      // row 2: colour 1
    pc::Image image = pc::render_display(pc.vga, pc.clock.now());
    ASSERT_EQ(image.width, 320);
    EXPECT_EQ(image.pixel(0, 0), 0x000000u);
    EXPECT_EQ(image.pixel(1, 0), 0x55FFFFu);
    EXPECT_EQ(image.pixel(2, 0), 0xFF55FFu);
    EXPECT_EQ(image.pixel(3, 0), 0xFFFFFFu);
    EXPECT_EQ(image.pixel(0, 1), 0xFFFFFFu);
    EXPECT_EQ(image.pixel(1, 1), 0x000000u);
    EXPECT_EQ(image.pixel(0, 2), 0x55FFFFu);
    EXPECT_EQ(pc.int10(0x0D00, 0, 3, 0).al(), 3);
    EXPECT_EQ(pc.int10(0x0D00, 0, 0, 1).al(), 3);

    pc.set_mode(0x06);
    pc.memory.write8(0xB8000 + 0x2000 + 79, 0x01);  // row 1, pixel 639
    image = pc::render_display(pc.vga, pc.clock.now());
    ASSERT_EQ(image.width, 640);
    ASSERT_EQ(image.height, 200);
    EXPECT_EQ(image.pixel(639, 1), 0xFFFFFFu);
    EXPECT_EQ(image.pixel(638, 1), 0x000000u);
    EXPECT_EQ(image.pixel(639, 0), 0x000000u);
    // Bit 7 XORs the pixel in.
    pc.int10(0x0C81, 0, 639, 1);
    EXPECT_EQ(pc.int10(0x0D00, 0, 639, 1).al(), 0);
}

TEST(VgaDisplay, VbeModeWithItsDisplayStart)
{
    VgaParts pc;
    ASSERT_EQ(pc.int10(0x4F02, 0x0101).ax, 0x004F);
    for (uint32_t i = 0; i < 640u * 600u; ++i)
        pc.vga.vram().set_linear(i, static_cast<uint8_t>((i % 640) / 40 + 16 * ((i / 640) / 40)));
    pc::Regs start;
    start.ax = 0x4F07;
    start.bx = 0;
    start.cx = 8;
    start.dx = 100;
    pc.int10(start);
    pc::Image image = pc::render_display(pc.vga, pc.clock.now());
    save(image, "vbe101h-start");
    ASSERT_EQ(image.width, 640);
    ASSERT_EQ(image.height, 480);
    const pc::Dac& dac = pc.vga.dac();
    for (auto [x, y] : {std::pair{0, 0}, std::pair{639, 479}, std::pair{123, 456}}) {
        pc::Rgb888 c = pc::to_rgb888(dac.entry(pc.vga.vram().linear(static_cast<uint32_t>((y + 100) * 640 + x + 8))));
        EXPECT_EQ(image.pixel(x, y), (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | c.b) << x << "," << y;
    }
    for (uint16_t mode : {uint16_t{0x100}, uint16_t{0x103}, uint16_t{0x105}}) {
        pc.int10(0x4F02, mode);
        pc::Image other = pc::render_display(pc.vga, pc.clock.now());
        EXPECT_EQ(other.width, mode == 0x105 ? 1024 : mode == 0x103 ? 800 : 640);
        EXPECT_EQ(other.height, mode == 0x105 ? 768 : mode == 0x103 ? 600 : 400);
    }
}

TEST(VgaDisplay, PaletteOwnedByTheCpuShowsTheOverscanColour)
{
    VgaParts pc;
    pc.set_mode(0x13);
    pc.memory.fill(0xA0000, 0x0F, 64000);
    pc.io.in8(0x3DA);
    pc.io.out8(0x3C0, 0x11);  // overscan, palette address source 0
    pc.io.out8(0x3C0, 0x01);
    pc::Image image = pc::render_display(pc.vga, pc.clock.now());
    EXPECT_EQ(image.pixel(10, 10), standard_colours[1]);
    pc.io.out8(0x3C0, 0x20);
    EXPECT_EQ(pc::render_display(pc.vga, pc.clock.now()).pixel(10, 10), standard_colours[15]);
}

TEST(VgaDisplay, MonochromeTextUnderlinesAttributeOne)
{
    VgaParts pc;
    pc.set_mode(0x07);
    pc.memory.write16(0xB0000, 0x0120);  // space, underlined
    pc.memory.write16(0xB0002, 0x0F20);  // space, bright
    pc::Image image = pc::render_display(pc.vga, pc.vga.timing().frame_start_cycles(0));
    EXPECT_EQ(image.width, 720);
    EXPECT_EQ(image.pixel(3, 13), 0xAAAAAAu) << "underline on scan line 13";
    EXPECT_EQ(image.pixel(3, 12), 0x000000u);
    EXPECT_EQ(image.pixel(12, 13), 0x000000u);
}

}  // namespace

TEST(VgaDisplay, TheFingerprintChangesExactlyWhenThePictureMay)
{
    VgaParts pc;
    pc.set_mode(0x13);
    auto now = [&] { return pc::display_fingerprint(pc.vga, pc.clock.now()); };
    pc::DisplayFingerprint still = now();
    pc.clock.advance(pc::seconds_to_cycles(2.0));
    pc.io.in8(0x3DA);  // reading status changes nothing shown
    pc.memory.read8(0xA0000);
    EXPECT_EQ(now(), still) << "a graphics mode left alone";

    struct Change {
        const char* what;
        std::function<void()> make;
    };
    const Change changes[] = {
        {"a pixel", [&] { pc.memory.write8(0xA0000 + 100, 7); }},
        {"the same value written again", [&] { pc.memory.write8(0xA0000 + 100, 7); }},
        {"a DAC colour", [&] { pc.io.out8(0x3C8, 5); for (int i = 0; i < 3; ++i) pc.io.out8(0x3C9, 20); }},
        {"the pel mask", [&] { pc.io.out8(0x3C6, 0x7F); }},
        {"the start address", [&] { pc.io.out16(0x3D4, 0x100C); }},
        {"pel panning", [&] { pc.attribute_w(0x13, 3); }},
        {"a mode set", [&] { pc.set_mode(0x12); }},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        pc::DisplayFingerprint before = now();
        c.make();
        EXPECT_NE(now(), before);
    }
}

TEST(VgaDisplay, TheFingerprintOfATextModeFollowsTheCursorBlink)
{
    VgaParts pc;
    auto at = [&](uint64_t frame) { return pc::display_fingerprint(pc.vga, pc.vga.timing().frame_start_cycles(frame)); };
    EXPECT_EQ(at(0), at(7));
    EXPECT_NE(at(7), at(8)) << "the cursor toggles every 8 frames";
    pc.int10(0x0100, 0, 0x2000);  // cursor off
    EXPECT_EQ(at(8), at(15));
    EXPECT_NE(at(15), at(16)) << "blinking characters still toggle every 16";
    pc.int10(0x1003, 0x0000);  // bright backgrounds instead of blinking
    EXPECT_EQ(at(16), at(100)) << "nothing moves";
}

// The renderer that keeps its picture: after every change its image is the
// whole render's, and the rows it says changed are those the change touched.
TEST(VgaDisplay, TheKeptPictureRedrawsOnlyWhatChangedAndEqualsAWholeRender)
{
    VgaParts pc;
    pc::DisplayRenderer renderer;
    using Bands = std::vector<std::pair<int, int>>;
    auto update = [&](uint64_t at) {
        Bands bands;
        for (const pc::DisplayRenderer::Rows& r : renderer.update(pc.vga, at))
            bands.emplace_back(r.first, r.last);
        EXPECT_TRUE(same_image(renderer.image(), pc::render_display(pc.vga, at)));
        return bands;
    };
    auto frame = [&](uint64_t n) { return pc.vga.timing().frame_start_cycles(n); };
    const Bands all_400{{0, 400}};

    // Text mode 03h, 16 lines a row; the cursor at 0,0 shows in frames 0-7.
    pc.int10(0x0100, 0, 0x0E0F);
    EXPECT_EQ(update(frame(0)), all_400) << "the first update draws it all";
    EXPECT_EQ(update(frame(1)), Bands{}) << "nothing new";
    pc.memory.write16(0xB8000 + (5 * 80 + 10) * 2, 0x1E41);
    EXPECT_EQ(update(frame(2)), (Bands{{80, 96}})) << "a cell of row 5";
    pc.memory.write16(0xB8000 + (5 * 80 + 10) * 2, 0x1E41);
    EXPECT_EQ(update(frame(3)), Bands{}) << "the same cell written again";
    pc.memory.write16(0xB8000 + (7 * 80) * 2, 0x0742);
    pc.memory.write16(0xB8000 + (8 * 80 + 79) * 2, 0x0743);
    pc.memory.write16(0xB8000 + (20 * 80 + 3) * 2, 0x0744);
    EXPECT_EQ(update(frame(4)), (Bands{{112, 144}, {320, 336}})) << "rows 7, 8 and 20";
    EXPECT_EQ(update(frame(8)), (Bands{{0, 16}})) << "the cursor's blink, in its row";
    pc.int10(0x0200, 0, 0, 0x0C05);  // the cursor to row 12
    EXPECT_EQ(update(frame(16)), (Bands{{192, 208}})) << "the cursor shows again in its new row";
    pc.int10(0x0200, 0, 0, 0x0305);
    EXPECT_EQ(update(frame(17)), (Bands{{48, 64}, {192, 208}})) << "the cursor moved: both rows";
    pc.memory.write16(0xB8000 + (22 * 80 + 1) * 2, 0x8F45);  // a blinking character
    EXPECT_EQ(update(frame(18)), (Bands{{352, 368}}));
    EXPECT_EQ(update(frame(24)), (Bands{{48, 64}})) << "only the cursor turns at frame 24";
    EXPECT_EQ(update(frame(32)), (Bands{{48, 64}, {352, 368}})) << "the blinking row and the cursor's";
    // The font, written as the BIOS loads one: plane 2 alone at A0000h.
    pc.io.out16(0x3C4, 0x0402);                        // map mask: plane 2
    pc.io.out16(0x3C4, 0x0604);                        // sequential addressing
    pc.io.out16(0x3CE, 0x0204);                        // read plane 2
    pc.io.out16(0x3CE, 0x0005);
    pc.io.out16(0x3CE, 0x0406);                        // A0000h, 64 KB, no odd/even
    pc.memory.write8(0xA0000 + 0x41 * 32 + 3, 0xFF);   // a line of the letter A
    pc.io.out16(0x3C4, 0x0302);
    pc.io.out16(0x3C4, 0x0204);
    pc.io.out16(0x3CE, 0x0004);
    pc.io.out16(0x3CE, 0x1005);
    pc.io.out16(0x3CE, 0x0E06);
    EXPECT_EQ(update(frame(33)), all_400) << "a font change draws it all";
    pc.io.out8(0x3C8, 1);
    for (int i = 0; i < 3; ++i)
        pc.io.out8(0x3C9, 33);
    EXPECT_EQ(update(frame(34)), all_400) << "a DAC colour";

    // Mode 13h: one row a pixel row, the start address moving the picture.
    pc.set_mode(0x13);
    EXPECT_EQ(update(0).size(), 1u);
    pc.memory.write8(0xA0000 + 320 * 17 + 5, 9);
    pc.memory.write8(0xA0000 + 320 * 18 + 5, 9);
    pc.memory.write8(0xA0000 + 320 * 150 + 319, 4);
    EXPECT_EQ(update(0), (Bands{{17, 19}, {150, 151}}));
    pc.io.out16(0x3D4, 0x100C);
    EXPECT_EQ(update(0), (Bands{{0, 200}}));
    pc.memory.write8(0xA0000 + 0x10 * 256 * 4 + 320 * 3 + 1, 2);
    EXPECT_EQ(update(0), (Bands{{3, 4}})) << "row 3 from the new start";

    // Mode 12h: four planes through the map mask.
    pc.set_mode(0x12);
    EXPECT_EQ(update(0).size(), 1u);
    pc.memory.write8(0xA0000 + 80 * 300 + 7, 0xFF);
    EXPECT_EQ(update(0), (Bands{{300, 301}}));
    pc.attribute_w(0x13, 3);
    EXPECT_EQ(update(0), (Bands{{0, 480}})) << "pel panning";

    // CGA mode 04h: even rows at B8000h, odd rows 8 KB on.
    pc.set_mode(0x04);
    EXPECT_EQ(update(0).size(), 1u);
    pc.memory.write8(0xB8000 + 0x2000 + 80 * 10 + 2, 0xE4);
    EXPECT_EQ(update(0), (Bands{{21, 22}})) << "odd row 21";

    // A VBE mode of 256 colours, its rows in the linear memory.
    pc.int10(0x4F02, 0x101);
    const std::vector<pc::DisplayRenderer::Rows>& first = renderer.update(pc.vga, 0);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].last, 480);
    pc.memory.write8(0xA0000 + 640 * 70 + 600, 3);
    EXPECT_EQ(update(0), (Bands{{70, 71}}));

    // Off and back on: the blank picture, then everything.
    pc.io.out16(0x3C4, 0x2101);
    EXPECT_EQ(update(0), (Bands{{0, 480}}));
    pc.memory.write8(0xA0000 + 640 * 71, 3);
    EXPECT_EQ(update(0), Bands{}) << "nothing shows while the screen is off";
    pc.io.out16(0x3C4, 0x0101);
    EXPECT_EQ(update(0), (Bands{{0, 480}}));
}
