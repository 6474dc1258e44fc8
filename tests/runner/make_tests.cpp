// The project's front door, `make test`: what a dry run of make would do
// (set-up once, both suites in one recipe), and the script that runs the
// suites one after the other and ends with one summary of them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/run_program.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

using test_support::TempFolder;

struct Output {
    int status = -1;
    std::string text;  // stdout and stderr, in order
};

Output shell(const std::string& command)
{
    const test_support::RunResult r = test_support::run_program("/bin/sh", {"-c", command + " 2>&1"});
    return {r.status, r.output()};
}

size_t count_of(const std::string& text, const std::string& what)
{
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++count;
    return count;
}

using test_support::TempFolder;

class Make : public testing::Test {
protected:
    void SetUp() override
    {
        if (shell("command -v make && command -v cmake && command -v ctest").status != 0)
            GTEST_SKIP() << "make, cmake or ctest is not installed";
    }
    const std::string source = DOSGFX_SOURCE_DIR;
};

TEST_F(Make, SetUpRunsOnceAndBothSuitesRunInOneRecipe)
{
    TempFolder dir("make");
    const std::string builds =
        " BUILD=" + (dir.path() / "b").string() + " ASAN_BUILD=" + (dir.path() / "a").string() + " JOBS=2";
    // A dry run: what `make -j test` would do.
    Output first = shell("make -n -j 8 -C " + source + " test" + builds);
    EXPECT_EQ(first.status, 0) << first.text;
    EXPECT_EQ(count_of(first.text, "install-deps.sh"), 1u) << first.text;
    EXPECT_EQ(count_of(first.text, "test-both.sh"), 1u) << first.text;
    EXPECT_NE(first.text.find("plain=" + (dir.path() / "b").string()), std::string::npos) << first.text;
    EXPECT_NE(first.text.find("sanitizers=" + (dir.path() / "a").string()), std::string::npos) << first.text;
    // Once set up, the set-up is not run again, for this target or another.
    fs::create_directories(dir.path() / "b");
    std::ofstream(dir.path() / "b" / ".deps-all") << "";
    for (const char* target : {"test", "build", "test-plain", "demo"}) {
        Output again = shell("make -n -C " + source + " " + target + builds);
        EXPECT_EQ(count_of(again.text, "install-deps.sh"), 0u) << target << "\n" << again.text;
    }
}

TEST_F(Make, TheDemoInstallsOnlyWhatTheProgramNeeds)
{
    TempFolder dir("make");
    const std::string builds = " BUILD=" + (dir.path() / "b").string();
    struct Case {
        const char* target;
        const char* installs;  // the argument install-deps.sh is given
    };
    const Case cases[] = {{"demo", "install-deps.sh program"}, {"test", "install-deps.sh all"},
                          {"build", "install-deps.sh all"}, {"bench", "install-deps.sh all"}};
    for (const Case& c : cases) {
        Output dry = shell("make -n -C " + source + " " + c.target + builds);
        EXPECT_EQ(count_of(dry.text, "install-deps.sh"), 1u) << c.target << "\n" << dry.text;
        EXPECT_NE(dry.text.find(c.installs), std::string::npos) << c.target << "\n" << dry.text;
    }
    // The demonstration's needs alone do not do for the tests.
    fs::create_directories(dir.path() / "b");
    std::ofstream(dir.path() / "b" / ".deps-program") << "";
    EXPECT_EQ(count_of(shell("make -n -C " + source + " demo" + builds).text, "install-deps.sh"), 0u);
    EXPECT_NE(shell("make -n -C " + source + " test" + builds).text.find("install-deps.sh all"), std::string::npos);
}

TEST_F(Make, TheTestScriptEndsWithOneSummaryOfBothRuns)
{
    // Two builds of a tiny project with one passing and one failing test.
    TempFolder dir("make");
    {
        std::ofstream cm(dir.path() / "CMakeLists.txt");
        cm << "cmake_minimum_required(VERSION 3.16)\nproject(tiny NONE)\nenable_testing()\n"
              "add_test(NAME passes COMMAND true)\nadd_test(NAME fails COMMAND false)\n";
    }
    for (const char* build : {"one", "two"}) {
        Output configured = shell("cmake -S " + dir.path().string() + " -B " + (dir.path() / build).string());
        ASSERT_EQ(configured.status, 0) << configured.text;
    }
    Output r = shell(source + "/scripts/test-both.sh 2 plain=" + (dir.path() / "one").string() +
                     " sanitizers=" + (dir.path() / "two").string() + " -- --output-on-failure");
    EXPECT_NE(r.status, 0) << "a failed test fails the whole";
    const size_t summary = r.text.rfind("== Summary");
    ASSERT_NE(summary, std::string::npos) << r.text;
    EXPECT_EQ(count_of(r.text, "== Summary"), 1u);
    const std::string tail = r.text.substr(summary);
    EXPECT_NE(tail.find("plain:      50% tests passed, 1 tests failed out of 2"), std::string::npos) << tail;
    EXPECT_NE(tail.find("sanitizers: 50% tests passed, 1 tests failed out of 2"), std::string::npos) << tail;
    EXPECT_EQ(count_of(tail, "- fails"), 2u) << tail;
    EXPECT_NE(tail.find("\ntotal: 2 passed, 2 failed, 0 skipped\n"), std::string::npos) << tail;
    // The plain run comes first, and the second starts after it has ended.
    EXPECT_LT(r.text.find("== plain tests"), r.text.find("== sanitizers tests"));
}

}  // namespace
