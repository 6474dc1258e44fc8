// The compile's working memory: a file is parsed a routine at a time, each
// routine's syntax tree compiled and freed before the next is made and
// counted against what the compile's budget has left; the calls by
// reference that decide how routines are compiled are read from the tokens
// before any tree is made; and a program too large for the memory there is
// gets the host's "memory exhausted" with its place, never the C++ library's
// exception.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "lang/compiler.h"
#include "lang/parser.h"
#include "lang/preprocessor.h"
#include "support/run_program.h"
#include "support/temp_folder.h"

namespace dosgfx {
namespace {

std::vector<lang::Token> tokens_of(const std::string& source, std::vector<std::string>& names)
{
    return lang::preprocess(lang::lex(source, 0, names[0]), names, lang::HeaderReader{});
}

// A routine of `statements` assignments of a sum of five terms.
std::string routine(const std::string& name, int statements)
{
    std::string text = "FUNCTION " + name + "()\n   LOCAL a := 1, b := 2, c\n";
    for (int i = 0; i < statements; ++i)
        text += "   c := a + b * " + std::to_string(i) + " - a / 3 + b\n";
    return text + "RETURN c\n";
}

TEST(CompileMemory, EachRoutinesTreeIsCountedAndFreedBeforeTheNext)
{
    constexpr size_t budget = size_t{1} << 20;
    std::vector<std::string> names = {"big.prg"};
    // Three routines each under the budget, then one over it.
    const std::string source =
        routine("ONE", 250) + routine("TWO", 250) + routine("THREE", 250) + routine("HUGE", 2500);
    const std::vector<lang::Token> tokens = tokens_of(source, names);
    std::vector<std::string> seen;
    int budgets_asked = 0;
    lang::RoutineSink sink;
    sink.routine = [&](lang::Routine&& r) { seen.push_back(r.name); };
    sink.tree_budget = [&] {
        ++budgets_asked;
        return budget;
    };
    try {
        lang::parse_file_routines(tokens, 0, names, sink);
        ADD_FAILURE() << "the tree of HUGE passed the budget unnoticed";
    } catch (const lang::LangError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "memory exhausted: the syntax tree of routine HUGE passes the 1 MB left to the compile");
        EXPECT_EQ(e.file(), "big.prg");
        EXPECT_GT(e.line(), 3 * 253);  // inside HUGE
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"ONE", "TWO", "THREE"}));
    EXPECT_GE(budgets_asked, 4);
    // The three alone go through, one at a time.
    seen.clear();
    std::vector<std::string> small_names = {"small.prg"};
    lang::parse_file_routines(tokens_of(routine("ONE", 250) + routine("TWO", 250) + routine("THREE", 250), small_names),
                              0, small_names, sink);
    EXPECT_EQ(seen, (std::vector<std::string>{"ONE", "TWO", "THREE"}));
}

// The calls by reference read from the tokens name at least every routine
// that the trees' calls pass arguments by reference to.
TEST(CompileMemory, CallsByReferenceFromTheTokensCoverTheTrees)
{
    const char* programs[] = {
        "PROCEDURE Main\n   LOCAL a := 1\n   Swap(@a, @a)\n   Other(1, @a)\nRETURN\n",
        "PROCEDURE Main\n   LOCAL a := 1\n   Outer(Inner(@a), {|x| Deep(x, @a)}, a[1])\nRETURN\n",
        "PROCEDURE Main\n   LOCAL a := 1, c := 'Swap'\n   &c.(@a)\n   &(c)(@a)\nRETURN\n",
        "PROCEDURE Main\n   PRIVATE a := 1\n   DO Proc WITH a, 2\n   DO &a WITH a\nRETURN\n",
        "PROCEDURE Main\n   LOCAL a := {1}\n   Plain(a[1], (a), {a})\n   ? a\n   @ 1, 2 SAY a\nRETURN\n",
        "FUNCTION F(x)\nRETURN Twice(@x) + IIF(x > 1, G(@x), 0)\n",
    };
    for (const char* program : programs) {
        SCOPED_TRACE(program);
        std::vector<std::string> names = {"p.prg"};
        const std::vector<lang::Token> tokens = tokens_of(program, names);
        lang::CompiledProgram from_trees;
        lang::note_by_ref_calls(lang::parse_file(tokens, 0, names), from_trees);
        std::set<std::string> from_tokens;
        lang::note_by_ref_calls(tokens, from_tokens);
        for (const std::string& target : from_trees.by_ref_targets)
            EXPECT_TRUE(from_tokens.contains(target)) << target;
    }
    // Where no call passes anything by reference, none is named (an @ SAY's
    // @ is the command's).
    std::vector<std::string> names = {"p.prg"};
    std::set<std::string> none;
    lang::note_by_ref_calls(tokens_of(programs[4], names), none);
    EXPECT_TRUE(none.empty());
}

#ifdef DOSGFX_BINARY
// Under an address space too small for the program's compile, the run ends
// with the host's message at the file, not with std::bad_alloc.
TEST(CompileMemory, AProgramTooLargeForTheMemoryThereIsSaysSo)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's shadow memory needs an address space without a limit";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    GTEST_SKIP() << "the sanitizer's shadow memory needs an address space without a limit";
#endif
#endif
    test_support::TempFolder dir("compile-memory");
    std::string source = "PROCEDURE Main\n   ? 1\nRETURN\n";
    for (int i = 0; source.size() < (size_t{3} << 20); ++i)
        source += routine("F" + std::to_string(i), 20);
    dir.write("big.prg", source);
    const test_support::RunResult r =
        test_support::run_program("/bin/sh", {"-c", "ulimit -v 160000; exec \"$0\" run --headless big.prg", DOSGFX_BINARY},
                                  {.dir = dir.path()});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_TRUE(r.err.starts_with("big.prg:1:1: memory exhausted while ")) << r.err;
    EXPECT_EQ(r.err.find("bad_alloc"), std::string::npos) << r.err;
}
#endif

}  // namespace
}  // namespace dosgfx
