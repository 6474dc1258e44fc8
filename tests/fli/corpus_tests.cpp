// The real animations of the shared corpus (fli/, with MANIFEST.tsv and
// REFERENCE-FRAMES.tsv): every frame FLIPLAY shows, the ring frame included,
// must be the reference frame byte for byte, its pixels (width x height
// indices) and its palette (the DAC's 768 6-bit values), in mode 13h and,
// for the 320x200 files, in the banked VBE modes 101h and 103h as well (the
// frame at the top left, rows 640 or 800 bytes apart). Every damaged file of
// fli/bad must give .F. without a fault, holding nothing afterwards and
// leaving video memory outside the frame's place alone. Skipped, saying so,
// where the corpus is not there.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "fli_fixture.h"

namespace flitest {
namespace {

namespace fs = std::filesystem;
using giftest::GifMachine;
using giftest::Screen;

const fs::path corpus = fs::path(DOSGFX_CORPUS_DIR) / "fli";

struct Reference {
    std::string pixels;
    std::string palette;
};

std::map<std::string, std::vector<Reference>> reference_frames()
{
    std::map<std::string, std::vector<Reference>> frames;
    std::ifstream in(corpus / "REFERENCE-FRAMES.tsv");
    std::string line;
    std::getline(in, line);  // column names
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string file, number, pixels, palette;
        if (!std::getline(fields, file, '\t') || !std::getline(fields, number, '\t') ||
            !std::getline(fields, pixels, '\t') || !std::getline(fields, palette, '\t'))
            continue;
        auto& list = frames[file];
        EXPECT_EQ(std::stoul(number), list.size()) << file << ": frames out of order";
        list.push_back({pixels, palette});
    }
    return frames;
}

struct FileSize {
    uint32_t width = 0;
    uint32_t height = 0;
};

FileSize size_of(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    uint8_t h[12] = {};
    in.read(reinterpret_cast<char*>(h), sizeof h);
    return {static_cast<uint32_t>(h[8] | h[9] << 8), static_cast<uint32_t>(h[10] | h[11] << 8)};
}

void copy_in(GifMachine& m, const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    m.write_file(file.filename().string(), Bytes(std::istreambuf_iterator<char>(in), {}));
}

uint32_t pitch_of(Screen s)
{
    return s == Screen::mode13 ? 320 : s == Screen::vbe101 ? 640 : 800;
}

TEST(FliCorpus, EveryFrameIsTheReferenceFrame)
{
    if (!fs::exists(corpus / "REFERENCE-FRAMES.tsv"))
        GTEST_SKIP() << "no FLI corpus at " << corpus;
    const auto reference = reference_frames();
    ASSERT_FALSE(reference.empty());
    for (const auto& [name, frames] : reference) {
        const FileSize size = size_of(corpus / name);
        std::vector<Screen> screens{Screen::mode13};
        if (size.width == 320)
            screens = {Screen::mode13, Screen::vbe101, Screen::vbe103};
        for (Screen screen : screens) {
            SCOPED_TRACE(name + " in " + giftest::screen_name(screen));
            GifMachine m;
            copy_in(m, corpus / name);
            m.select(screen);
            FliPlay play(m);
            const dosgfx::Value result = play.play(name, size.width, size.height, pitch_of(screen));
            ASSERT_TRUE(result.is_logical());
            ASSERT_EQ(play.shown().size(), frames.size());
            for (size_t i = 0; i < frames.size(); ++i) {
                EXPECT_EQ(play.shown()[i].pixels, frames[i].pixels) << "frame " << i;
                EXPECT_EQ(play.shown()[i].palette, frames[i].palette) << "frame " << i;
            }
            // The one file that is short of its last byte (its frame runs one
            // byte past the end) is shown all the same, and reported.
            EXPECT_EQ(result.as_logical(), name != "hopper.fli");
            m.expect_nothing_held(name.c_str());
        }
    }
}

// The same picture with its colour chunk after the pixels instead of before:
// the same frame.
TEST(FliCorpus, ChunkOrderDoesNotChangeTheFrame)
{
    if (!fs::exists(corpus / "hopper_palette_chunk_second.fli"))
        GTEST_SKIP() << "no FLI corpus at " << corpus;
    const auto reference = reference_frames();
    GifMachine m;
    copy_in(m, corpus / "hopper_palette_chunk_second.fli");
    m.select(Screen::mode13);
    FliPlay play(m);
    play.play("hopper_palette_chunk_second.fli", 128, 128, 320);
    ASSERT_EQ(play.shown().size(), 1u);
    EXPECT_EQ(play.shown()[0].pixels, reference.at("hopper.fli")[0].pixels);
    EXPECT_EQ(play.shown()[0].palette, reference.at("hopper.fli")[0].palette);
}

TEST(FliCorpus, DamagedFilesEndCleanly)
{
    if (!fs::is_directory(corpus / "bad"))
        GTEST_SKIP() << "no FLI corpus at " << corpus;
    int files = 0;
    for (const auto& entry : fs::directory_iterator(corpus / "bad")) {
        const std::string name = entry.path().filename().string();
        for (Screen screen : {Screen::mode13, Screen::vbe101}) {
            SCOPED_TRACE(name + " in " + giftest::screen_name(screen));
            GifMachine m;
            copy_in(m, entry.path());
            m.select(screen);
            const Bytes before = m.screen();
            FliPlay play(m);
            const FileSize size = size_of(entry.path());
            const dosgfx::Value result = play.play(name, std::min(size.width, pitch_of(screen)),
                                                   std::min<uint32_t>(size.height, 200), pitch_of(screen));
            ASSERT_TRUE(result.is_logical());
            EXPECT_FALSE(result.as_logical());
            m.expect_nothing_held(name.c_str());
            // Nothing outside the frame's place on the screen changed.
            const Bytes after = m.screen();
            const uint32_t pitch = pitch_of(screen);
            for (uint32_t i = 0; i < after.size(); ++i) {
                const bool inside = size.width <= pitch && i / pitch < size.height && i % pitch < size.width;
                if (!inside && after[i] != before[i]) {
                    ADD_FAILURE() << "video memory changed at " << i;
                    break;
                }
            }
        }
        ++files;
    }
    EXPECT_GT(files, 0);
}

}  // namespace
}  // namespace flitest
