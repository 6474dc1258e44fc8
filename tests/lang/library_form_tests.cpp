// The library's files compiled ahead of time (lang/library_form.h): a
// program linked with their compiled form runs as one that compiles their
// texts; a form that is not of those very texts, or is damaged, or whose
// routines the program would compile otherwise, gives way to the texts.
#include <gtest/gtest.h>

#include "lang/library_form.h"
#include "lang_fixture.h"

namespace dosgfx {
namespace {

// A library of two files: file-wide STATICs, a PUBLIC, a block that
// captures, a STATIC routine, an INIT procedure and a call by reference
// among its own routines.
const std::vector<lang::SourceFile> library = {
    {"lib/a.prg",
     "STATIC nCount := 10, cName := \"lib\"\n"
     "INIT PROCEDURE LibInit\n"
     "   PUBLIC cShared := \"shared\"\n"
     "RETURN\n"
     "FUNCTION Bump()\n"
     "   LOCAL b := {|n| nCount += n }\n"
     "   Eval(b, 5)\n"
     "RETURN Str(nCount) + cName\n"
     "FUNCTION Twice(x)\n"
     "   Double(@x)\n"
     "RETURN x\n"
     "STATIC FUNCTION Double(y)\n"
     "   y := y + y\n"
     "RETURN NIL\n",
     true},
    {"lib/b.prg",
     "STATIC cOwn := \"b\"\n"
     "FUNCTION Greet(cWho)\n"
     "RETURN \"hello \" + cWho + \" from \" + cOwn + \" \" + cShared\n"
     "FUNCTION Swap(a, b)\n"
     "   LOCAL t := a\n"
     "   a := b\n"
     "   b := t\n"
     "RETURN NIL\n"
     "FUNCTION Shout()\n"
     "RETURN \"library's shout\"\n",
     true},
};

testing_lang::RunResult run(const std::string& program, std::string_view form,
                            std::vector<lang::SourceFile> lib = library)
{
    std::vector<lang::SourceFile> files = {{"p.prg", program}};
    files.insert(files.end(), lib.begin(), lib.end());
    return testing_lang::run_on_host(files, {}, {}, form);
}

std::vector<const lang::SourceFile*> pointers(const std::vector<lang::SourceFile>& files)
{
    std::vector<const lang::SourceFile*> p;
    for (const lang::SourceFile& f : files)
        p.push_back(&f);
    return p;
}

// The program's own STATICs and memory variables come first, so the
// library's are renumbered when it is linked in.
const std::string uses_library =
    "STATIC nMine := 1, cMine := \"mine\"\n"
    "PROCEDURE Main\n"
    "   PUBLIC cFirst := \"first\"\n"
    "   QOut(Bump(), Bump(), cMine, cFirst)\n"
    "   QOut(Greet(\"you\"))\n"
    "   QOut(Str(Twice(21)))\n"
    "RETURN\n";

TEST(LibraryForm, LinkedInRunsAsTheCompiledTexts)
{
    const std::string form = lang::compile_library_form(library);
    ASSERT_TRUE(lang::read_library_form(form, pointers(library)).has_value());
    const testing_lang::RunResult from_texts = run(uses_library, {});
    const testing_lang::RunResult from_form = run(uses_library, form);
    EXPECT_EQ(from_texts.error, "");
    EXPECT_EQ(from_form.error, "");
    EXPECT_EQ(from_form.out, from_texts.out);
    EXPECT_EQ(from_form.out, "        15lib         20lib mine first\nhello you from b shared\n        42\n");
}

TEST(LibraryForm, GivesWayWhereTheProgramWouldCompileItOtherwise)
{
    const std::string form = lang::compile_library_form(library);
    struct Case {
        const char* why;
        std::string program;
        std::string out;
    };
    const Case cases[] = {
        // Swap's parameters become the caller's variables only when it is
        // compiled knowing the call passes them by reference.
        {"a call by reference to a library routine",
         "PROCEDURE Main\n   LOCAL a := \"1\", b := \"2\"\n   Swap(@a, @b)\n   QOut(a, b)\nRETURN\n", "2 1\n"},
        {"a macro's call by reference (any routine)",
         "PROCEDURE Main\n   LOCAL a := \"1\", b := \"2\", c := \"Swap\"\n   &c.(@a, @b)\n   QOut(a, b)\nRETURN\n",
         "2 1\n"},
        // The program's routine of a library routine's name takes its place.
        {"a routine of the program's that the library has too",
         "PROCEDURE Main\n   QOut(Shout())\nRETURN\nFUNCTION Shout()\nRETURN \"program's shout\"\n",
         "program's shout\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const testing_lang::RunResult r = run(c.program, form);
        EXPECT_EQ(r.error, "");
        EXPECT_EQ(r.out, c.out);
    }
    const testing_lang::RunResult unknown = run("PROCEDURE Main\n   Missing()\nRETURN\n", form);
    EXPECT_EQ(unknown.error.substr(0, 30), "p.prg:2:4: unknown function MI");
}

TEST(LibraryForm, AFormOfOtherTextsOrDamagedIsNotTaken)
{
    const std::string form = lang::compile_library_form(library);
    // The same files with Shout changed: the changed text runs.
    std::vector<lang::SourceFile> changed = library;
    const std::string old = "library's shout";
    changed[1].text.replace(changed[1].text.find(old), old.size(), "changed shout");
    EXPECT_FALSE(lang::read_library_form(form, pointers(changed)).has_value());
    EXPECT_EQ(run("PROCEDURE Main\n   QOut(Shout())\nRETURN\n", form, changed).out, "changed shout\n");
    // Renamed, one left out, in another order.
    std::vector<lang::SourceFile> renamed = library;
    renamed[0].name = "lib/c.prg";
    EXPECT_FALSE(lang::read_library_form(form, pointers(renamed)).has_value());
    EXPECT_FALSE(lang::read_library_form(form, {&library[0]}).has_value());
    EXPECT_FALSE(lang::read_library_form(form, {&library[1], &library[0]}).has_value());
    // Cut anywhere, or a byte changed anywhere: refused or read, never a
    // fault; and a program given a damaged form runs as from the texts.
    const testing_lang::RunResult expected = run(uses_library, {});
    for (size_t cut = 0; cut < form.size(); cut += 7)
        EXPECT_FALSE(lang::read_library_form(form.substr(0, cut), pointers(library)).has_value()) << cut;
    for (size_t at = 0; at < form.size(); at += 5) {
        std::string damaged = form;
        damaged[at] = static_cast<char>(damaged[at] ^ 0x5A);
        (void)lang::read_library_form(damaged, pointers(library));
    }
    std::string damaged = form;
    damaged[damaged.size() / 2] = static_cast<char>(0xFF);
    damaged.resize(damaged.size() - 3);
    EXPECT_EQ(run(uses_library, damaged).out, expected.out);
}

}  // namespace
}  // namespace dosgfx
