// The language's core as programs see it: what the default error handling
// answers instead of stopping, declarations before the first routine,
// macros (&name, &name.suffix, &(expr), assignment, calls, &name. in
// strings, TYPE of a macro's text) and their faults.
#include <gtest/gtest.h>

#include "lang_fixture.h"
#include "runner/case_names.h"

namespace dosgfx {
namespace {

struct OutputCase {
    const char* source;
    const char* out;  // the console's lines
};

void PrintTo(const OutputCase& c, std::ostream* os)
{
    testing_names::print_source(c.source, os);
}

class Answers : public testing::TestWithParam<OutputCase> {};

TEST_P(Answers, Output)
{
    const OutputCase& c = GetParam();
    testing_lang::RunResult r = testing_lang::run_on_host(c.source);
    EXPECT_EQ(r.error, "") << c.source;
    EXPECT_EQ(r.out, c.out) << c.source;
}

INSTANTIATE_TEST_SUITE_P(DefaultHandling, Answers, testing::Values(
    // A zero divisor gives 0 and the program goes on.
    OutputCase{"? 1 / 0, 5 % 0\n? 'on'", "         0          0\non\n"},
    OutputCase{"x := 0\n? 10 / x + 1, -7 % x\nx := 3\nx /= 0\n? x", "         1          0\n         0\n"},
    // The right of .AND. and .OR. is the result as it is.
    OutputCase{"? .T. .AND. 1, .F. .AND. 1, .F. .OR. 'x', .T. .OR. 1", "         1 .F. x .T.\n"},
    OutputCase{"? NIL == NIL, NIL == 1, 'a' == NIL", ".T. .F. .F.\n"}
), [](const auto& case_info) { return testing_names::case_name(case_info.index, case_info.param.source); });

// The forms the compiler fuses read their variable where the plain form
// does: before what the right side changes.
INSTANTIATE_TEST_SUITE_P(Order, Answers, testing::Values(
    OutputCase{"LOCAL n := 1\nn := n + (n := 5)\n? n", "         6\n"},
    OutputCase{"FUNCTION Main()\nPRIVATE m := 1\nm := m + Bump()\n? m\nm += Bump()\n? m\nRETURN NIL\n"
               "FUNCTION Bump()\nm := 10\nRETURN 1",
               "         2\n         3\n"},
    OutputCase{"STATIC s := 'a'\nFUNCTION Main()\nLOCAL b := {|| s := 'z'}\ns += EVAL(b)\n? s\ns := s + 'b'\n? s\nRETURN NIL",
               "az\nazb\n"},
    OutputCase{"LOCAL a := {1, 2, 3}, i := 2, s := 'x'\na[i] := a[i] * 10\na[3] += a[1]\ns := s + s\ns += s\n"
               "? a[1], a[2], a[3], s",
               "         1         20          4 xxxx\n"},
    OutputCase{"LOCAL a := 1, x, c := .T.\nx := IIF(c, a + 1, a + 2)\n? x\nc := .F.\nx := IIF(c, a + 1, a + 2)\n? x",
               "         2\n         3\n"},
    OutputCase{"LOCAL x, a := 1, b := {|| x}\nx := a + 1\n? EVAL(b)", "         2\n"}
), [](const auto& case_info) { return testing_names::case_name(case_info.index, case_info.param.source); });

INSTANTIATE_TEST_SUITE_P(Macros, Answers, testing::Values(
    OutputCase{"PRIVATE cVar := 'nX', nX := 5\n? &cVar, &cVar + 1", "         5          6\n"},
    OutputCase{"PRIVATE cVar := 'nX', nX := 5\n&cVar := 7\n? nX", "         7\n"},
    // The '.' ends the macro's name; what follows at once joins its text.
    OutputCase{"PRIVATE c := 'n', nX := 3\n? &c.X, &c.X * 2", "         3          6\n"},
    // A suffix of digits, and of digits then letters (&cVar.1, &c.2nd).
    OutputCase{"PRIVATE c := 'nCust', nCust1 := 11, nCust2nd := 22\n? &c.1, &c.2nd, &c.1 + 1", "        11         22         12\n"},
    OutputCase{"? &('1 + 2'), &('UPPER(' + CHR(34) + 'ab' + CHR(34) + ')')", "         3 AB\n"},
    OutputCase{"PRIVATE cFunc := 'UPPER'\n? &cFunc.('abc'), &(cFunc)('d')", "ABC D\n"},
    OutputCase{"FUNCTION Main()\nPRIVATE cF := 'Twice'\n? &cF.(4)\nRETURN NIL\nFUNCTION Twice(n)\nRETURN n * 2",
               "         8\n"},
    OutputCase{"b := &('{|x| x * 3}')\n? EVAL(b, 2)", "         6\n"},
    // A macro's text is an expression: NOTE and TEXT there are names (a
    // field called NOTE), not a comment and a text block.
    OutputCase{"PRIVATE note := 5, text := 6\n? &('NOTE'), &('note + 1'), &('TEXT')",
               "         5          6          6\n"},
    // DO of a macro, its WITH variables by reference.
    OutputCase{"PROCEDURE Main\nPRIVATE cProc := 'Bump'\nn := 1\nDO &cProc WITH n\n? n\nRETURN\n"
               "PROCEDURE Bump(x)\nx++\nRETURN",
               "         2\n"},
    OutputCase{"PRIVATE c := 'n', n := 1\n&c++\n&c += 2\n? n, ++&c", "         4          5\n"},
    // The variable holding the text may be a local; the text sees memory
    // variables only.
    OutputCase{"LOCAL c := 'nPriv'\nPRIVATE nPriv := 9\n? &c", "         9\n"},
    OutputCase{"PRIVATE a := 'b', b := '40 + 2'\n? &(&a)", "        42\n"},
    // The same place with a new text each time.
    OutputCase{"FOR i := 1 TO 3\n   c := 'i * ' + STR(i, 1)\n   ?? &c\nNEXT", "         1         4         9\n"},
    // &name. in a string: memory variables of characters only, the rest as
    // written.
    OutputCase{"PRIVATE cName := 'World'\n? 'Hello &cName.!', '&cName and &cName', 'A&B'",
               "Hello World! World and World A&B\n"},
    OutputCase{"LOCAL cLocal := 'x'\nPRIVATE nNum := 1\n? '&cLocal. &nNum. &cUndefined.'",
               "&cLocal. &nNum. &cUndefined.\n"}
), [](const auto& case_info) { return testing_names::case_name(case_info.index, case_info.param.source); });

INSTANTIATE_TEST_SUITE_P(TypeOfText, Answers, testing::Values(
    OutputCase{"PRIVATE x := 1, c := 'a'\n? TYPE('x + 1'), TYPE('c'), TYPE('{1}'), TYPE('1 / 0'), TYPE('DATE()')",
               "N C A N D\n"},
    // Not defined (a local is not seen), a syntax error, an error while it
    // runs.
    OutputCase{"LOCAL nLocal := 1\nPRIVATE c := 'a'\n? TYPE('nUndefined'), TYPE('nLocal'), TYPE('1 +'), TYPE('c + 1')",
               "U U UE UE\n"},
    // A function besides the compiler's own is not called: "UI"; one no one
    // has: "U"; a block is a block whatever it calls.
    OutputCase{"FUNCTION Main()\n? TYPE('Mine()'), TYPE('STRTOHEX(\"a\")'), TYPE('UPPER(\"a\")'), TYPE('NoSuch()'), "
               "TYPE('{|| NoSuch()}')\nRETURN NIL\nFUNCTION Mine()\n? 'never called'\nRETURN 1",
               "UI UI C U B\n"}
), [](const auto& case_info) { return testing_names::case_name(case_info.index, case_info.param.source); });

struct FilesCase {
    std::vector<lang::SourceFile> files;
    const char* out;
};

class FileDeclarations : public testing::TestWithParam<FilesCase> {};

// MEMVAR, FIELD, STATIC, ANNOUNCE and REQUEST before the first routine are
// the file's declarations; the program starts at its first routine.
TEST_P(FileDeclarations, StartAtTheFirstRoutine)
{
    testing_lang::RunResult r = testing_lang::run_on_host(GetParam().files);
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(r.out, GetParam().out);
}

INSTANTIATE_TEST_SUITE_P(BeforeTheFirstRoutine, FileDeclarations, testing::Values(
    // A file name that is no routine's name.
    FilesCase{{{"my-prog.prg", "MEMVAR cShared\nSTATIC sCount := 2\nPROCEDURE Main\n? 'main', sCount\nRETURN"}},
              "main          2\n"},
    FilesCase{{{"prog.prg", "ANNOUNCE Prog\nREQUEST Helper\nFIELD Name\n\nPROCEDURE Start\n? 'start'\nRETURN\n"
                            "PROCEDURE Helper\nRETURN"}},
              "start\n"},
    // An executable statement there makes the implicit start routine.
    FilesCase{{{"prog.prg", "MEMVAR x\n? 'implicit'\nPROCEDURE Other\n? 'other'\nRETURN"}}, "implicit\n"}
));

struct FaultCase {
    const char* source;
    const char* error;
};

void PrintTo(const FaultCase& c, std::ostream* os)
{
    testing_names::print_source(c.source, os);
}

class MacroFaults : public testing::TestWithParam<FaultCase> {};

TEST_P(MacroFaults, PlaceAndKind)
{
    testing_lang::RunResult r = testing_lang::run_on_host(GetParam().source);
    EXPECT_EQ(r.error, GetParam().error) << GetParam().source;
}

INSTANTIATE_TEST_SUITE_P(Macros, MacroFaults, testing::Values(
    FaultCase{"? 1\n? &('1 +')",
              "t.prg:2:3: syntax error in the macro \"1 +\": expected a value, found end of the statement\n  called from T line 2\n"
              "Error BASE/1449  Syntax error: &"},
    FaultCase{"PRIVATE c := 'Nope'\n? &c.()", "t.prg:2:3: unknown function NOPE (called by a macro)\n  called from T line 2\nError BASE/1001  Undefined function: NOPE"},
    FaultCase{"c := 1\n? &c", "t.prg:2:3: type mismatch: a macro's text is numeric, not character\n  called from T line 2\nError BASE  Argument error"},
    FaultCase{"LOCAL n := 1\n? &('n')", "t.prg:2:3: undefined variable N\n  called from the macro \"n\"\n  called from T line 2\nError BASE/1003  Variable does not exist: N"},
    FaultCase{"PRIVATE c := '1 + 1'\n&c := 2",
              "t.prg:2:1: syntax error in the macro \"1 + 1\": a macro that is assigned must name a variable\n"
              "  called from T line 2"},
    FaultCase{"? &('NoSuch()')", "t.prg:1:3: unknown function NOSUCH in the macro \"NoSuch()\"\n  called from T line 1\n"
                                 "Error BASE/1001  Undefined function: NOSUCH"}
), [](const auto& case_info) { return testing_names::case_name(case_info.index, case_info.param.source); });

std::string repeated(const std::string& text, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

std::string nested_ifs(int levels)
{
    return "x := 1\n" + repeated("IF x == 1\n", levels) + "? 'deep'\n" + repeated("ENDIF\n", levels);
}

// What is long is not deep: a flat chain of operators compiles whatever its
// length; statements and expressions nest each to their own limit, and the
// message says which and what the limit is.
TEST(Limits, LongIsNotDeep)
{
    struct Case {
        std::string source;
        std::string out;
        std::string error;
    };
    const Case cases[] = {
        {"? 1" + repeated(" + 1", 1000), "      1001\n", ""},
        {"? 100" + repeated(" - 1 * 2 / 2", 1000) + ", .T." + repeated(" .AND. .T.", 2000), "      -900 .T.\n", ""},
        {nested_ifs(200), "deep\n", ""},
        {nested_ifs(501), "",
         "t.prg:502:1: syntax error: statements nested too deeply: this IF is level 501, past the 500 there may be"},
        {"x := " + repeated("(", 201) + "1" + repeated(")", 201), "",
         "t.prg:1:205: syntax error: expression nested too deeply: more than 200 parentheses, calls, arrays, "
         "blocks or operators inside each other"},
    };
    for (const Case& c : cases) {
        testing_lang::RunResult r = testing_lang::run_on_host(c.source);
        EXPECT_EQ(r.error, c.error) << c.source.substr(0, 60);
        EXPECT_EQ(r.out, c.out) << c.source.substr(0, 60);
    }
}

}  // namespace
}  // namespace dosgfx
