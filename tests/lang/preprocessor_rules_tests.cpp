// The preprocessor's rules: each match marker and result marker, optional
// clauses in any order and nested, keywords and their abbreviation, the
// standard commands' expansion, and the bounds of its work. The expected
// texts were written by hand and checked against an independent
// preprocessor of the language.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "lang/pp_rules.h"
#include "lang/preprocessor.h"
#include "lang/program.h"

namespace dosgfx {
namespace {

std::string preprocessed(const std::string& text)
{
    return lang::preprocessed_source({"t.prg", text});
}

struct RuleCase {
    const char* name;
    const char* program;
    const char* expected;
};

class Rules : public testing::TestWithParam<RuleCase> {};

TEST_P(Rules, ExpandAsWritten)
{
    EXPECT_EQ(preprocessed(GetParam().program), GetParam().expected);
}

const RuleCase rule_cases[] = {
    {"regular", "#command FOO <x> => DoFoo( <x> )\nFOO 1 + 2\n", "DoFoo( 1 + 2 )\n"},
    {"list", "#command LIST <l,...> => DoList( <l> )\nLIST a, b + 1, \"c\"\n", "DoList( a, b + 1, \"c\" )\n"},
    {"restricted", "#command PICK <w: RED, GREEN> => DoPick( <\"w\"> )\nPICK green\nPICK blue\n",
     "DoPick( \"green\" )\nPICK blue\n"},
    {"wild_and_dumb", "#command GRAB <*rest*> => DoGrab( #<rest> )\nGRAB any thing , at all\nGRAB\n",
     "DoGrab( \"any thing , at all\" )\nDoGrab( \"\" )\n"},
    {"extended_and_smart",
     "#command OPEN <(f)> => DoOpen( <(f)> )\nOPEN data.dbf\nOPEN (cName)\nOPEN \"x.dbf\"\nOPEN &cVar\n",
     "DoOpen( \"data.dbf\" )\nDoOpen( (cName) )\nDoOpen( \"x.dbf\" )\nDoOpen( cVar )\n"},
    {"optional_any_order",
     "#command SAY <x> [AT <r>, <c>] [IN <w>] => DoSay( <x>, <r>, <c>, <w> )\nSAY 1 IN 3 AT 4, 5\nSAY 2\n",
     "DoSay( 1, 4, 5, 3 )\nDoSay( 2,,, )\n"},
    {"logify", "#command MARK <x> [<flag: FAST>] => DoMark( <x>, <.flag.> )\nMARK 1 FAST\nMARK 2\n",
     "DoMark( 1, .T. )\nDoMark( 2, .F. )\n"},
    // A restricted marker's clause after an optional one (LIST [<v,...>]
    // [<off: OFF>]): its word is the flag, never another expression.
    {"logify_after_optional",
     "#command ZZ [<v,...>] [<off: OFF>] [<all: ALL>] => Do( <.off.>, <.all.>, <\"v\"> )\n"
     "ZZ A OFF\nZZ A, B OFF ALL\nZZ OFF\nZZ A ALL OFF\n",
     "Do( .T., .F., \"A\" )\nDo( .T., .T., \"A\", \"B\" )\nDo( .T., .F., )\nDo( .T., .T., \"A\" )\n"},
    {"repeated_clause", "#command ALL <a> [, <b>] => DoAll( {<a>} [, {<b>}] )\nALL 1, 2, 3\nALL 9\n",
     "DoAll( {1}, {2}, {3} )\nDoAll( {9} )\n"},
    {"normal_smart_block",
     "#command STR <l,...> => DoStr( <\"l\"> ) ; DoSmart( <(l)> ) ; DoBlock( <{l}> )\nSTR a, (b), \"c\"\n",
     "DoStr( \"a\", \"(b)\", '\"c\"' )\nDoSmart( \"a\", (b), \"c\" )\nDoBlock( {|| a }, {|| (b) }, {|| \"c\" } )\n"},
    {"nested_optional",
     "#command NEST <x> [TO <y> [ADD <z>]] => DoNest( <x>, <y>, <z> )\nNEST 1 TO 2 ADD 3\nNEST 1 TO 2\nNEST 1 ADD 3\n",
     "DoNest( 1, 2, 3 )\nDoNest( 1, 2, )\nNEST 1 ADD 3\n"},
    {"xcommand_whole_words", "#xcommand XONLY <x> => DoX( <x> )\nXONL 1\nxonly 2\n", "XONL 1\nDoX( 2 )\n"},
    {"command_abbreviated", "#command ABBREVIATE <x> => DoAbbr( <x> )\nABBR 1\nabbreviate 2\nABB 3\n",
     "DoAbbr( 1 )\nDoAbbr( 2 )\nABB 3\n"},
    {"translate_anywhere", "#translate Twice( <x> ) => ( <x> * 2 )\n? Twice( 3 ) + Twice( Twice( 1 ) )\n",
     "QOut( ( 3 * 2 ) + ( ( 1 * 2 ) * 2 ) )\n"},
    {"xtranslate_dotted_word", "#xtranslate .sum. => +\n? 1 .sum. 2\n", "QOut( 1 + 2 )\n"},
    {"escaped_brackets", "#translate ELEMENT <n> OF <v> => <v>\\[ <n> \\]\nx := ELEMENT 3 OF a\n", "x := a[ 3 ]\n"},
    {"later_rule_first", "#command GO <x> => First( <x> )\n#command GO <x> => Second( <x> )\nGO 1\n",
     "Second( 1 )\n"},
    {"program_overrides_standard", "#command ? <x> => Mine( <x> )\n? 1\n", "Mine( 1 )\n"},
    {"result_is_a_command_again", "#command TWO <x> => ONE <x>\n#command ONE <x> => Done( <x> )\nTWO 5\n",
     "Done( 5 )\n"},
    {"define_then_rule", "#define N 4\n#command SHOW <x> => Shown( <x> )\nSHOW N\n", "Shown( 4 )\n"},
    // A #define goes on past a line ending in ';', as a #command does.
    {"define_continued", "#define COLOURS 'W/B,' + ;\n                'N/W'\n? COLOURS\n",
     "QOut( \"W/B,\" + \"N/W\" )\n"},
    // A regular marker takes a file's name written with its extension.
    {"regular_file_name", "#command SHOW <f> [LOUD] => Shown( <(f)> )\nSHOW sales.frm LOUD\nSHOW x\n",
     "Shown( \"sales.frm\" )\nShown( \"x\" )\n"},
};

INSTANTIATE_TEST_SUITE_P(Markers, Rules, testing::ValuesIn(rule_cases),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

// The standard commands of std.ch as they expand.
const RuleCase standard_cases[] = {
    {"print", "? 1, , \"a\"\n?? x\n", "QOut( 1,, \"a\" )\nQQOut( x )\n"},
    {"say_picture_color", "@ 1, 2 SAY n PICTURE \"999\" COLOR \"W+/B\"\n",
     "DevPos( 1, 2 )\nDevOutPict( n, \"999\", \"W+/B\" )\n"},
    {"say", "@ 1, 2 SAY \"x\"\n", "DevPos( 1, 2 )\nDevOut( \"x\" )\n"},
    {"box_double", "@ 1, 2 TO 3, 4 DOUBLE COLOR c\n", "DispBox( 1, 2, 3, 4, 2, c )\n"},
    {"clear_to", "@ 1, 0 CLEAR TO 2, 79\n", "Scroll( 1, 0, 2, 79 )\nSetPos( 1, 0 )\n"},
    {"store", "STORE 0 TO a, b, c\n", "a := b := c := 0\n"},
    {"release", "RELEASE a, b\nRELEASE ALL LIKE t*\n", "__MXRelease( \"a\", \"b\" )\n__MRelease( \"t*\", .T. )\n"},
    {"save_restore", "SAVE TO people ALL LIKE p*\nRESTORE FROM people ADDITIVE\n",
     "__MSave( \"people\", \"p*\", .T. )\n__MRestore( \"people\", .T. )\n"},
    {"wait_to", "WAIT \"Press\" TO k\nWAIT\n", "k := __Wait( \"Press\" )\n__Wait( )\n"},
    {"set_on_off", "SET EXACT ON\nSET EXACT (lFlag)\nset exac off\n",
     "Set( 1, \"ON\" )\nSet( 1, lFlag )\nSet( 1, \"off\" )\n"},
    {"set_color", "SET COLOR TO W+/B, N/W\nSET COLOR TO (cColour)\n", "SetColor( \"W+/B, N/W\" )\nSetColor( cColour )\n"},
    {"set_date", "SET DATE BRITISH\n", "Set( 4, IIF( __SetCentury(), \"dd/mm/yyyy\", \"dd/mm/yy\" ) )\n"},
    {"set_key", "SET KEY 28 TO Help\nSET KEY -1 TO Show()\nSET KEY 27 TO\n",
     "SetKey( 28, {|p, l, v| Help( p, l, v )} )\nSetKey( -1, {|p, l, v| Show( p, l, v )} )\nSetKey( 27, NIL )\n"},
    {"default", "DEFAULT a TO 1, b TO 2\n", "IF a == NIL\na := 1\nEND\nIF b == NIL\nb := 2\nEND\n"},
    {"text", "TEXT\n  two words \"quoted\n ENDTEXT\n", "QOUT('  two words \"quoted')\n"},
    {"older_settings_dropped", "SET TALK OFF\nSET SAFETY OFF\nSET PROCEDURE TO utils\n? 1\n", "QOut( 1 )\n"},
    {"close_alternate", "CLOSE ALTERNATE\n", "Set( 19, \"\" )\n"},
    {"settings_to", "SET DECIMALS TO 4\nSET DECIMALS TO\nSET PATH TO c:\\data\nSET PRINTER TO out.txt ADDITIVE\n"
                    "SET MESSAGE TO 24\nSET DELIMITERS TO DEFAULT\n",
     "Set( 3, 4 )\nSet( 3, 0 )\nSet( 6, \"c:\\data\" )\nSet( 24, \"out.txt\", .T. )\nSet( 36, 24 )\nSet( 37, .F. )\n"
     "Set( 34, \"::\" )\n"},
    {"files", "ERASE old.txt\nDELETE FILE (cName)\nRENAME a.txt TO b.txt\nCOPY FILE a.txt TO b.txt\n"
              "TYPE readme.txt TO PRINTER\nTYPE readme.txt\n",
     "FErase( \"old.txt\" )\nFErase( (cName) )\nFRename( \"a.txt\", \"b.txt\" )\n__CopyFile( \"a.txt\", \"b.txt\" )\n"
     "__TypeFile( \"readme.txt\", .T. )\n__TypeFile( \"readme.txt\", .F. )\n"},
    {"program", "QUIT\nCANCEL\nRUN dir /w\n! cls\nEJECT\n",
     "__Quit()\n__Quit()\n__Run( \"dir /w\" )\n__Run( \"cls\" )\n__Eject()\n"},
    {"declare", "DECLARE a[3], b[2, 2]\nDIMENSION c[4]\n", "PRIVATE a[3], b[2, 2]\nPRIVATE c[4]\n"},
    {"set_function", "SET FUNCTION 3 TO \"dir;\"\n",
     "SetKey( IIF( 3 == 1, 28, 1 - 3 ), {|| __Keyboard( StrTran( \"dir;\", \";\", Chr( 13 ) ) )} )\n"},
    {"dbinfo_names", "#include \"DBINFO.CH\"\n? DBI_ALIAS, DBOI_INDEXNAME, DBRI_UPDATED, DBI_USER + 1\n",
     "QOut( 33, 7, 5, 1000 + 1 )\n"},
    {"macro_in_a_name", "REPLACE due WITH dDue&cPart, n WITH n&cA.x + 1\n",
     "_FIELD->due := dDue&cPart\n_FIELD->n := n&cA.x + 1\n"},
    {"aliased_work", "CLOSE cust\nSKIP ALIAS cust\nSKIP 3 ALIAS cust\nREPLACE cust->name WITH 1, &cF WITH 2\n",
     "cust->( dbCloseArea() )\ncust->( dbSkip( 1 ) )\ncust->( dbSkip( 3 ) )\n"
     "_FIELD->cust->name := 1\n_FIELD->&cF := 2\n"},
    // SDF and DELIMITED among the other clauses in any order.
    {"copy_clause_order", "COPY FIELDS a, b FOR a > 1 TO (cOut) SDF\nCOPY TO t SDF\nCOPY NEXT 3 TO t DELIMITED\n"
                          "APPEND FROM t SDF FOR x\nCOPY TO t\n",
     "__dbSDF( .T., (cOut), { \"a\", \"b\" }, {|| a > 1 },,,, .F. )\n__dbSDF( .T., \"t\", { },,,,, .F. )\n"
     "__dbDelim( .T., \"t\",, { },,, 3,, .F. )\n__dbSDF( .F., \"t\", { }, {|| x },,,, .F. )\n"
     "__dbCopy( \"t\", { },,,,, .F. )\n"},
    {"clear_all", "CLEAR ALL\n",
     "dbCloseAll()\n__MClear()\nReadKill( .T. )\nGetList := {}\nSet( 18, \"OFF\" )\nSet( 19, \"\" )\n"},
    {"report_label", "REPORT FORM sales.frm TO PRINT NOCONSOLE FOR n > 1 SUMMARY\nLABEL FORM mail WHILE More() SAMPLE\n",
     "__ReportForm( \"sales.frm\", .T.,, .T., {|| n > 1 },,,, .F., .F.,, .F., .T. )\n"
     "__LabelForm( \"mail\", .F.,, .F.,, {|| More() },,, .F., .T. )\n"},
    {"input", "INPUT \"n? \" TO n\n",
     "IF ( !Empty( __Accept( \"n? \" ) ) )\nn := &( __AcceptStr() )\nEND\n"},
};

INSTANTIATE_TEST_SUITE_P(Standard, Rules, testing::ValuesIn(standard_cases),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

struct FaultCase {
    const char* name;
    const char* program;
    const char* error;  // the start of the message
};

class RuleFaults : public testing::TestWithParam<FaultCase> {};

TEST_P(RuleFaults, AreErrorsAtTheirPlace)
{
    try {
        preprocessed(GetParam().program);
        FAIL() << "no error";
    } catch (const lang::LangError& e) {
        EXPECT_EQ(e.format().substr(0, std::string(GetParam().error).size()), GetParam().error);
    }
}

const FaultCase fault_cases[] = {
    {"no_arrow", "#command FOO <x>\n", "t.prg:1:1: syntax error: #command: a rule needs '=>'"},
    {"unknown_result_marker", "#command FOO <x> => Bar( <y> )\n",
     "t.prg:1:1: syntax error: #command: the result uses <y>, which the match pattern does not have"},
    {"unclosed_clause", "#command FOO [<x> => Bar()\n", "t.prg:1:1: syntax error: #command: '[' without its ']'"},
    {"error_directive", "\n#error stop here\n", "t.prg:2:1: syntax error: #error stop here"},
    // Twelve macros each twice the next: 2^12 is fine, a chain of thirty
    // doublings is a billion expansions of nothing.
    {"macros_without_end",
     "#define A0\n#define A1 A0 A0\n#define A2 A1 A1\n#define A3 A2 A2\n#define A4 A3 A3\n#define A5 A4 A4\n"
     "#define A6 A5 A5\n#define A7 A6 A6\n#define A8 A7 A7\n#define A9 A8 A8\n#define B0 A9 A9\n#define B1 B0 B0\n"
     "#define B2 B1 B1\n#define B3 B2 B2\n#define B4 B3 B3\n#define B5 B4 B4\n#define B6 B5 B5\n#define B7 B6 B6\n"
     "#define B8 B7 B7\n#define B9 B8 B8\n#define C0 B9 B9\n#define C1 C0 C0\n#define C2 C1 C1\n#define C3 C2 C2\n"
     "#define C4 C3 C3\n#define C5 C4 C4\n? 1\nx := C5\n",
     "t.prg:28:6: syntax error: preprocessing passes its limit of "},
    {"rule_without_end", "#xtranslate Grow( <x> ) => Grow( <x> + 1 )\n? Grow( 1 )\n",
     "t.prg:2:3: syntax error: preprocessing passes its limit of "},
    // A rule that matches any token and adds a few each time: the statement
    // copied anew at every step is counted, so a long one ends as soon.
    {"rule_growing_a_long_statement",
     "#xtranslate <(f)> [ALL] => Keep( <(f)> )\n? a, b, c, d, e, f, g, h, i, j, k, l, m, n, o, p, q, r, s, t\n",
     "t.prg:2:1: syntax error: preprocessing passes its limit of "},
    {"command_loop", "#command LOOPY => LOOPY\nLOOPY\n",
     "t.prg:2:1: syntax error: a command's result is a command again, more than 256 times over"},
};

INSTANTIATE_TEST_SUITE_P(Faults, RuleFaults, testing::ValuesIn(fault_cases),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

// Fifteen headers, each including the next ten times: the lines included
// pass the bound long before the 10^15 they would make.
// The standard commands are kept as their text and each read when a
// statement first names it: its key, read from the start of the text alone,
// is the one of the whole rule read at once, and every one of them reads.
TEST(StandardRules, KeyFromTheTextIsTheRulesKey)
{
    const char* texts[] = {
        "? [<list,...>] => QOut( <list> )",
        "?? [<list,...>] => QQOut( <list> )",
        "CLEAR SCREEN => CLS",
        "@ <row>, <col> SAY <value> => DevPos( <row>, <col> )",
        "! <*command*> => RUN <command>",
        "<x> := <y> => Assign( <x>, <y> )",
        "\\[ <x> \\] => Bracket( <x> )",
        "\"text\" <x> => Text( <x> )",
        "SET COLOR TO [<*colors*>] => SetColor( #<colors> )",
        "use<x> => Use( <x> )",
        "  _Do_It2(<x>) => DoIt( <x> )",
        "Go\tTOP => DbGoTop()",
        "9 <x> => Nine( <x> )",
    };
    auto fail = [](const std::string& message) -> void { throw std::runtime_error(message); };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        lang::Rule rule = lang::parse_rule(text, true, true, {}, fail);
        std::string whole = rule.match.front().kind == lang::RuleItem::Kind::token
                                ? lang::rule_key(rule.match.front().token)
                                : std::string();
        EXPECT_EQ(lang::rule_key_text(text, {}, fail), whole);
    }
    EXPECT_THROW(lang::rule_key_text("NO ARROW", {}, fail), std::runtime_error);
}

TEST(StandardRules, EveryOneReads)
{
    std::vector<std::string> files = {"std.ch"};
    lang::PreprocessOptions options;
    options.standard_commands = false;
    options.read_header = [](const std::string& name, const std::string&) -> std::optional<std::string> {
        if (const char* text = lang::standard_header(name))
            return std::string(text);
        return std::nullopt;
    };
    // Read at once here (a file's own rules are), so a fault in any shows.
    EXPECT_NO_THROW(lang::preprocess(lang::lex(lang::standard_header("std.ch"), 0, files[0]), files, options));
    // And the deferred ones, each read as a statement names it.
    EXPECT_EQ(preprocessed("CLEAR SCREEN\n"), "Scroll()\nSetPos( 0, 0 )\n");
}

TEST(RuleBounds, HeadersIncludedAgainAndAgainStop)
{
    lang::HeaderReader headers = [](const std::string& name, const std::string&) -> std::optional<std::string> {
        if (name.size() < 3 || name[0] != 'h')
            return std::nullopt;
        int n = std::stoi(name.substr(1));
        if (n >= 15)
            return std::string("x := 1\n");
        std::string text;
        for (int i = 0; i < 10; ++i)
            text += "#include \"h" + std::to_string(n + 1) + ".ch\"\n";
        return text;
    };
    try {
        lang::preprocessed_source({"t.prg", "#include \"h1.ch\"\n"}, headers);
        FAIL() << "no error";
    } catch (const lang::LangError& e) {
        EXPECT_NE(std::string(e.what()).find("the included headers pass the limit of 1000000 lines in all"),
                  std::string::npos)
            << e.what();
    }
}

// A macro of a thousand tokens used thousands of times: the growth is
// bounded (a long file of its own is not).
TEST(RuleBounds, ExpansionsThatGrowTheFileByMillionsStop)
{
    std::string body;
    for (int i = 0; i < 1024; ++i)
        body += " x";
    std::string program = "#define A" + body + "\n";
    for (int line = 0; line < 6; ++line) {
        program += "x :=";  // no rule looks at it: the growth alone
        for (int i = 0; i < 900; ++i)
            program += " A";
        program += "\n";
    }
    try {
        preprocessed(program);
        FAIL() << "no error";
    } catch (const lang::LangError& e) {
        EXPECT_EQ(e.line(), 6);
        EXPECT_NE(std::string(e.what()).find("add more than 4194304 tokens"), std::string::npos) << e.what();
    }
}

}  // namespace
}  // namespace dosgfx
