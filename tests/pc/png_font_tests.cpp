// The PNG writer and the PSF font reader behind the ROM fonts.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "pc/display.h"
#include "pc/font.h"
#include "pc/png.h"
#include "support/png_reader.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;


TEST(Png, WrittenImageReadsBackWithLibpng)
{
    pc::Image image;
    image.width = 5;
    image.height = 3;
    for (int i = 0; i < 15; ++i) {
        image.rgb.push_back(static_cast<uint8_t>(i * 17));
        image.rgb.push_back(static_cast<uint8_t>(255 - i));
        image.rgb.push_back(static_cast<uint8_t>(i * i));
    }
    test_support::TempFolder folder("png");
    fs::path path = folder / "out.png";
    ASSERT_TRUE(pc::write_png(image, path.string()));

    const test_support::PngImage read = test_support::read_png(path);
    ASSERT_TRUE(read.valid());
    EXPECT_EQ(read.width, 5);
    EXPECT_EQ(read.height, 3);
    EXPECT_EQ(read.rgb, image.rgb);
}

TEST(Png, BadImagesAndPathsFailAndLeaveNoFile)
{
    test_support::TempFolder folder("png-bad");
    const fs::path& dir = folder.path();
    pc::Image empty;
    EXPECT_FALSE(pc::write_png(empty, (dir / "empty.png").string()));
    pc::Image short_data;
    short_data.width = 4;
    short_data.height = 4;
    short_data.rgb.resize(10);
    EXPECT_FALSE(pc::write_png(short_data, (dir / "short.png").string()));
    EXPECT_TRUE(fs::is_empty(dir));
    pc::Image ok;
    ok.width = ok.height = 1;
    ok.rgb = {1, 2, 3};
    EXPECT_FALSE(pc::write_png(ok, (dir / "no-such-folder" / "x.png").string()));
    EXPECT_FALSE(pc::write_png(ok, ""));
}

// PSF fixtures: version 1 with 256 glyphs of 2 rows, version 2 of 3x4 dots.
std::vector<uint8_t> psf1(unsigned rows, unsigned glyphs = 256)
{
    std::vector<uint8_t> bytes = {0x36, 0x04, static_cast<uint8_t>(glyphs == 512 ? 1 : 0), static_cast<uint8_t>(rows)};
    for (unsigned g = 0; g < glyphs; ++g)
        for (unsigned r = 0; r < rows; ++r)
            bytes.push_back(static_cast<uint8_t>(g + r));
    return bytes;
}

std::vector<uint8_t> psf2(uint32_t width, uint32_t height, uint32_t count, uint32_t glyph_bytes)
{
    std::vector<uint8_t> bytes = {0x72, 0xB5, 0x4A, 0x86};
    auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    put32(0);            // version
    put32(32);           // header size
    put32(0);            // flags
    put32(count);
    put32(glyph_bytes);
    put32(height);
    put32(width);
    for (uint32_t i = 0; i < count * glyph_bytes && i < 4096; ++i)
        bytes.push_back(static_cast<uint8_t>(i));
    return bytes;
}

TEST(Psf, ParsesBothVersions)
{
    std::string error;
    auto one = pc::parse_psf(psf1(2), error);
    ASSERT_TRUE(one) << error;
    EXPECT_EQ(one->height, 2u);
    EXPECT_EQ(one->glyph_count, 256u);
    EXPECT_EQ(one->glyphs[2 * 0x41 + 1], 0x42);
    auto many = pc::parse_psf(psf1(8, 512), error);
    ASSERT_TRUE(many);
    EXPECT_EQ(many->glyph_count, 512u);
    auto two = pc::parse_psf(psf2(3, 4, 10, 4), error);
    ASSERT_TRUE(two) << error;
    EXPECT_EQ(two->width, 3u);
    EXPECT_EQ(two->glyphs.size(), 40u);
}

TEST(Psf, RejectsDamagedFonts)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<uint8_t> cut = psf1(16);
    cut.resize(cut.size() - 1);
    const Case cases[] = {
        {"empty", {}},
        {"not a font", {'G', 'I', 'F', '8', '9', 'a'}},
        {"header only", {0x36, 0x04, 0x00, 0x10}},
        {"one byte short", cut},
        {"no rows", {0x36, 0x04, 0x00, 0x00}},
        {"psf2 glyph size disagrees", psf2(8, 16, 256, 15)},
        {"psf2 too many glyphs", psf2(8, 16, 0x7FFFFFFF, 16)},
        {"psf2 zero width", psf2(0, 16, 256, 16)},
        {"psf2 cut short", psf2(8, 16, 300, 16)},  // the fixture stops at 4096 bytes
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(pc::parse_psf(c.bytes, error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
}

TEST(Psf, ReadsCompressedAndPlainFiles)
{
    test_support::TempFolder folder("psf");
    const fs::path& dir = folder.path();
    std::vector<uint8_t> font = psf1(14);
    {
        gzFile gz = gzopen((dir / "f.psf.gz").c_str(), "wb");
        ASSERT_NE(gz, nullptr);
        gzwrite(gz, font.data(), static_cast<unsigned>(font.size()));
        gzclose(gz);
        std::FILE* f = std::fopen((dir / "f.psf").c_str(), "wb");
        std::fwrite(font.data(), 1, font.size(), f);
        std::fclose(f);
    }
    std::string error;
    EXPECT_TRUE(pc::read_psf_file((dir / "f.psf.gz").string(), error)) << error;
    EXPECT_TRUE(pc::read_psf_file((dir / "f.psf").string(), error)) << error;
    EXPECT_FALSE(pc::read_psf_file((dir / "missing.psf.gz").string(), error));
    EXPECT_NE(error.find("missing.psf.gz"), std::string::npos);
}

TEST(RomFonts, CodePage437FromTheConsoleFonts)
{
    pc::RomFonts fonts = pc::load_rom_fonts("/usr/share/consolefonts");
    EXPECT_EQ(fonts.source_8x16, "default8x16.psf.gz");
    EXPECT_NE(fonts.source_8x14.find("cp865"), std::string::npos);
    EXPECT_NE(fonts.source_8x8.find("cp865"), std::string::npos);
    // Shapes every code page 437 font shares: blank 00h, solid DBh, the
    // horizontal line C4h crossing the cell, the vertical B3h through every row.
    for (unsigned height : {8u, 14u, 16u}) {
        bool has_full_row = false;
        for (unsigned row = 0; row < height; ++row) {
            EXPECT_EQ(fonts.glyph(height, 0x00)[row], 0x00) << height;
            EXPECT_EQ(fonts.glyph(height, 0xDB)[row], 0xFF) << height;
            EXPECT_NE(fonts.glyph(height, 0xB3)[row], 0x00) << height << " row " << row;
            has_full_row |= fonts.glyph(height, 0xC4)[row] == 0xFF;
        }
        EXPECT_TRUE(has_full_row) << height;
    }
    // 9Bh is the cent sign in 437 (o-slash in 865): taken from cp850's BDh.
    std::string error;
    auto cp850 = pc::read_psf_file("/usr/share/consolefonts/cp850-8x14.psf.gz", error);
    ASSERT_TRUE(cp850) << error;
    for (unsigned row = 0; row < 14; ++row)
        EXPECT_EQ(fonts.glyph(14, 0x9B)[row], cp850->glyphs[0xBD * 14 + row]);
}

TEST(RomFonts, MissingHeightsAreDerivedAndAMissingBaseFontIsAClearError)
{
    test_support::TempFolder folder("fonts");
    const fs::path& dir = folder.path();
    fs::copy_file("/usr/share/consolefonts/default8x16.psf.gz", dir / "default8x16.psf.gz");
    pc::RomFonts fonts = pc::load_rom_fonts(dir.string());
    EXPECT_NE(fonts.source_8x14.find("derived"), std::string::npos);
    EXPECT_NE(fonts.source_8x8.find("derived"), std::string::npos);
    for (unsigned row = 0; row < 14; ++row)
        EXPECT_EQ(fonts.glyph(14, 'A')[row], fonts.glyph(16, 'A')[row + 1]);

    fs::remove(dir / "default8x16.psf.gz");
    try {
        pc::load_rom_fonts(dir.string());
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("default8x16.psf.gz"), std::string::npos) << e.what();
    }
}

}  // namespace
