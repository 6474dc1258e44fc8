// The library's procedures as the build compiled them: the form the program
// carries is of the very texts it carries, so a run links it in rather than
// compiling them.
#include <gtest/gtest.h>

#include "app/library_program.h"
#include "lang/library_form.h"

namespace dosgfx {
namespace {

TEST(LibraryProcedures, TheCompiledFormIsOfTheCarriedTexts)
{
    const std::vector<lang::SourceFile> files = with_library_procedures({});
    std::vector<const lang::SourceFile*> library;
    for (const lang::SourceFile& f : files)
        library.push_back(&f);
    ASSERT_FALSE(library.empty());
    std::optional<lang::LibraryUnit> unit = lang::read_library_form(library_procedures_form(), library);
    ASSERT_TRUE(unit.has_value());
    bool has_start_up = false;
    for (const lang::CompiledRoutine& r : unit->program.routines)
        has_start_up = has_start_up || r.name == start_up_procedure;
    EXPECT_TRUE(has_start_up);
}

}  // namespace
}  // namespace dosgfx
