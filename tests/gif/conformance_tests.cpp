// The viewer against giflib: well-formed files of every kind the encoders
// make, shown in mode 13h and in VBE modes, must leave video memory (each
// image's stored pixel stream from byte 0, banked or wrapped at 64 KB) and the
// DAC exactly as giflib's decoding of the same bytes says. The reference
// model is held to the same files, which is what lets it judge the files
// giflib cannot (see behaviour_tests.cpp).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "gif_builder.h"
#include "gif_fixture.h"
#include "giflib_oracle.h"
#include "pictures.h"
#include "reference_model.h"

namespace giftest {
namespace {

struct Fixture {
    std::string name;
    Screen screen;
    std::function<Bytes()> make;
};

void PrintTo(const Fixture& f, std::ostream* os)
{
    *os << f.name;
}

// Index of the first differing byte, or -1.
long first_difference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i)
        if (a[i] != b[i])
            return static_cast<long>(i);
    return a.size() == b.size() ? -1 : static_cast<long>(n);
}

Bytes single(uint16_t w, uint16_t h, const std::vector<uint8_t>& pixels, LzwOptions options = {},
             size_t block_size = 255, int table_bits = 8)
{
    GifBuilder g;
    g.header(w, h, ramp_colours(table_bits));
    g.picture(w, h, pixels, options, block_size);
    g.trailer();
    return g.bytes();
}

std::vector<Fixture> fixtures()
{
    std::vector<Fixture> list;
    auto add = [&](std::string name, Screen s, std::function<Bytes()> make) {
        list.push_back({std::move(name), s, std::move(make)});
    };

    // Whole screens: 3 chunks + 14,848 bytes ending at the window's end; 18
    // chunks + 12,288 bytes over five banks; 800x600 over eight.
    add("photo_320x200", Screen::mode13, [] { return single(320, 200, photo(320, 200)); });
    add("photo_640x480", Screen::vbe101, [] { return single(640, 480, photo(640, 480, 2)); });
    add("photo_800x600", Screen::vbe103, [] { return single(800, 600, photo(800, 600, 3)); });
    // More than 64 KB in the single window: the fifth chunk lands at its
    // start again.
    add("photo_400x300_wraps", Screen::mode13, [] { return single(400, 300, photo(400, 300, 4)); });

    // Every minimum code size, with as many colours.
    for (int m = 2; m <= 8; ++m)
        for (Screen s : {Screen::mode13, Screen::vbe101})
            add("min_code_size_" + std::to_string(m) + "_" + screen_name(s), s, [m] {
                LzwOptions o;
                o.min_code_size = m;
                return single(97, 61, photo(97, 61, 5, m), o, 255, m);
            });
    // Two colours with the smallest code size allowed.
    add("two_colours", Screen::mode13, [] {
        LzwOptions o;
        o.min_code_size = 2;
        return single(64, 64, noise(64, 64, 9, 1), o, 255, 1);
    });

    // Codes across sub-blocks of every awkward size.
    for (size_t block : {1, 2, 3, 7, 100, 254})
        add("sub_blocks_of_" + std::to_string(block), Screen::vbe101,
            [block] { return single(300, 240, photo(300, 240, 6), {}, block); });

    // Clear codes: after every code, often, now and then; none at the start.
    for (int every : {1, 2, 7, 300})
        add("clear_every_" + std::to_string(every), Screen::mode13, [every] {
            LzwOptions o;
            o.clear_every = every;
            return single(160, 100, photo(160, 100, 8), o);
        });
    add("no_leading_clear", Screen::mode13, [] {
        LzwOptions o;
        o.leading_clear = false;
        return single(160, 100, photo(160, 100, 10), o);
    });

    // A full table of 4096 entries: cleared at once, or carried on with
    // 12-bit codes and no new entries (the deferred clear).
    add("full_table_cleared", Screen::vbe101, [] { return single(512, 400, noise(512, 400)); });
    add("full_table_deferred", Screen::vbe101, [] {
        LzwOptions o;
        o.defer_clear = true;
        return single(512, 400, noise(512, 400, 11), o);
    });
    add("deferred_clear_small_codes", Screen::mode13, [] {
        LzwOptions o;
        o.min_code_size = 2;
        o.defer_clear = true;
        return single(200, 150, noise(200, 150, 12, 2), o, 255, 2);
    });

    // Long strings: flat bands give KwKwK codes all the time, strings of
    // thousands of bytes running across chunks.
    add("flat_bands", Screen::vbe101, [] { return single(640, 480, flat(640, 480, 5000)); });
    add("one_colour", Screen::mode13, [] { return single(320, 200, std::vector<uint8_t>(64000, 77)); });
    add("short_bands", Screen::mode13, [] { return single(320, 200, flat(320, 200, 3)); });
    // Strings last placed just over a megabyte back, the span of a place's
    // position: the same grain again after a megabyte of one colour, whose
    // runs leave the table room, so its strings are taken from where they
    // were placed first.
    add("strings_a_megabyte_back", Screen::vbe101, [] {
        const std::vector<uint8_t> grain = noise(2000, 1, 26, 3);
        std::vector<uint8_t> pixels(1024 * 1030, 200);
        std::copy(grain.begin(), grain.end(), pixels.begin());
        std::copy(grain.begin(), grain.end(), pixels.begin() + (1 << 20) + 4000);
        return single(1024, 1030, pixels);
    });

    // The file's other structures.
    add("gif87a", Screen::mode13, [] {
        GifBuilder g;
        g.header(100, 50, ramp_colours(8), "87a");
        g.picture(100, 50, photo(100, 50, 13));
        g.trailer();
        return g.bytes();
    });
    add("small_global_table", Screen::mode13, [] {
        LzwOptions o;
        o.min_code_size = 4;
        return single(50, 40, photo(50, 40, 14, 4), o, 255, 4);
    });
    add("no_global_table", Screen::mode13, [] {
        GifBuilder g;
        g.header(60, 40);
        ImageSpec desc;
        desc.width = 60;
        desc.height = 40;
        desc.local_colours = ramp_colours(8);
        desc.data = lzw_encode(photo(60, 40, 15));
        g.image(desc);
        g.trailer();
        return g.bytes();
    });
    add("local_colour_tables", Screen::vbe101, [] {
        GifBuilder g;
        g.header(640, 100, ramp_colours(8));
        for (int i = 0; i < 3; ++i) {
            ImageSpec desc;
            desc.width = 640;
            desc.height = 100;
            desc.local_colours = ramp_colours(i + 3);
            LzwOptions o;
            o.min_code_size = i + 3;
            desc.min_code_size = o.min_code_size;
            desc.data = lzw_encode(photo(640, 100, 16 + static_cast<uint32_t>(i), i + 3), o);
            g.image(desc);
        }
        g.trailer();
        return g.bytes();
    });
    add("extensions_everywhere", Screen::mode13, [] {
        GifBuilder g;
        g.header(120, 80, ramp_colours(8));
        g.extension(0xFF, {Bytes{'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'}, Bytes{1, 0, 0}});
        g.comment(std::string(1000, 'c'));
        g.graphic_control(10, 3);
        g.extension(0x01, {Bytes(12, 0), Bytes{'t', 'e', 'x', 't'}});  // plain text
        g.extension(0x2A, {});                                          // unknown label, no sub-blocks
        g.picture(120, 80, photo(120, 80, 20));
        g.comment("after the image");
        g.trailer();
        return g.bytes();
    });
    add("interlaced_flag", Screen::mode13, [] {
        GifBuilder g;
        g.header(64, 64, ramp_colours(8));
        ImageSpec desc;
        desc.width = 64;
        desc.height = 64;
        desc.interlaced = true;
        desc.data = lzw_encode(photo(64, 64, 21));
        g.image(desc);
        g.trailer();
        return g.bytes();
    });
    // Several images, each from byte 0 again; banked, the second starts at
    // bank 0 though the first left the window at bank 4.
    for (Screen s : {Screen::mode13, Screen::vbe101})
        add(std::string("several_images_") + screen_name(s), s, [] {
            GifBuilder g;
            g.header(640, 480, ramp_colours(8));
            g.picture(640, 480, photo(640, 480, 22));
            g.graphic_control(5);
            g.picture(200, 100, photo(200, 100, 23));
            g.picture(33, 17, noise(33, 17, 24));
            g.trailer();
            return g.bytes();
        });
    add("empty_image", Screen::mode13, [] {
        GifBuilder g;
        g.header(1, 1, ramp_colours(8));
        g.picture(0, 0, {});
        g.trailer();
        return g.bytes();
    });
    add("no_trailer", Screen::mode13, [] {
        GifBuilder g;
        g.header(40, 30, ramp_colours(8));
        g.picture(40, 30, photo(40, 30, 25));
        return g.bytes();
    });
    return list;
}

class Conformance : public ::testing::TestWithParam<Fixture> {};

TEST_P(Conformance, ScreenAndDacMatchGiflib)
{
    const Fixture& f = GetParam();
    const Bytes file = f.make();
    write_seed(f.name, file);
    const OracleResult oracle = giflib_decode(file);
    ASSERT_TRUE(oracle.ok) << "giflib error " << oracle.error;

    GifMachine m;
    m.select(f.screen);
    m.scramble_dac();
    const auto screen_before = m.screen();
    const auto dac_before = m.dac();
    m.write_file("PICTURE.GIF", file);

    const dosgfx::Value result = m.show("picture.gif");
    ASSERT_TRUE(result.is_logical());
    EXPECT_TRUE(result.as_logical());

    const auto expected = expected_screen(oracle, screen_before, m.screen_bytes());
    const auto shown = m.screen();
    const long diff = first_difference(shown, expected);
    EXPECT_EQ(diff, -1) << "video memory differs first at byte " << diff;
    EXPECT_EQ(m.dac(), expected_dac(oracle, dac_before));
    m.expect_nothing_held(f.name.c_str());

    // The reference model agrees on the same file.
    std::vector<uint8_t> modelled = screen_before;
    const ModelResult model = ReferenceViewer(file, m.model_display(), modelled).run();
    expect_same_steps(m.steps(), model.steps);
    EXPECT_TRUE(model.result);
    EXPECT_EQ(first_difference(modelled, expected), -1);
    ASSERT_EQ(model.image_pixels.size(), oracle.images.size());
    for (size_t i = 0; i < oracle.images.size(); ++i)
        EXPECT_EQ(model.image_pixels[i], oracle.images[i].pixels.size()) << "image " << i;
}

INSTANTIATE_TEST_SUITE_P(Files, Conformance, ::testing::ValuesIn(fixtures()),
                         [](const ::testing::TestParamInfo<Fixture>& p) { return p.param.name; });

}  // namespace
}  // namespace giftest
