// The runtime as `dosgfx run` gives it to a program: files by reference
// through the language, the exit status a program sets.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/run_program.h"
#include "support/temp_folder.h"

namespace {

using test_support::lines_of;
using test_support::run_statements;

TEST(RuntimeCli, FreadFillsAVariablePassedByReference)
{
    test_support::TempFolder drive("runtime-fread");
    drive.write("data.txt", "abcdefgh");
    test_support::RunOptions options;
    options.dir = drive.path();
    const auto r = run_statements(
        "LOCAL h := FOPEN('data.txt'), buf := SPACE(4), n; FSEEK(h, 2); n := FREAD(h, @buf, 3); "
        "? n, '[' + buf + ']'; ? FREAD(h, buf, 2), buf; FCLOSE(h)",
        {}, options);
    ASSERT_EQ(r.status, 0) << r.output();
    // Passed by value the buffer stays as it was.
    EXPECT_EQ(lines_of(r.out), (std::vector<std::string>{"3 [cde ]", "2 cde"}));
}

TEST(RuntimeCli, ErrorlevelSetsTheExitStatus)
{
    const std::pair<const char*, int> cases[] = {
        {"? ERRORLEVEL()", 0},
        {"ERRORLEVEL(3)", 3},
        {"ERRORLEVEL(7); ? ERRORLEVEL(); QUIT; ERRORLEVEL(1)", 7},
        {"ALTD(); ERRORLEVEL(300)", 255},  // a DOS exit code is a byte
    };
    for (const auto& [statements, status] : cases) {
        const auto r = run_statements(statements);
        EXPECT_EQ(r.status, status) << statements << "\n" << r.output();
    }
}

}  // namespace
