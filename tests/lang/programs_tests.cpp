// The suite of programs in tests/lang/programs: each NAME.prg runs on a real
// host and its console output must be NAME.out; a program that fails must
// print the error of NAME.err (and the output before it).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "lang_fixture.h"

namespace dosgfx {
namespace {

namespace fs = std::filesystem;

const fs::path programs_dir = fs::path(DOSGFX_SOURCE_DIR) / "tests" / "lang" / "programs";

std::string read_file(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> program_names()
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(programs_dir))
        if (entry.path().extension() == ".prg" && !entry.path().stem().string().ends_with("_more"))
            names.push_back(entry.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

class Programs : public testing::TestWithParam<std::string> {};

TEST_P(Programs, OutputAndError)
{
    const std::string& name = GetParam();
    std::vector<lang::SourceFile> files = {{name + ".prg", read_file(programs_dir / (name + ".prg"))}};
    // NAME_more.prg, when there is one, is the program's second file.
    if (fs::exists(programs_dir / (name + "_more.prg")))
        files.push_back({name + "_more.prg", read_file(programs_dir / (name + "_more.prg"))});
    testing_lang::RunResult r = testing_lang::run_on_host(files, {"first", "second"});
    EXPECT_EQ(r.out, read_file(programs_dir / (name + ".out"))) << name;
    fs::path err = programs_dir / (name + ".err");
    EXPECT_EQ(r.error, fs::exists(err) ? read_file(err) : "") << name;
}

INSTANTIATE_TEST_SUITE_P(Suite, Programs, testing::ValuesIn(program_names()),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace dosgfx
