// GET and READ as a program uses them, with scripted keys: what each
// reader key does to the variables, VALID, WHEN and RANGE, SET CONFIRM,
// pictures with literals, and the screen the Gets leave.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/run_program.h"

namespace {

using test_support::lines_of;
using test_support::run_statements;

// Three Gets, a READ, then the variables and UPDATED() on one line.
const std::string three_gets =
    "LOCAL c := 'abc   ', n := 30, d := 'xy'\n"
    "@ 2, 2 GET c PICTURE '@!'\n"
    "@ 3, 2 GET n PICTURE '999'\n"
    "@ 4, 2 GET d\n"
    "READ\n"
    "? '[' + c + ']', LTRIM(STR(n)), '[' + d + ']', UPDATED()\n";

TEST(Read, TheReadersKeysEditTheVariables)
{
    struct Case {
        const char* what;
        std::string program;
        const char* keys;
        const char* shown;
    };
    const Case cases[] = {
        {"Enter through, nothing typed", three_gets, "Enter,Enter,Enter", "[abc   ] 30 [xy] .F."},
        {"typing overwrites, @! makes capitals", three_gets, "\"zz\",Enter,Enter,Enter", "[ZZC   ] 30 [xy] .T."},
        {"a number starts afresh at the first key", three_gets, "Enter,\"7\",Enter,Enter", "[abc   ] 7 [xy] .T."},
        {"Esc leaves the variable as it was", three_gets, "\"zz\",Esc", "[abc   ] 30 [xy] .F."},
        {"PgDn ends the READ keeping what was typed", three_gets, "\"q\",PgDn", "[QBC   ] 30 [xy] .T."},
        {"Up goes back to the Get before", three_gets, "Enter,Up,\"k\",Enter,Enter,Enter", "[KBC   ] 30 [xy] .T."},
        {"Ins inserts", three_gets, "Right,Ins,\"-\",Enter,Enter,Enter", "[A-BC  ] 30 [xy] .T."},
        {"Del and Backspace", three_gets, "Del,Right,Backspace,Enter,Enter,Enter", "[C     ] 30 [xy] .T."},
        {"Ctrl+Y clears to the end", three_gets, "Right,Ctrl+Y,Enter,Enter,Enter", "[A     ] 30 [xy] .T."},
        {"typing past the end goes on to the next Get", three_gets, "Enter,Enter,\"uvw\",Enter", "[abc   ] 30 [uv] .T."},
        {"Enter at the last Get ends the READ", three_gets, "Down,Down,Enter", "[abc   ] 30 [xy] .F."},
    };
    for (const Case& c : cases) {
        const auto r = run_statements(c.program, {"--keys", c.keys});
        ASSERT_EQ(r.status, 0) << c.what << "\n" << r.output();
        const auto lines = lines_of(r.out);
        ASSERT_FALSE(lines.empty()) << c.what;
        EXPECT_EQ(lines.back(), c.shown) << c.what;
    }
}

TEST(Read, ValidWhenRangeAndConfirm)
{
    struct Case {
        const char* what;
        std::string program;
        const char* keys;
        const char* shown;
    };
    const Case cases[] = {
        {"VALID keeps the Get until it is true",
         "LOCAL a := 'x', b := 'y'\n@ 1, 1 GET a VALID a != 'x'\n@ 2, 1 GET b\nREAD\n? a, b",
         "Enter,\"q\",\"r\"", "q r"},
        {"WHEN .F. passes the Get by", "LOCAL a := 'x', b := 'y'\n@ 1, 1 GET a WHEN .F.\n@ 2, 1 GET b\nREAD\n? a, b",
         "\"r\",Enter", "x r"},
        {"RANGE refuses a number outside it",
         "LOCAL n := 50\n@ 1, 1 GET n PICTURE '99' RANGE 10, 60\nREAD\n? n", "\"5\",Enter,\"20\"", "20"},
        // More typing at the end overwrites the last place, as Clipper's
        // Get does.
        {"SET CONFIRM ON stays at the end",
         "LOCAL a := 'ab', b := 'cd'\nSET CONFIRM ON\n@ 1, 1 GET a\n@ 2, 1 GET b\nREAD\n? a, b",
         "\"xyz\",Enter,\"q\",Enter", "xz qd"},
        {"@R keeps the template's literals out of the value",
         "LOCAL t := '123456'\n@ 1, 1 GET t PICTURE '@R 999-999'\nREAD\n? t", "\"98\",Enter", "983456"},
        {"@ SAY GET puts the Get after the text",
         "LOCAL a := 'ab'\n@ 1, 1 SAY 'Name' GET a\nREAD\n? SUBSTR(SAVESCREEN(1, 6, 1, 7), 1, 1) + SUBSTR(SAVESCREEN(1, 6, 1, 7), 3, 1)",
         "Enter", "ab"},
        {"READ SAVE keeps the list", "LOCAL a := 'ab'\n@ 1, 1 GET a\nREAD SAVE\n? LEN(GetList)\nCLEAR GETS\n? LEN(GetList)",
         "Enter", "0"},
    };
    for (const Case& c : cases) {
        const auto r = run_statements(c.program, {"--keys", c.keys});
        ASSERT_EQ(r.status, 0) << c.what << "\n" << r.output();
        const auto lines = lines_of(r.out);
        ASSERT_FALSE(lines.empty()) << c.what;
        EXPECT_EQ(lines.back(), c.shown) << c.what;
    }
}

TEST(Read, GetObjectsAnswerTheirMessages)
{
    const auto r = run_statements(
        "LOCAL x := 12, o := GETNEW(3, 4, {|v| IIF(PCOUNT() == 0, x, x := v)}, 'x', '999')\n"
        "? o:ClassName, o:row, o:col, o:name, o:picture, o:type, VALTYPE(o:buffer)\n"
        "o:setFocus()\n?? ' [' + o:buffer + ']'\no:killFocus()\n"
        "o:varPut(77)\n? x, o:varGet()\n"
        "o:cargo := 'mine'\n? o:cargo\n"
        "? o:nosuch");
    EXPECT_EQ(r.status, 1);
    const auto lines = lines_of(r.out);
    ASSERT_EQ(lines.size(), 3u) << r.output();
    EXPECT_EQ(lines[0], "GET          3          4 x 999 N U [ 12]");
    EXPECT_EQ(lines[1], "77         77");
    EXPECT_EQ(lines[2], "mine");
    EXPECT_NE(r.err.find("Error BASE/1004  No exported method: NOSUCH"), std::string::npos) << r.err;
}

// The documented methods and variables, sent one by one to a Get with the
// focus; values written by hand from an independent Clipper-compatible
// compiler's run of the same calls (but :undo shows a date typed wrong as
// the variable's value again, where that compiler keeps the wrong text).
TEST(Read, GetMethodsEditAsTheReaderDoes)
{
    const auto r = run_statements(
        "LOCAL n := 12.34, d := CTOD('12/31/26'), c := 'abc def', o\n"
        "o := GETNEW(1, 1, {|v| IIF(PCOUNT() == 0, n, n := v)}, 'n', '999.99')\n"
        "o:setFocus()\n"
        "? o:hasFocus, o:pos, o:decPos, '[' + o:buffer + ']', o:clear, o:type, o:typeOut\n"
        "o:overStrike('5')\n? '[' + o:buffer + ']', o:pos, o:changed, o:clear\n"
        "o:toDecPos()\n? '[' + o:buffer + ']', o:pos\n"
        "o:insert('7')\n? '[' + o:buffer + ']', o:pos\n"
        "o:overStrike('x')\n? o:rejected, o:pos\n"
        "o:backSpace()\n? '[' + o:buffer + ']', o:pos\n"
        "o:home()\n? o:pos\n"
        "o:end()\n? o:pos\n"
        "o:left()\no:left()\n? o:pos\n"
        "o:right()\n? o:pos\n"
        "o:assign()\n? n, o:original\n"
        "o:undo()\n? n, o:changed, '[' + o:buffer + ']'\n"
        "o:pos := 4\n? o:pos\n"
        "o:pos := 99\n? o:pos, o:typeOut\n"
        "o:killFocus()\n? o:hasFocus, VALTYPE(o:buffer), o:pos, VALTYPE(o:original)\n"
        "o := GETNEW(2, 1, {|v| IIF(PCOUNT() == 0, d, d := v)}, 'd')\n"
        "o:setFocus()\no:overStrike('9')\no:overStrike('9')\n? '[' + o:buffer + ']', o:badDate\n"
        "o:undo()\n? '[' + o:buffer + ']', o:badDate\n"
        "o:killFocus()\n"
        "o := GETNEW(3, 1, {|v| IIF(PCOUNT() == 0, c, c := v)}, 'c')\n"
        "o:setFocus()\n"
        "o:wordRight()\n? o:pos\n"
        "o:delete()\n? '[' + o:buffer + ']'\n"
        "o:wordLeft()\n? o:pos\n"
        "o:end()\no:right()\n? o:pos, o:typeOut\n"
        "o:varPut('zz')\n? c, o:varGet()\n"
        "o:killFocus()\n"
        "o:exitState := 5\n? o:exitState\n");
    ASSERT_EQ(r.status, 0) << r.output();
    const std::vector<std::string> expected = {
        ".T.          1          4 [ 12.34] .T. N .F.",
        "[5  .  ]          2 .T. .F.",
        "[  5.00]          5",  // '.' puts the 5 against the point
        "[  5.70]          6",
        ".T.          6",
        "[  5.0 ]          5",
        "1",
        "6",
        "3",
        "5",
        "5.00         12.34",
        "12.34 .F. [ 12.34]",
        "5",  // the point takes nothing: the place after it
        "6 .T.",
        ".F. U          0 U",
        "[99/31/26] .T.",
        "[12/31/26] .F.",
        "5",
        "[abc ef ]",
        "1",
        "7 .T.",
        "zz zz",
        "5",
    };
    EXPECT_EQ(lines_of(r.out), expected);
}

// A Get with a reader block of its own is read by it; the reader's pieces
// (GETPREVALIDATE, GETAPPLYKEY, GETPOSTVALIDATE) do the rest.
TEST(Read, AReaderBlockReadsItsGet)
{
    const auto r = run_statements(
        "LOCAL a := 'ab  ', b := 'cd  ', GetList := {}\n"
        "PRIVATE seen := ''\n"
        "@ 1, 1 GET a\n"
        "@ 2, 1 GET b VALID b != 'X'\n"
        "ATAIL(GetList):reader := {|o| Shouting(o)}\n"
        "READ\n"
        "? a, b, seen\n"
        "PROCEDURE Shouting(o)\n"
        "LOCAL k\n"
        "seen += READVAR() + ' '\n"
        "IF GETPREVALIDATE(o)\n"
        "   o:setFocus()\n"
        "   DO WHILE o:exitState == 0\n"
        "      k := INKEY(0)\n"
        "      IF k >= 97 .AND. k <= 122\n"
        "         o:overStrike(UPPER(CHR(k)))\n"
        "      ELSE\n"
        "         GETAPPLYKEY(o, k)\n"
        "      ENDIF\n"
        "      IF o:exitState != 0 .AND. !GETPOSTVALIDATE(o)\n"
        "         seen += 'invalid '\n"
        "         o:exitState := 0\n"
        "      ENDIF\n"
        "   ENDDO\n"
        "   o:killFocus()\n"
        "ENDIF\n",
        {"--keys", "\"q\",Enter,\"x\",Ctrl+Y,Enter,\"ok\",Enter"});
    ASSERT_EQ(r.status, 0) << r.output();
    const auto lines = lines_of(r.out);
    ASSERT_FALSE(lines.empty()) << r.output();
    EXPECT_EQ(lines.back(), "qb   OK   B invalid");
}

TEST(Read, MovingBetweenGets)
{
    struct Case {
        const char* what;
        std::string program;
        const char* keys;
        const char* shown;
    };
    const std::string three = "LOCAL a := 'a', b := 'b', c := 'c'\n"
                              "@ 1, 1 GET a\n@ 2, 1 GET b WHEN w\n@ 3, 1 GET c\n";
    const Case cases[] = {
        {"WHEN .F. is passed by going down and going up", "PRIVATE w := .F.\n" + three + "READ\n? a, b, c",
         "Enter,Up,\"x\",Enter", "x b c"},
        {"Up at the first Get stays there", "PRIVATE w := .T.\n" + three + "READ\n? a, b, c",
         "Up,\"x\",Enter,Enter", "x b c"},
        {"READEXIT: Up at the first Get ends the READ",
         "PRIVATE w := .T.\nREADEXIT(.T.)\n" + three + "READ\n? a, b, c, READEXIT()", "Up", "a b c .T."},
        {"Down at the last Get stays there", "PRIVATE w := .T.\n" + three + "READ\n? a, b, c",
         "Down,Down,Down,\"z\"", "a b z"},
        {"Ctrl+Home goes to the first Get", "PRIVATE w := .T.\n" + three + "READ\n? a, b, c",
         "Down,Down,Ctrl+Home,\"k\",Enter,Enter", "k b c"},
        {"READKILL from a SETKEY block ends the READ, keeping what was typed",
         "PRIVATE w := .T.\nSETKEY(-1, {|| READKILL(.T.)})\n" + three + "READ\n? a, b, c", "Enter,\"y\",F2",
         "a y c"},
        {"a SETKEY block sees the Get's variable assigned and its name",
         "LOCAL a := 'a', b := 'bb', c := 'c'\nPRIVATE seen := ''\nSETKEY(-1, {|p, l, v| seen := v + '=' + b})\n"
         "@ 1, 1 GET a\n@ 2, 1 GET b\n@ 3, 1 GET c\nREAD\n? a, b, c, seen",
         "Enter,\"y\",F2,Enter,Enter", "a yb c B=yb"},
        {"a SETKEY block is given the routine and the line of the READ",
         "Form()\nPROCEDURE Form\nLOCAL a := 'a'\nPRIVATE seen := ''\n"
         "SETKEY(-1, {|p, l| seen := p + STR(l, 3)})\n@ 1, 1 GET a\nREAD\n? seen",
         "F2,Enter", "FORM  7"},
        {"a date that cannot be read is not left", "LOCAL d := CTOD('12/31/26')\n@ 1, 1 GET d\nREAD\n? DTOC(d)",
         "\"99\",Enter,Enter,Ctrl+U,Enter", "12/31/26"},
        {"a date typed in full", "LOCAL d := CTOD('12/31/26')\nSET DATE BRITISH\n@ 1, 1 GET d\nREAD\n? DTOC(d)",
         "\"0102\",Enter", "01/02/26"},
    };
    for (const Case& c : cases) {
        const auto r = run_statements(c.program, {"--keys", c.keys});
        ASSERT_EQ(r.status, 0) << c.what << "\n" << r.output();
        const auto lines = lines_of(r.out);
        ASSERT_FALSE(lines.empty()) << c.what;
        EXPECT_EQ(lines.back(), c.shown) << c.what;
    }
}

// The scoreboard's Ins and SET DELIMITERS' marks around the Gets.
TEST(Read, ScoreboardAndDelimiters)
{
    const auto r = run_statements(
        "LOCAL a := 'ab', b := 'cd', GetList := {}\n"
        "SET DELIMITERS ON\n"
        "PRIVATE ins := '', marks := ''\n"
        "SETKEY(-1, {|| ins := Screen(0, 60, 3), marks := Screen(2, 0, 6)})\n"
        "@ 1, 0 GET a\n@ 2, 0 GET b\n"
        "READ\n"
        "? '[' + ins + '] [' + marks + '] [' + Screen(1, 0, 4) + ']', a\n"
        "FUNCTION Screen(r, c, n)\n"
        "LOCAL t := SAVESCREEN(r, c, r, c + n - 1), k, o := ''\n"
        "FOR k := 1 TO LEN(t) STEP 2\no += SUBSTR(t, k, 1)\nNEXT\n"
        "RETURN o\n",
        {"--keys", "Ins,\"x\",F2,Enter,Enter"});
    ASSERT_EQ(r.status, 0) << r.output();
    const auto lines = lines_of(r.out);
    ASSERT_FALSE(lines.empty()) << r.output();
    // Inserting into a full field pushes its last character out.
    EXPECT_EQ(lines.back(), "[Ins] [:cd:  ] [:xa:] xa");
}

// ACCEPT and INPUT: the prompt on a new line, then a line of keys to Enter
// (Backspace and Left take the last character back, other keys that are
// not characters do nothing); INPUT evaluates what was typed, and an empty
// line leaves the variable as it was. Expected values written by hand from
// an independent Clipper-compatible compiler's run of the same keys.
TEST(Read, AcceptAndInputTakeALine)
{
    const auto r = run_statements(
        "LOCAL c := 'old', n := 5, shown\n"
        "CLS\n"
        "ACCEPT 'Name: ' TO c\n"
        "shown := Screen(1, 0, 12)\n"
        "INPUT 'n? ' TO n\n"
        "? '[' + c + ']', '[' + shown + ']', n\n"
        "INPUT 'again? ' TO n\n"
        "? n\n"
        "INPUT 'text? ' TO n\n"
        "? n\n"
        "ACCEPT TO c\n"
        "? '[' + c + ']', LEN(c)\n"
        "ACCEPT 'long' TO c\n"
        "? LEN(c)\n"
        "FUNCTION Screen(r, c, n)\n"
        "LOCAL t := SAVESCREEN(r, c, r, c + n - 1), k, o := ''\n"
        "FOR k := 1 TO LEN(t) STEP 2\no += SUBSTR(t, k, 1)\nNEXT\n"
        "RETURN o\n",
        {"--keys", "\"ab\",Backspace,\"c\",Left,\"de\",Enter,\"2*21\",Enter,Enter,\"'x'+'y'\",Enter,Esc,Up,Enter,\"" +
                       std::string(300, 'z') + "\",Enter"});
    ASSERT_EQ(r.status, 0) << r.output();
    const auto lines = lines_of(r.out);
    // The lines the program writes, in order, among the echoed keys.
    const char* expected[] = {"[ade] [Name: ade   ]         42", "42", "xy", "[]          0"};
    auto at = lines.begin();
    for (const char* e : expected) {
        at = std::find(at, lines.end(), std::string(e));
        EXPECT_NE(at, lines.end()) << e << "\n" << r.out;
    }
    // At most 255 characters are taken.
    EXPECT_EQ(lines.back(), "255");
}

// A Get shows in the enhanced colour while it is read and in the
// unselected one otherwise, as SETCOLOR had them when the Get was made (or
// as its COLOR clause gives them).
TEST(Read, GetsShowInTheirColours)
{
    const auto r = run_statements(
        "LOCAL a := 'ab', b := 'cd', GetList := {}\n"
        "PRIVATE seen := ''\n"
        "SET COLOR TO 'W/B,GR+/R,,,BG/N'\n"
        "SETKEY(-1, {|| seen := Attr(1, 0) + ' ' + Attr(2, 0)})\n"
        "@ 1, 0 GET a\n@ 2, 0 GET b COLOR 'W/N,R/W'\n"
        "SET COLOR TO\n"
        "READ\n"
        "? seen, Attr(1, 0), Attr(2, 0)\n"
        "FUNCTION Attr(r, c)\n"
        "RETURN STRTOHEX(SUBSTR(SAVESCREEN(r, c, r, c), 2, 1))\n",
        {"--keys", "F2,Enter,Enter"});
    ASSERT_EQ(r.status, 0) << r.output();
    const auto lines = lines_of(r.out);
    ASSERT_FALSE(lines.empty()) << r.output();
    EXPECT_EQ(lines.back(), "4E 07 03 07");
}

// Random pictures (functions, template characters, literals, widths) over
// values of every kind, and random methods on them, with the focus and
// without: every call answers and the program ends (under the sanitizers
// nothing is read or written out of place).
TEST(Read, RandomPicturesAndMethodsNeverFail)
{
    const auto r = run_statements(
        "LOCAL seed := 12345, i, k, o, v, pic, chars := \"@!ABCDEKRSXZ()9#ANXLY!$*.,-/ 5\", vals, keys, m\n"
        "PRIVATE x\n"
        "vals := {12.34, -7, 0, \"abc def\", \"\", CTOD(\"12/31/26\"), .T., NIL, 1234567.891}\n"
        "FOR i := 1 TO 3000\n"
        "   seed := (seed * 1103515245 + 12345) % 2147483648\n"
        "   x := vals[seed % LEN(vals) + 1]\n"
        "   pic := \"\"\n"
        "   FOR k := 1 TO seed % 9\n"
        "      seed := (seed * 1103515245 + 12345) % 2147483648\n"
        "      pic += SUBSTR(chars, seed % LEN(chars) + 1, 1)\n"
        "   NEXT\n"
        "   o := GETNEW(1, 1, {|v| IIF(PCOUNT() == 0, x, x := v)}, \"x\", pic)\n"
        "   o:setFocus()\n"
        "   FOR k := 1 TO 12\n"
        "      seed := (seed * 1103515245 + 12345) % 2147483648\n"
        "      m := seed % 22\n"
        "      DO CASE\n"
        "      CASE m == 0 ; o:home()\n"
        "      CASE m == 1 ; o:end()\n"
        "      CASE m == 2 ; o:left()\n"
        "      CASE m == 3 ; o:right()\n"
        "      CASE m == 4 ; o:wordLeft()\n"
        "      CASE m == 5 ; o:wordRight()\n"
        "      CASE m == 6 ; o:toDecPos()\n"
        "      CASE m == 7 ; o:backSpace()\n"
        "      CASE m == 8 ; o:delete()\n"
        "      CASE m == 9 ; o:delEnd()\n"
        "      CASE m == 10 ; o:delWordLeft()\n"
        "      CASE m == 11 ; o:delWordRight()\n"
        "      CASE m == 12 ; o:insert(CHR(32 + seed % 90))\n"
        "      CASE m == 13 ; o:overStrike(CHR(32 + seed % 90))\n"
        "      CASE m == 14 ; o:undo()\n"
        "      CASE m == 15 ; o:pos := seed % 20 - 5\n"
        "      CASE m == 16 ; o:buffer := REPLICATE(\"9\", seed % 7)\n"
        "      CASE m == 17 ; o:assign()\n"
        "      CASE m == 18 ; o:delLeft()\n"
        "      CASE m == 19 ; o:delRight()\n"
        "      CASE m == 20 ; o:insert(\"-\")\n"
        "      OTHERWISE ; o:overStrike(\".\")\n"
        "      ENDCASE\n"
        "   NEXT\n"
        "   o:assign()\n"
        "   o:badDate()\n"
        "   o:killFocus()\n"
        "   o:display()\n"
        "NEXT\n"
        "? \"done\"\n"
        );
    ASSERT_EQ(r.status, 0) << r.output();
    const auto lines = lines_of(r.out);
    ASSERT_FALSE(lines.empty()) << r.output();
    EXPECT_EQ(lines.back(), "done");
}

// A date that cannot be read, and a number out of its RANGE, keep the Get
// with a message on the scoreboard's row (column 60) until the next key;
// a reader sees it right after GETPOSTVALIDATE.
TEST(Read, RefusedValuesSayWhyOnTheScoreboardRow)
{
    const auto r = run_statements(
        "LOCAL d := CTOD('12/31/26'), n := 5, GetList := {}\n"
        "PRIVATE seen := {}\n"
        "@ 2, 2 GET d\n"
        "@ 3, 2 GET n PICTURE '99' RANGE 1, 10\n"
        "AEVAL(GetList, {|o| o:reader := {|g| Noting(g)}})\n"
        "READ\n"
        "AEVAL(seen, {|t| QOUT('[' + t + ']')})\n"
        "? DTOC(d), n, '[' + Screen(0, 60, 13) + ']'\n"
        "PROCEDURE Noting(o)\n"
        "IF GETPREVALIDATE(o)\n"
        "   o:setFocus()\n"
        "   DO WHILE o:exitState == 0\n"
        "      GETAPPLYKEY(o, INKEY(0))\n"
        "      IF o:exitState != 0 .AND. !GETPOSTVALIDATE(o)\n"
        "         AADD(seen, Screen(0, 60, 13))\n"
        "         o:exitState := 0\n"
        "      ENDIF\n"
        "   ENDDO\n"
        "   o:killFocus()\n"
        "ENDIF\n"
        "FUNCTION Screen(r, c, n)\n"
        "LOCAL t := SAVESCREEN(r, c, r, c + n - 1), k, o := ''\n"
        "FOR k := 1 TO LEN(t) STEP 2\no += SUBSTR(t, k, 1)\nNEXT\n"
        "RETURN o\n",
        {"--keys", "\"99\",Enter,Ctrl+U,Enter,\"50\",\"7\",Enter"});
    ASSERT_EQ(r.status, 0) << r.output();
    const auto lines = lines_of(r.out);
    ASSERT_GE(lines.size(), 3u) << r.output();
    const std::vector<std::string> last(lines.end() - 3, lines.end());
    // Typing the second digit leaves the Get and RANGE refuses 50; the
    // message is gone after the READ.
    const std::vector<std::string> expected = {"[Invalid Date ]", "[Range: 1 - 10]", "12/31/26  7 [             ]"};
    EXPECT_EQ(last, expected);
}

}  // namespace
