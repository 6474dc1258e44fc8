// Tables, memos and indexes as programs use them, checked against an
// independent reader of the files (Python's dbf and dbfread packages from
// the system), two processes sharing a table, and damaged files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/temp_folder.h"

namespace {

using test_support::RunResult;
using test_support::TempFolder;

RunResult run_prg(const TempFolder& dir, const std::string& source, const std::string& name = "t.prg")
{
    dir.write(name, source);
    test_support::RunOptions options;
    options.dir = dir.path();
    return test_support::run_dosgfx({"run", "--headless", "--drive", dir.path().string(), (dir / name).string()}, options);
}

RunResult python(const TempFolder& dir, const std::string& script)
{
    test_support::RunOptions options;
    options.dir = dir.path();
    return test_support::run_program("/usr/bin/python3", {"-W", "ignore", "-c", script}, options);
}

std::string joined(const std::vector<std::string>& lines)
{
    std::string s;
    for (const std::string& l : lines)
        s += l + "\n";
    return s;
}

TEST(DbFiles, WhatWeWriteTheIndependentReaderReads)
{
    TempFolder dir("db");
    RunResult r = run_prg(dir, R"prg(
DBCREATE("PEOPLE", {{"NAME","C",12,0},{"AGE","N",3,0},{"PAY","N",9,2},{"BORN","D",8,0},{"OK","L",1,0},{"NOTE","M",10,0}})
DBUSEAREA(.T., , "PEOPLE")
Add("Smith", 42, -1234.5, CTOD("02/29/1996"), .T., REPLICATE("x", 600) + "end")
Add("Jones", 7, 0.25, CTOD(""), .F., "")
Add("Gone", 1, 1, CTOD("01/01/2000"), .F., "short")
DBDELETE()
DBGOTO(2)
FIELDPUT(6, "second memo")
DBCLOSEALL()
PROCEDURE Add(cName, nAge, nPay, dBorn, lOk, cNote)
   DBAPPEND()
   FIELD->NAME := cName
   FIELD->AGE := nAge
   PEOPLE->PAY := nPay
   FIELDPUT(4, dBorn)
   FIELDPUT(5, lOk)
   FIELDPUT(6, cNote)
RETURN
)prg");
    ASSERT_EQ(r.status, 0) << r.output();
    RunResult py = python(dir, R"prg(
import dbfread
t = dbfread.DBF('PEOPLE.DBF', load=True)
print([(f.name, f.type, f.length, f.decimal_count) for f in t.fields])
for rec in t.records:
    print(rec['NAME'], rec['AGE'], rec['PAY'], rec['BORN'], rec['OK'], len(rec['NOTE'] or ''), (rec['NOTE'] or '')[-3:])
print('deleted', [r['NAME'] for r in t.deleted])
)prg");
    ASSERT_EQ(py.status, 0) << py.output();
    EXPECT_EQ(py.out,
              "[('NAME', 'C', 12, 0), ('AGE', 'N', 3, 0), ('PAY', 'N', 9, 2), ('BORN', 'D', 8, 0), ('OK', 'L', 1, 0), ('NOTE', 'M', 10, 0)]\n"
              "Smith 42 -1234.5 1996-02-29 True 603 end\n"
              "Jones 7 0.25 None False 11 emo\n"
              "deleted ['Gone']\n");
}

TEST(DbFiles, WeReadWhatTheIndependentWriterWrites)
{
    TempFolder dir("db");
    RunResult py = python(dir, R"prg(
import dbf, datetime
t = dbf.Table('THEIRS.DBF', 'name C(8); qty N(5,1); day D; flag L; text M', dbf_type='db3')
t.open(dbf.READ_WRITE)
t.append(('alpha', -12.5, datetime.date(1999, 12, 31), True, 'a memo of theirs'))
t.append(('beta', 3, None, False, ''))
t.close()
)prg");
    ASSERT_EQ(py.status, 0) << py.output();
    RunResult r = run_prg(dir, R"prg(
DBUSEAREA(.T., , "THEIRS")
? RECCOUNT(), FCOUNT(), FIELDNAME(2)
DO WHILE !EOF()
   ? "[" + FIELD->NAME + "]", FIELD->QTY, DTOS(FIELD->DAY), FIELD->FLAG, "[" + FIELD->TEXT + "]"
   DBSKIP()
ENDDO
)prg");
    ASSERT_EQ(r.status, 0) << r.output();
    EXPECT_EQ(joined(test_support::lines_of(r.out)),
              "2          5 QTY\n"
              "[alpha   ] -12.5 19991231 .T. [a memo of theirs]\n"
              "[beta    ]   3.0          .F. []\n");
}

// Random keys in, half of them changed, some deleted and packed: the index
// walks every record in key order, both ways, and SEEK finds each key.
TEST(DbIndexes, StayInKeyOrderThroughSplitsChangesAndPacks)
{
    TempFolder dir("db");
    RunResult r = run_prg(dir, R"prg(
LOCAL i, n, prev, count, bad := 0, seed := 7
DBCREATE("NUMS", {{"K","N",8,2},{"S","C",6,0},{"D","D",8,0}})
DBUSEAREA(.T., , "NUMS", , .F.)
DBCREATEINDEX("NUMSK", "K", {|| FIELD->K })
FOR i := 1 TO 3000
   seed := (seed * 1103 + 12345) % 65536
   DBAPPEND()
   FIELD->K := (seed - 32768) / 4
   FIELD->S := STR(seed % 1000, 6)
   FIELD->D := CTOD("01/01/2000") + seed % 400
NEXT
// Change every third key, delete every seventh record, pack.
FOR i := 1 TO 3000 STEP 3
   DBGOTO(i)
   FIELD->K := -FIELD->K - 0.5
NEXT
FOR i := 1 TO 3000 STEP 7
   DBGOTO(i)
   DBDELETE()
NEXT
__DBPACK()
? "records", RECCOUNT()
count := 0
prev := -1000000
DBGOTOP()
DO WHILE !EOF()
   IF FIELD->K < prev
      bad++
   ENDIF
   prev := FIELD->K
   count++
   DBSKIP()
ENDDO
? "forward", count, bad
count := 0
prev := 1000000
DBGOBOTTOM()
DO WHILE !BOF()
   IF FIELD->K > prev
      bad++
   ENDIF
   prev := FIELD->K
   count++
   DBSKIP(-1)
ENDDO
? "backward", count, bad
n := 0
FOR i := 1 TO RECCOUNT() STEP 13
   DBGOTO(i)
   prev := FIELD->K
   IF !DBSEEK(prev) .OR. FIELD->K != prev
      n++
   ENDIF
NEXT
? "missed", n
DBCREATEINDEX("NUMSD", "D", {|| FIELD->D })
DBGOTOP()
prev := FIELD->D
DBGOBOTTOM()
? "dates", prev <= FIELD->D, DBSEEK(CTOD("01/01/1990")), EOF()
? "soft", DBSEEK(CTOD("01/01/1990"), .T.), DTOS(FIELD->D) == DTOS(prev)
DBCLOSEALL()
)prg");
    ASSERT_EQ(r.status, 0) << r.output();
    EXPECT_EQ(joined(test_support::lines_of(r.out)),
              "records       2571\nforward       2571          0\nbackward       2571          0\nmissed          0\n"
              "dates .T. .F. .T.\nsoft .F. .T.\n");
}

// Keys as the file holds them: a character key, a numeric key with negative
// numbers (digits written 44 - d), a date key; each file's keys in the
// independent reader's view of the table's order.
TEST(DbIndexes, PartialUniqueDescendingAndExactKeys)
{
    TempFolder dir("db");
    RunResult r = run_prg(dir, R"prg(
LOCAL a := {"SMITH", "SMALL", "JONES", "SMITH", "ADAMS"}, i, s
DBCREATE("NAMES", {{"N","C",8,0}})
DBUSEAREA(.T., , "NAMES")
FOR i := 1 TO LEN(a)
   DBAPPEND()
   FIELD->N := a[i]
NEXT
DBCREATEINDEX("NAMESU", "UPPER(N)", , .T.)
s := ""
DBEVAL({|| s += TRIM(FIELD->N) + " " })
? "unique", s
DBCREATEINDEX("NAMESD", "N", , .F., , , .T.)
s := ""
DBEVAL({|| s += TRIM(FIELD->N) + " " })
? "descending", s
DBCREATEINDEX("NAMES", "N")
? "partial", DBSEEK("SM"), TRIM(FIELD->N), RECNO()
SET(1, .T.)
? "exact", DBSEEK("SM"), EOF()
SET(1, .F.)
? "order", INDEXORD(), INDEXKEY(0)
DBGOTOP()
s := ""
DBSKIP(10)
? "past end", EOF(), RECNO()
DBSKIP(-100)
? "before start", BOF(), TRIM(FIELD->N)
DBCLOSEALL()
)prg");
    ASSERT_EQ(r.status, 0) << r.output();
    EXPECT_EQ(joined(test_support::lines_of(r.out)),
              "unique ADAMS JONES SMALL SMITH\n"
              "descending SMITH SMITH SMALL JONES ADAMS\n"
              "partial .T. SMALL          2\n"
              "exact .F. .T.\n"
              "order          1 N\n"
              "past end .T.          6\n"
              "before start .T. ADAMS\n");
}

// Damaged files: each is refused with the driver's corruption error, and
// nothing is written to the file.
struct Damage {
    const char* name;
    const char* python;  // changes the good files
    const char* program;
    const char* message;
};

class DbDamage : public testing::TestWithParam<Damage> {};

TEST_P(DbDamage, IsAClearErrorAndLeavesTheFileAsItWas)
{
    const Damage& d = GetParam();
    TempFolder dir("db");
    RunResult made = run_prg(dir, R"prg(
DBCREATE("T", {{"N","C",4,0},{"M","M",10,0}})
DBUSEAREA(.T., , "T")
DBAPPEND()
FIELD->N := "one"
FIELD->M := "memo"
DBAPPEND()
FIELD->N := "two"
DBCREATEINDEX("TN", "N")
DBCREATE("OTHER", {{"X","N",3,0}})
DBCLOSEALL()
)prg", "make.prg");
    ASSERT_EQ(made.status, 0) << made.output();
    RunResult py = python(dir, std::string("f = lambda n: open(n, 'r+b')\n") + d.python);
    ASSERT_EQ(py.status, 0) << py.output();
    auto bytes = [&](const char* name) {
        std::ifstream in(dir / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string before = bytes("T.DBF") + bytes("T.DBT") + bytes("TN.NTX");
    RunResult r = run_prg(dir, d.program);
    EXPECT_NE(r.status, 0) << r.output();
    EXPECT_NE(r.output().find(d.message), std::string::npos) << r.output();
    EXPECT_EQ(bytes("T.DBF") + bytes("T.DBT") + bytes("TN.NTX"), before);
}

INSTANTIATE_TEST_SUITE_P(Files, DbDamage, testing::Values(
    Damage{"CountPastTheRecords", "x = f('T.DBF'); x.seek(4); x.write(bytes([9, 0, 0, 0]))",
           "DBUSEAREA(.T., , 'T')", "DBFNTX/1012 Corruption detected: T.DBF: the header counts 9 records"},
    Damage{"RecordsPastTheCount", "x = f('T.DBF'); x.seek(0, 2); x.write(b' abcd         ' * 3)",
           "DBUSEAREA(.T., , 'T')", "DBFNTX/1012 Corruption detected: T.DBF: the file holds more records"},
    Damage{"RecordSizeNotTheFields", "x = f('T.DBF'); x.seek(10); x.write(bytes([99, 0]))",
           "DBUSEAREA(.T., , 'T')", "DBFNTX/1012 Corruption detected: T.DBF: the record size"},
    Damage{"MemoBlockPastTheFile", "x = f('T.DBF'); x.seek(0); h = x.read(10); hs = h[8] | h[9] << 8; x.seek(hs + 5); x.write(b'     99999')",
           "DBUSEAREA(.T., , 'T')\n? FIELD->M", "DBFNTX/1012 Corruption detected: memo block 99999 lies past the memo file"},
    Damage{"IndexPageCountsTooMany", "x = f('TN.NTX'); x.seek(4); r = x.read(4); root = int.from_bytes(r, 'little'); x.seek(root); x.write(bytes([255, 7]))",
           "DBUSEAREA(.T., , 'T')\nDBSETINDEX('TN')\nDBGOTOP()", "DBFNTX/1012 Corruption detected: TN.NTX: page"},
    Damage{"IndexRootOutsideTheFile", "x = f('TN.NTX'); x.seek(4); x.write(bytes([0, 0, 1, 0]))",
           "DBUSEAREA(.T., , 'T')\nDBSETINDEX('TN')", "DBFNTX/1012 Corruption detected: TN.NTX: root page outside the file"},
    Damage{"NotAnIndex", "x = f('TN.NTX'); x.write(b'garbage!')",
           "DBUSEAREA(.T., , 'T')\nDBSETINDEX('TN')", "DBFNTX/1012 Corruption detected: TN.NTX"},
    Damage{"IndexOfAnotherTable", "pass",
           "DBUSEAREA(.T., , 'OTHER')\nDBSETINDEX('TN')", "variable does not exist: N"}),
    [](const testing::TestParamInfo<Damage>& p) { return std::string(p.param.name); });

// Sharing: two processes append to one table and add to a counter in its
// first record under RLOCK at once; no append or addition is lost. A table
// in exclusive use is refused to a second use with NETERR().
TEST(DbSharing, TwoProcessesLoseNoUpdate)
{
    TempFolder dir("db");
    RunResult made = run_prg(dir, R"prg(
DBCREATE("SHARED", {{"WHO","C",1,0},{"N","N",8,0}})
DBUSEAREA(.T., , "SHARED", , .F.)
DBAPPEND()
FIELD->N := 0
DBCREATEINDEX("SHAREDW", "WHO")
DBCLOSEALL()
)prg", "make.prg");
    ASSERT_EQ(made.status, 0) << made.output();
    const char* worker = R"prg(
PROCEDURE Main(cWho)
LOCAL i
DBUSEAREA(.T., , "SHARED", , .T.)
DBSETINDEX("SHAREDW")
FOR i := 1 TO 300
   DBAPPEND()
   IF NETERR()
      ? "append failed"
   ENDIF
   FIELD->WHO := cWho
   FIELD->N := i
   DBUNLOCK()
   DBGOTO(1)
   DO WHILE !RLOCK()
   ENDDO
   FIELD->N := FIELD->N + 1
   DBUNLOCK()
NEXT
DBCLOSEALL()
RETURN
)prg";
    dir.write("w.prg", worker);
    const std::string run = std::string(DOSGFX_BINARY) + " run --headless --drive " + dir.path().string() + " " +
                            (dir / "w.prg").string();
    RunResult both = test_support::run_program("/bin/sh", {"-c", run + " -- A & " + run + " -- B & wait"}, {dir.path()});
    ASSERT_EQ(both.status, 0) << both.output();
    EXPECT_EQ(both.output().find("failed"), std::string::npos) << both.output();
    RunResult check = run_prg(dir, R"prg(
LOCAL a := 0, b := 0
DBUSEAREA(.T., , "SHARED")
DBSETINDEX("SHAREDW")
? RECCOUNT(), FIELD->N
DBEVAL({|| IIF(FIELD->WHO == "A", a++, b++) }, {|| !EMPTY(FIELD->WHO) })
? a, b, DBSEEK("B"), FIELD->WHO
DBUSEAREA(.T., , "SHARED", "AGAIN", .T.)
? "second use", NETERR(), USED()
DBCLOSEALL()
)prg", "check.prg");
    ASSERT_EQ(check.status, 0) << check.output();
    EXPECT_EQ(joined(test_support::lines_of(check.out)),
              "601      600\n300        300 .T. B\nsecond use .T. .F.\n");
    RunResult py = python(dir, "import dbfread\nprint(len(dbfread.DBF('SHARED.DBF', load=True).records))\n");
    EXPECT_EQ(py.out, "601\n") << py.output();
}

// The commands as a program writes them: a relation followed on every move,
// each scope clause, SUM with FOR, COPY TO as SDF and DELIMITED text read
// back by APPEND FROM, a structure copied and a table created from it, and
// aliases of both kinds.
TEST(DbCommands, ScopesRelationsCopiesAndAliases)
{
    TempFolder dir("db");
    RunResult r = run_prg(dir, R"prg(LOCAL n, a, i
DBCREATE("ORDERS", {{"CUST","C",4,0},{"QTY","N",5,0}})
DBCREATE("CUSTS", {{"ID","C",4,0},{"CITY","C",8,0}})
USE CUSTS NEW
FOR i := 1 TO 3
   APPEND BLANK
   REPLACE ID WITH "C" + STR(i, 1), CITY WITH {"Oslo", "Rome", "Lima"}[i]
NEXT
INDEX ON ID TO CUSTID
USE ORDERS NEW
FOR i := 1 TO 6
   APPEND BLANK
   REPLACE CUST WITH "C" + STR(i % 3 + 1, 1), QTY WITH i * 10
NEXT
SET RELATION TO CUST INTO CUSTS
GO TOP
DO WHILE !EOF()
   ?? CUST, CUSTS->CITY, QTY, "|"
   SKIP
ENDDO
?
GO 2
COUNT TO n NEXT 3
? "next 3", n, RECNO(), EOF()
GO 4
COUNT TO n REST
? "rest", n
GO TOP
COUNT TO n WHILE QTY < 35
? "while", n
COUNT TO n RECORD 5
? "record", n
SUM QTY TO n FOR CUST = "C1"
? "sum C1", n
COPY TO ORD SDF FOR QTY > 30
COPY TO ORD2 DELIMITED
COPY STRUCTURE EXTENDED TO OSTRU
CREATE ORD3 FROM OSTRU NEW
APPEND FROM ORD SDF
? ALIAS(), RECCOUNT(), FIELDGET(1), FIELDGET(2)
APPEND FROM ORD2 DELIMITED
? RECCOUNT()
a := DBSTRUCT()
? LEN(a), a[2][1], a[2][2], a[2][3]
SELECT ORDERS
? (1)->CITY, ORDERS->QTY
CLOSE ALL
)prg");
    ASSERT_EQ(r.status, 0) << r.output();
    EXPECT_EQ(joined(test_support::lines_of(r.out)),
              "C2   Rome        10 |C3   Lima        20 |C1   Oslo        30 |C2   Rome        40 |C3   Lima        50 |C1   Oslo        60 |\n"
              "next 3          3          5 .F.\n"
              "rest          3\n"
              "while          3\n"
              "record          1\n"
              "sum C1         90\n"
              "ORD3          3 C1      60\n"
              "9\n"
              "2 QTY N          5\n"
              "0\n");
    std::ifstream sdf(dir / "ORD.TXT", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(sdf), {}), "C2     40\r\nC3     50\r\nC1     60\r\n\x1A");
}

// SORT on two keys (one without case, one descending) with its memos,
// TOTAL of runs of a key, UPDATE of the totals from another area by SEEK.
TEST(DbCommands, SortTotalAndUpdate)
{
    TempFolder dir("db");
    RunResult r = run_prg(dir, R"prg(LOCAL i
DBCREATE("SALES", {{"REGION","C",5,0},{"AMOUNT","N",6,0},{"NOTE","M",10,0}})
USE SALES NEW
FOR i := 1 TO 6
   APPEND BLANK
   REPLACE REGION WITH {"north","South","east","North","south","East"}[i], AMOUNT WITH i * 100, NOTE WITH "n" + STR(i,1)
NEXT
SORT TO BYREG ON REGION /C, AMOUNT /D
USE BYREG NEW
DO WHILE !EOF()
   ?? TRIM(REGION), AMOUNT, NOTE, "|"
   SKIP
ENDDO
?
DBCREATE("KEYS", {{"REGION","C",5,0},{"AMOUNT","N",6,0}})
SELECT SALES
INDEX ON UPPER(REGION) TO SALESR
TOTAL ON UPPER(REGION) FIELDS AMOUNT TO TOTS
USE TOTS NEW
DO WHILE !EOF()
   ?? TRIM(REGION), AMOUNT, "|"
   SKIP
ENDDO
?
INDEX ON UPPER(REGION) TO TOTSR
USE KEYS NEW
APPEND BLANK
REPLACE REGION WITH "NORTH", AMOUNT WITH 1
SELECT TOTS
UPDATE FROM KEYS ON UPPER(REGION) RANDOM REPLACE AMOUNT WITH AMOUNT + KEYS->AMOUNT
GO TOP
DO WHILE !EOF()
   ?? TRIM(REGION), AMOUNT, "|"
   SKIP
ENDDO
CLOSE ALL
)prg");
    ASSERT_EQ(r.status, 0) << r.output();
    EXPECT_EQ(joined(test_support::lines_of(r.out)),
              "East    600 n6 |east    300 n3 |North    400 n4 |north    100 n1 |south    500 n5 |South    200 n2 |\n"
              "east    900 |north    500 |South    700 |\n"
              "east    900 |north    501 |South    700 |\n");
}

// Two indexes open at once both follow every change of a record, and open
// again with USE ... INDEX in the same order.
TEST(DbIndexes, EveryOpenIndexFollowsEachChange)
{
    TempFolder dir("db");
    RunResult r = run_prg(dir, R"prg(
LOCAL i, s
DBCREATE("P", {{"NAME","C",6,0},{"AGE","N",3,0}})
USE P NEW
FOR i := 1 TO 5
   APPEND BLANK
   REPLACE NAME WITH {"eve","bob","amy","dan","cat"}[i], AGE WITH 50 - i * 7
NEXT
INDEX ON NAME TO PNAME
INDEX ON AGE TO PAGE
SET INDEX TO PNAME, PAGE
GO 3
REPLACE NAME WITH "zoe", AGE WITH 99
GO 1
DELETE
REPLACE AGE WITH -5
APPEND BLANK
REPLACE NAME WITH "abe", AGE WITH 30
CLOSE ALL
USE P NEW INDEX PNAME, PAGE
FOR i := 1 TO 2
   SET ORDER TO i
   s := ""
   DBEVAL({|| s += TRIM(NAME) + STR(AGE, 3) + " " })
   ? INDEXKEY(), s
NEXT
SET ORDER TO 0
s := ""
DBEVAL({|| s += TRIM(NAME) + " " })
? "natural", s
// STR() of a field is the field's width in a key: 3 + 6 bytes.
INDEX ON STR(AGE) + NAME TO PSTR
? "str key", DBSEEK(" 30abe"), TRIM(NAME), DBSEEK("30abe")
CLOSE ALL
)prg");
    ASSERT_EQ(r.status, 0) << r.output();
    EXPECT_EQ(joined(test_support::lines_of(r.out)),
              "NAME abe 30 bob 36 cat 15 dan 22 eve -5 zoe 99\n"
              "AGE eve -5 cat 15 dan 22 abe 30 bob 36 zoe 99\n"
              "natural eve bob zoe dan cat abe\n"
              "str key .T. abe .F.\n");
    RunResult py = python(dir, "h = open('PSTR.NTX', 'rb').read(16)\nprint(h[12] | h[13] << 8, h[14] | h[15] << 8)\n");
    EXPECT_EQ(py.out, "17 9\n") << py.output();
}

// A run killed in the middle of an append leaves part of a record after the
// counted ones: the table opens with the records counted, the independent
// reader agrees, and the next append writes over the part.
TEST(DbFiles, APartRecordAfterTheCountIsNoRecord)
{
    TempFolder dir("db");
    RunResult made = run_prg(dir, R"prg(
DBCREATE("K", {{"NAME","C",8,0}})
USE K
APPEND BLANK
REPLACE NAME WITH "whole"
CLOSE ALL
)prg", "make.prg");
    ASSERT_EQ(made.status, 0) << made.output();
    RunResult cut = python(dir, "x = open('K.DBF', 'r+b'); x.seek(0, 2); x.seek(x.tell() - 1); x.write(b' half')\n");
    ASSERT_EQ(cut.status, 0) << cut.output();
    RunResult r = run_prg(dir, R"prg(
USE K
? RECCOUNT()
APPEND BLANK
REPLACE NAME WITH "next"
GO TOP
DO WHILE !EOF()
   ? NAME
   SKIP
ENDDO
CLOSE ALL
)prg");
    ASSERT_EQ(r.status, 0) << r.output();
    EXPECT_EQ(joined(test_support::lines_of(r.out)), "1\nwhole\nnext\n");
    RunResult py = python(dir, "import dbfread\nprint([r['NAME'] for r in dbfread.DBF('K.DBF', load=True).records])\n");
    EXPECT_EQ(py.out, "['whole', 'next']\n") << py.output();
}

// A name the routine did not declare is a field of the selected area before
// it is a memory variable; M-> is always the variable, FIELD-> the field.
// (A PRIVATE the routine declares itself is the variable.)
TEST(DbCommands, UndeclaredNamesAreFieldsFirst)
{
    TempFolder dir("db");
    RunResult r = run_prg(dir, R"prg(
PROCEDURE Main
PRIVATE NAME := "memvar", OTHER := "only"
DBCREATE("F", {{"NAME","C",5,0}})
USE F
APPEND BLANK
REPLACE NAME WITH "field"
Show()
? NAME, M->NAME
RETURN
PROCEDURE Show
? NAME, M->NAME, FIELD->NAME, OTHER
RETURN
)prg");
    ASSERT_EQ(r.status, 0) << r.output();
    EXPECT_EQ(joined(test_support::lines_of(r.out)), "field memvar field only\nmemvar memvar\n");
}

}  // namespace

// Programs of tests/db/programs run through the program, each on a drive of
// its own: the output is NAME.out's (written from the documentation and
// checked against an independent compiler of the language).
class DbPrograms : public testing::TestWithParam<std::string> {};

TEST_P(DbPrograms, PrintWhatTheDocumentationSays)
{
    const std::filesystem::path folder = std::filesystem::path(DOSGFX_SOURCE_DIR) / "tests" / "db" / "programs";
    auto read = [](const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    };
    TempFolder dir("dbprog");
    RunResult r = run_prg(dir, read(folder / (GetParam() + ".prg")), GetParam() + ".prg");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, read(folder / (GetParam() + ".out")));
}

INSTANTIATE_TEST_SUITE_P(Programs, DbPrograms, testing::Values("aliased_areas"),
                         [](const auto& case_info) { return case_info.param; });
