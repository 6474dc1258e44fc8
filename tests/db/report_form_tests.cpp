// REPORT FORM and LABEL FORM: forms written by tests/db/forms/write_forms.py
// laid out on the console, in a file (TO FILE) and on the printer, against
// what an independent implementation printed for the same program; and
// damaged forms, which are the FRMLBL errors.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "support/run_program.h"
#include "support/temp_folder.h"

namespace {

using test_support::RunResult;
using test_support::TempFolder;

const std::string forms = std::string(DOSGFX_SOURCE_DIR) + "/tests/db/forms/";

std::string file_text(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Without the carriage returns and the end-of-file mark.
std::string lines_of(std::string text)
{
    std::string out;
    for (char c : text)
        if (c != '\r' && c != '\x1A')
            out += c;
    return out;
}

void replace_all(std::string& text, const std::string& from, const std::string& to)
{
    if (from.empty())
        return;
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

void write_forms(const TempFolder& dir)
{
    test_support::RunOptions options;
    options.dir = dir.path();
    RunResult py = test_support::run_program("/usr/bin/python3", {forms + "write_forms.py"}, options);
    ASSERT_EQ(py.status, 0) << py.output();
}

RunResult run_prg(const TempFolder& dir, const std::string& source)
{
    dir.write("t.prg", source);
    test_support::RunOptions options;
    options.dir = dir.path();
    return test_support::run_dosgfx({"run", "--headless", "--drive", dir.path().string(), (dir / "t.prg").string()},
                                    options);
}

TEST(ReportForm, LaysOutReportsAndLabelsAsTheIndependentImplementation)
{
    TempFolder dir("forms");
    write_forms(dir);
    RunResult r = run_prg(dir, file_text(forms + "report_form.prg"));
    ASSERT_EQ(r.status, 0) << r.output();
    std::string out = lines_of(r.out);
    // Today's date, as the program showed it, stands for the fixtures' <DATE>.
    const size_t at = out.find("DATE=");
    ASSERT_NE(at, std::string::npos) << out;
    const std::string today = out.substr(at + 5, out.find('\n', at) - at - 5);
    replace_all(out, today, "<DATE>");
    EXPECT_EQ(out, file_text(forms + "report_form.out"));

    std::string to_file = lines_of(file_text((dir / "REPOUT.TXT").string()));
    replace_all(to_file, today, "<DATE>");
    EXPECT_EQ(to_file, file_text(forms + "report_file.out"));
    // TO PRINTER: a form feed before each report but the NOEJECT one.
    std::string printed = lines_of(file_text((dir / "PRINTED.TXT").string()));
    replace_all(printed, today, "<DATE>");
    EXPECT_EQ(printed, file_text(forms + "report_printer.out"));
}

// Character columns wrapping in their width (";" breaks a line), double
// spacing, pages of two lines' room, a form feed after each group and after
// the report, a HEADING wrapped beside the page number. The independent
// implementation printed the same but for the last line of each record
// taller than a page ("here", "five six" and the page that follows), which
// it drops; here they are printed.
TEST(ReportForm, WrapsTallRecordsOverPagesAndEjectsAfterGroups)
{
    TempFolder dir("forms");
    write_forms(dir);
    RunResult r = run_prg(dir, file_text(forms + "wrap_form.prg"));
    ASSERT_EQ(r.status, 0) << r.output();
    std::string out = lines_of(r.out);
    const size_t at = out.find("DATE=");
    ASSERT_NE(at, std::string::npos) << out;
    const std::string today = out.substr(at + 5, out.find('\n', at) - at - 5);
    replace_all(out, today, "<DATE>");
    EXPECT_EQ(out, file_text(forms + "wrap_form.out"));
    std::string printed = lines_of(file_text((dir / "PRINTED.TXT").string()));
    replace_all(printed, today, "<DATE>");
    EXPECT_EQ(printed, file_text(forms + "wrap_printer.out"));
}

// SAMPLE: rows of asterisks the size of the labels (two across, a margin of
// one) while the answer to the question on the screen is not N, then the
// labels.
TEST(ReportForm, SampleLabelsUntilTheAnswerIsNo)
{
    TempFolder dir("forms");
    write_forms(dir);
    RunResult r = run_prg(dir, R"prg(
DBCREATE("S2", {{"NAME","C",10,0},{"REGION","C",6,0},{"KIND","C",2,0},{"QTY","N",4,0}})
USE S2
APPEND BLANK
REPLACE NAME WITH "Zed", REGION WITH "North", KIND WITH "C", QTY WITH 5
KEYBOARD "yN"
LABEL FORM ADDR SAMPLE
? "-- end", NEXTKEY()
)prg");
    ASSERT_EQ(r.status, 0) << r.output();
    const std::string band = " **************  **************  \n"
                             " **************  **************  \n"
                             " **************  **************  \n"
                             " **************  **************  \n"
                             "\n";
    EXPECT_EQ(lines_of(r.out), band + band +
                                   " Zed             \n"
                                   " North           \n"
                                   "                 \n"
                                   " C-  5           \n"
                                   "\n"
                                   "-- end          0\n");
}

TEST(ReportForm, DamagedOrMissingFormsAreFrmlblErrorsAndPutTheSettingsBack)
{
    TempFolder dir("forms");
    write_forms(dir);
    RunResult r = run_prg(dir, R"prg(
#include "set.ch"
PROCEDURE Main()
   LOCAL aForms := {"NOSUCH", "EMPTY", "SHORT", "NOTFORM", "FARPTR", "BADPTR", "MANYCOLS"}, i, e
   DBCREATE("T", {{"NAME","C",10,0},{"REGION","C",6,0},{"KIND","C",2,0},{"AMOUNT","N",8,2},{"QTY","N",4,0}})
   USE T
   APPEND BLANK
   SET PRINTER TO PRINTED.TXT
   ERRORBLOCK({|x| BREAK(x)})
   FOR i := 1 TO LEN(aForms)
      BEGIN SEQUENCE
         REPORT FORM (aForms[i]) TO PRINTER TO FILE OUT NOCONSOLE
         ? aForms[i], "no error"
      RECOVER USING e
         ? aForms[i], e:subsystem, e:genCode, e:description, e:filename, e:osCode, SET(_SET_PRINTER), SET(_SET_CONSOLE), SET(_SET_EXTRA)
      END SEQUENCE
   NEXT
   aForms := {"NOSUCH", "SHORT", "TALL"}
   SET MARGIN TO 2
   FOR i := 1 TO LEN(aForms)
      BEGIN SEQUENCE
         LABEL FORM (aForms[i]) NOCONSOLE
         ? aForms[i], "no error"
      RECOVER USING e
         ? aForms[i], e:subsystem, e:genCode, e:description, e:filename, SET(_SET_CONSOLE), SET(_SET_MARGIN)
      END SEQUENCE
   NEXT
   SET PRINTER TO
   ? "done"
RETURN
)prg");
    ASSERT_EQ(r.status, 0) << r.output();
    EXPECT_EQ(lines_of(r.out), "NOSUCH FRMLBL         21 Open error NOSUCH.FRM          2 .F. .T. .F.\n"
                               "EMPTY FRMLBL         32 Corruption detected EMPTY.FRM          0 .F. .T. .F.\n"
                               "SHORT FRMLBL         32 Corruption detected SHORT.FRM          0 .F. .T. .F.\n"
                               "NOTFORM FRMLBL         32 Corruption detected NOTFORM.FRM          0 .F. .T. .F.\n"
                               "FARPTR FRMLBL         32 Corruption detected FARPTR.FRM          0 .F. .T. .F.\n"
                               "BADPTR FRMLBL         32 Corruption detected BADPTR.FRM          0 .F. .T. .F.\n"
                               "MANYCOLS FRMLBL         32 Corruption detected MANYCOLS.FRM          0 .F. .T. .F.\n"
                               "NOSUCH FRMLBL         21 Open error NOSUCH.LBL .T.          2\n"
                               "SHORT FRMLBL         32 Corruption detected SHORT.LBL .T.          2\n"
                               "TALL FRMLBL         32 Corruption detected TALL.LBL .T.          2\n"
                               "done\n");
}

}  // namespace
