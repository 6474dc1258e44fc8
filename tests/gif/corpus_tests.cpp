// The real files of the shared corpus (gif/ with its MANIFEST.tsv, and the
// bench pictures), each shown in mode 13h and in VBE 101h: the result, video
// memory, the DAC and the window moves must be the reference model's, and
// where giflib reads the file whole and every image's stream holds exactly
// its width x height pixels, video memory and the DAC must be giflib's too.
// Skipped, saying so, where the corpus is not there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "gif_builder.h"
#include "graphics/gif_decoder.h"
#include "gif_fixture.h"
#include "giflib_oracle.h"
#include "reference_model.h"

namespace giftest {
namespace {

const fs::path corpus = fs::path(DOSGFX_CORPUS_DIR);

std::vector<std::string> corpus_files()
{
    std::vector<std::string> files;
    std::ifstream manifest(corpus / "gif" / "MANIFEST.tsv");
    std::string line;
    std::getline(manifest, line);  // column names
    while (std::getline(manifest, line)) {
        const std::string name = line.substr(0, line.find('\t'));
        if (!name.empty())
            files.push_back("gif/" + name);
    }
    if (fs::is_directory(corpus / "bench-gif"))
        for (const auto& entry : fs::directory_iterator(corpus / "bench-gif"))
            if (entry.path().extension() == ".gif" && entry.path().filename().string().find("640x480") !=
                                                          std::string::npos)
                files.push_back("bench-gif/" + entry.path().filename().string());
    std::sort(files.begin(), files.end());
    if (files.empty())
        files.push_back("");  // one case, to say the corpus is missing
    return files;
}

Bytes read_file(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

class Corpus : public ::testing::TestWithParam<std::string> {};

TEST_P(Corpus, MatchesTheModelAndGiflib)
{
    if (GetParam().empty())
        GTEST_SKIP() << "no corpus at " << corpus << ": real GIF files not checked";
    const Bytes file = read_file(corpus / GetParam());
    ASSERT_FALSE(file.empty()) << GetParam();
    const OracleResult oracle = giflib_decode(file);

    for (Screen screen : {Screen::mode13, Screen::vbe101}) {
        SCOPED_TRACE(screen_name(screen));
        GifMachine m;
        m.select(screen);
        if (screen == Screen::mode13)
            m.scramble_dac();
        const auto before = m.screen();
        const auto dac_before = m.dac();
        m.write_file("CORPUS.GIF", file);
        const dosgfx::Value v = m.show("CORPUS.GIF");
        ASSERT_TRUE(v.is_logical());
        const auto shown = m.screen();

        std::vector<uint8_t> modelled = before;
        const ModelResult model = ReferenceViewer(file, m.model_display(), modelled).run();
        expect_same_steps(m.steps(), model.steps);
        EXPECT_EQ(v.as_logical(), model.result);
        EXPECT_TRUE(shown == modelled) << "video memory differs from the model";
        EXPECT_EQ(m.dac(), model.dac_loaded ? model.dac : dac_before);
        EXPECT_EQ(m.banks(), model.banks);
        m.expect_nothing_held(GetParam().c_str());

        bool giflib_applies = oracle.ok && model.images == oracle.images.size();
        for (size_t i = 0; giflib_applies && i < oracle.images.size(); ++i)
            giflib_applies = model.image_pixels[i] == oracle.images[i].pixels.size() &&
                             (!m.banked() || model.image_pixels[i] <= pc::vram_size);
        if (giflib_applies) {
            EXPECT_TRUE(v.as_logical());
            EXPECT_TRUE(shown == expected_screen(oracle, before, m.screen_bytes()))
                << "video memory differs from giflib";
            EXPECT_EQ(m.dac(), expected_dac(oracle, dac_before));
        }
        RecordProperty(std::string("giflib_") + screen_name(screen), giflib_applies ? "compared" : "model only");
    }
}

// The two forms of the decoder's loop of common codes, each file shown by
// GIFSHOWVES (mode 101h) and GIFVIEW (mode 13h) with each: the same file
// reads, BIOS calls, window copies, screen, DAC and result.
TEST_P(Corpus, BothLoopFormsAgree)
{
    using dosgfx::gif::LoopForm;
    if (GetParam().empty())
        GTEST_SKIP() << "no corpus at " << corpus << ": real GIF files not checked";
    if (!dosgfx::gif::loop_form_available(LoopForm::instructions))
        GTEST_SKIP() << "this build has only the C++ form of the loop";
    const Bytes file = read_file(corpus / GetParam());
    const LoopForm own = dosgfx::gif::loop_form();
    struct Seen {
        std::vector<Step> steps;
        std::vector<uint8_t> screen, dac;
        bool result = false;
    };
    auto run = [&](LoopForm form, Screen screen, const char* function) {
        EXPECT_TRUE(dosgfx::gif::set_loop_form(form));
        GifMachine m;
        m.select(screen);
        m.write_file("CORPUS.GIF", file);
        const dosgfx::Value v = m.call(function, {dosgfx::Value::string("CORPUS.GIF"), dosgfx::Value::integer(1)});
        return Seen{m.steps(), m.screen(), m.dac(), v.is_logical() && v.as_logical()};
    };
    for (const auto& [screen, function] : {std::pair{Screen::vbe101, "GIFSHOWVES"}, std::pair{Screen::mode13, "GIFVIEW"}}) {
        SCOPED_TRACE(function);
        const Seen a = run(LoopForm::instructions, screen, function);
        const Seen b = run(LoopForm::cxx, screen, function);
        expect_same_steps(b.steps, a.steps);
        EXPECT_TRUE(a.screen == b.screen) << "video memory differs between the forms";
        EXPECT_EQ(a.dac, b.dac);
        EXPECT_EQ(a.result, b.result);
    }
    dosgfx::gif::set_loop_form(own);
}

// Every corpus file shown once by GIFSHOWVES and once by GIFVIEW on one
// machine, nothing compared but the blocks given back: the case ctest also
// runs under valgrind's memcheck in the optimised build, where the loop of
// common codes is the x86-64 instructions (GifCorpusUnderMemcheck), so it
// has to be quick.
TEST(CorpusQuick, ShownByBothFunctions)
{
    const std::vector<std::string> files = corpus_files();
    if (files.front().empty())
        GTEST_SKIP() << "no corpus at " << corpus << ": real GIF files not shown";
    GifMachine m;
    m.int10(0x4F02, 0x0101);
    for (const std::string& name : files) {
        m.write_file("CORPUS.GIF", read_file(corpus / name));
        for (const char* function : {"GIFSHOWVES", "GIFVIEW"})
            EXPECT_TRUE(m.call(function, {dosgfx::Value::string("CORPUS.GIF"), dosgfx::Value::integer(1)}).is_logical())
                << name;
        m.expect_nothing_held(name.c_str());
    }
}

INSTANTIATE_TEST_SUITE_P(Files, Corpus, ::testing::ValuesIn(corpus_files()),
                         [](const ::testing::TestParamInfo<std::string>& p) {
                             std::string name = p.param.empty() ? "absent" : p.param;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

}  // namespace
}  // namespace giftest
