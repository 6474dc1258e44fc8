// What the monitor shows after the display functions: the picture moved by
// VESASTART and by SETORIGIN, and a palette half-way through a fade. Each
// test writes its screenshots as PNG files under shots-graphics/ in the
// folder the tests run in.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/library_fixture.h"
#include "pc/display.h"
#include "pc/png.h"
#include "pc/vga/rgb.h"

namespace dosgfx::testing {
namespace {

pc::Image screen(LibraryFixture& f)
{
    return pc::render_display(f.machine().vga(), f.machine().clock().now());
}

void save(const pc::Image& image, const std::string& name)
{
    const auto dir = std::filesystem::current_path() / "shots-graphics";
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(pc::write_png(image, (dir / name).string())) << name;
}

// A DAC of clearly different colours: red rises with the index, green falls,
// blue steps every 16.
void load_test_palette(LibraryFixture& f)
{
    std::array<uint8_t, 768> dac{};
    for (int i = 0; i < 256; ++i) {
        dac[3 * i] = static_cast<uint8_t>(i / 4);
        dac[3 * i + 1] = static_cast<uint8_t>(63 - i / 4);
        dac[3 * i + 2] = static_cast<uint8_t>((i / 16) * 4);
    }
    dac[255 * 3] = dac[255 * 3 + 1] = dac[255 * 3 + 2] = 63;  // white marker
    f.set_dac(dac);
}

// Colour index of a test picture: diagonal bands, a grid every 32 pixels
// and a white block whose corner sits at (x0, y0).
uint8_t test_pixel(int x, int y, int x0, int y0)
{
    if (x >= x0 && x < x0 + 24 && y >= y0 && y < y0 + 16)
        return 255;
    if (x % 32 == 0 || y % 32 == 0)
        return 0;
    return static_cast<uint8_t>(((x + 2 * y) / 6) % 240);
}

// Whether `moved` shows `before` shifted so that (dx, dy) is at the top left.
void expect_shifted(const pc::Image& before, const pc::Image& moved, int dx, int dy)
{
    ASSERT_TRUE(before.valid());
    ASSERT_TRUE(moved.valid());
    ASSERT_EQ(moved.width, before.width);
    int mismatches = 0;
    for (int y = 0; y + dy < before.height; ++y)
        for (int x = 0; x + dx < before.width; ++x)
            if (moved.pixel(x, y) != before.pixel(x + dx, y + dy) && ++mismatches < 5)
                ADD_FAILURE() << "at " << x << "," << y;
    EXPECT_EQ(mismatches, 0);
}

TEST(Screenshot, VesaStartMovesTheDisplayedPicture)
{
    LibraryFixture f;
    ASSERT_EQ(f.call("VESAMODE", {num(0x101)}), num(3));
    load_test_palette(f);
    // 640x480 bytes through the 64 KB window, bank by bank.
    std::vector<uint8_t> frame(640 * 480);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            frame[static_cast<size_t>(y * 640 + x)] = test_pixel(x, y, 8, 100);
    for (uint16_t bank = 0; bank * 0x10000u < frame.size(); ++bank) {
        f.int10(LibraryFixture::make_regs(0x4F05, 0x0000, 0, bank));
        const size_t at = bank * 0x10000u;
        f.machine().memory().write_block(0xA0000, frame.data() + at, std::min<size_t>(0x10000, frame.size() - at));
    }
    const pc::Image before = screen(f);
    ASSERT_EQ(before.width, 640);
    ASSERT_EQ(before.height, 480);
    EXPECT_EQ(before.pixel(8, 100), 0xFFFFFFu);
    save(before, "vesastart-before.png");

    f.call("VESASTART", {num(8), num(100)});
    const pc::Image moved = screen(f);
    save(moved, "vesastart-8-100.png");
    EXPECT_EQ(moved.pixel(0, 0), 0xFFFFFFu) << "the white block's corner is now the top left";
    expect_shifted(before, moved, 8, 100);
}

TEST(Screenshot, SetOriginMovesTheDisplayedPictureByPixels)
{
    LibraryFixture f;
    f.call("MCGAMODE");
    load_test_palette(f);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            f.machine().memory().write8(static_cast<uint32_t>(0xA0000 + y * 320 + x), test_pixel(x, y, 5, 2));
    const pc::Image before = screen(f);
    ASSERT_EQ(before.width, 320);
    save(before, "setorigin-before.png");

    // Four pixels a start address unit, half a pixel a panning step.
    const struct {
        int x, y;
    } moves[] = {{5, 2}, {3, 0}, {0, 17}, {62, 41}};
    for (const auto& m : moves) {
        SCOPED_TRACE(::testing::Message() << m.x << "," << m.y);
        f.call("SETORIGIN", {num(m.x), num(m.y)});
        const pc::Image moved = screen(f);
        save(moved, "setorigin-" + std::to_string(m.x) + "-" + std::to_string(m.y) + ".png");
        expect_shifted(before, moved, m.x, m.y);
    }
}

TEST(Screenshot, PaletteHalfWayThroughAFade)
{
    for (const char* fade : {"DEGRADE", "FADEIN"}) {
        SCOPED_TRACE(fade);
        LibraryFixture f;
        f.call("MCGAMODE");
        load_test_palette(f);
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x)
                f.machine().memory().write8(static_cast<uint32_t>(0xA0000 + y * 320 + x), test_pixel(x, y, 148, 92));
        const pc::Image full = screen(f);
        const Value palette = f.call("GETPALETTE");
        if (std::string(fade) == "FADEIN")
            f.set_dac({});

        // The fade takes 64 passes of one frame each (the white marker is 63);
        // look at the screen 32 frames in.
        pc::Image half;
        auto& clock = f.machine().clock();
        clock.schedule(clock.now() + 32 * pc::pit_input_hz / 70, [&] { half = screen(f); });
        f.call(fade, {palette});
        ASSERT_TRUE(half.valid());
        save(full, "fade-full.png");
        save(half, std::string("fade-") + fade + "-half.png");

        // Every component has moved by the same number of steps k from where
        // the fade began, and k is near the middle.
        const auto level = [](uint32_t rgb, int shift) { return static_cast<int>((rgb >> shift) & 0xFF) >> 2; };
        const bool out = std::string(fade) == "DEGRADE";
        const int white_now = level(half.pixel(150, 95), 16);
        const int k = out ? 63 - white_now : white_now;
        EXPECT_GT(k, 20);
        EXPECT_LT(k, 44);
        int mismatches = 0;
        for (int y = 0; y < 200; y += 3)
            for (int x = 0; x < 320; x += 3)
                for (int shift : {16, 8, 0}) {
                    const int target = level(full.pixel(x, y), shift);
                    const int expected = out ? std::max(0, target - k) : std::min(target, k);
                    if (level(half.pixel(x, y), shift) != expected)
                        ++mismatches;
                }
        EXPECT_EQ(mismatches, 0);
        // And the fade ends where it should.
        const pc::Image end = screen(f);
        if (out)
            EXPECT_EQ(end.pixel(150, 95), 0u);
        else
            expect_shifted(full, end, 0, 0);
    }
}

}  // namespace
}  // namespace dosgfx::testing
