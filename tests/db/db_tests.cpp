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
    Damage{"IndexFreePageOutsideTheFile", "x = f('TN.NTX'); x.seek(8); x.write(bytes([0, 0, 1, 0]))",
           "DBUSEAREA(.T., , 'T')\nDBSETINDEX('TN')", "DBFNTX/1012 Corruption detected: TN.NTX: free page outside the file"},
    Damage{"NotAnIndex", "x = f('TN.NTX'); x.write(b'garbage!')",
           "DBUSEAREA(.T., , 'T')\nDBSETINDEX('TN')", "DBFNTX/1012 Corruption detected: TN.NTX"},
    Damage{"IndexOfAnotherTable", "pass",
           "DBUSEAREA(.T., , 'OTHER')\nDBSETINDEX('TN')", "BASE/1003 Variable does not exist: N"}),
    [](const testing::TestParamInfo<Damage>& p) { return std::string(p.param.name); });

// Each fault of the tables reaches ERRORBLOCK as an Error object with the
// driver's numbers, seen by RECOVER USING: subsystem, genCode, subCode,
// operation, filename, osCode, description, canDefault, canRetry,
// canSubstitute. A data type or width error and a failed append lock can be
// defaulted; with the default handling the append lock's failure (after the
// driver's 5 s of tries) turns NETERR() true and the program goes on. The
// damaged index is not written to.
struct DbFault {
    const char* name;
    const char* setup;  // run before, outside the recovery
    const char* fault;  // the expression that fails
    const char* fields;
};

TEST(DbErrors, EachFaultIsAnErrorObjectWithTheDriversNumbers)
{
    static const DbFault faults[] = {
        {"readonly write", "USE T NEW READONLY", "T->N := 'x'", "DBFNTX 39 1025 || || 0 Write not allowed .F. .F. .F."},
        {"readonly append", "", "DBAPPEND()", "DBFNTX 39 1025 || || 0 Write not allowed .F. .F. .F."},
        {"unlocked write", "CLOSE ALL\nUSE T NEW SHARED", "T->N := 'x'", "DBFNTX 38 1022 || || 0 Lock required .F. .F. .F."},
        {"replace type", "RLOCK()", "REPLACE V WITH 'abc'", "DBFNTX 33 1020 |V| || 0 Data type error .T. .F. .F."},
        {"fieldput type", "", "FIELDPUT(1, 5)", "DBFNTX 33 1020 |N| || 0 Data type error .T. .F. .F."},
        {"replace width", "", "REPLACE V WITH 1234567", "DBFNTX 34 1021 |V| || 0 Data width error .T. .F. .F."},
        {"no such field", "", "REPLACE NOSUCH WITH 1", "BASE 14 1003 |NOSUCH| || 0 Variable does not exist .F. .T. .F."},
        {"no such alias", "", "? NOSUCH->N", "BASE 15 1002 |NOSUCH| || 0 Alias does not exist .F. .T. .F."},
        {"seek no order", "", "DBSEEK('x')", "DBFNTX 36 1201 || || 0 Workarea not indexed .T. .F. .F."},
        {"pack shared", "", "__DBPACK()", "DBFNTX 37 1023 || |T.DBF| 0 Exclusive required .F. .F. .F."},
        {"append lock", "CLOSE ALL\nUSE T NEW SHARED ALIAS HOLDER\nFLOCK()\nUSE T NEW SHARED ALIAS OTHER",
         "DBAPPEND()", "DBFNTX 40 1024 || || 0 Append lock failed .T. .F. .F."},
        {"damaged page", "CLOSE ALL\nUSE T NEW INDEX TD", "DBGOTOP()", "DBFNTX 32 1012 || |TD.NTX| 0 Corruption detected .F. .F. .F."},
        {"memo past its file", "CLOSE ALL\nUSE T NEW\nGO 2", "? T->M", "DBFNTX 32 1012 || |T.DBT| 0 Corruption detected .F. .F. .F."},
        {"no table", "CLOSE ALL", "DBAPPEND()", "DBCMD 35 2001 |DBAPPEND| || 0 Workarea not in use .F. .F. .F."},
        {"rlock no table", "", "RLOCK()", "DBCMD 35 2001 |RLOCK| || 0 Workarea not in use .F. .F. .F."},
    };
    TempFolder dir("db");
    RunResult made = run_prg(dir, R"prg(
DBCREATE("T", {{"N","C",4,0},{"V","N",5,0},{"M","M",10,0}})
USE T NEW
APPEND BLANK
REPLACE N WITH "one", M WITH "memo"
APPEND BLANK
REPLACE N WITH "two", M WITH "second"
INDEX ON N TO TD
CLOSE ALL
)prg", "make.prg");
    ASSERT_EQ(made.status, 0) << made.output();
    // The index's root page counts more keys than a page holds; the second
    // record's memo points past the memo file.
    RunResult py = python(dir, R"prg(
x = open('TD.NTX', 'r+b'); x.seek(4); root = int.from_bytes(x.read(4), 'little'); x.seek(root); x.write(bytes([255, 7])); x.close()
t = open('T.DBF', 'r+b'); h = t.read(12); hs = h[8] | h[9] << 8; rs = h[10] | h[11] << 8
t.seek(hs + rs + 1 + 4 + 5); t.write(b'     99999'); t.close()
)prg");
    ASSERT_EQ(py.status, 0) << py.output();
    std::string program = "PROCEDURE Main\nLOCAL e, old := ERRORBLOCK({|x| BREAK(x)})\n";
    std::string expected;
    for (const DbFault& f : faults) {
        program += std::string(f.setup) + "\nBEGIN SEQUENCE\n   " + f.fault + "\n   ? \"" + f.name +
                   "\", \"no error\"\nRECOVER USING e\n   Show(\"" + f.name + "\", e)\nEND SEQUENCE\n";
        expected += std::string(f.name) + " " + f.fields + "\n";
    }
    program += R"prg(
ERRORBLOCK(old)
CLOSE ALL
USE T NEW SHARED ALIAS HOLDER
FLOCK()
USE T NEW SHARED
APPEND BLANK
? "default", NETERR(), RECCOUNT()
RETURN
PROCEDURE Show(cName, e)
? cName, e:subSystem, LTRIM(STR(e:genCode)), LTRIM(STR(e:subCode)), "|" + e:operation + "|", "|" + e:filename + "|", ;
  LTRIM(STR(e:osCode)), e:description, e:canDefault, e:canRetry, e:canSubstitute
RETURN
)prg";
    expected += "default .T.          2\n";
    const std::string before_ntx = [&] {
        std::ifstream in(dir / "TD.NTX", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    RunResult r = run_prg(dir, program);
    ASSERT_EQ(r.status, 0) << r.output();
    EXPECT_EQ(joined(test_support::lines_of(r.out)), expected);
    // The default handling's line names the file.
    RunResult d = run_prg(dir, "USE T NEW INDEX TD\nGO TOP\n", "d.prg");
    EXPECT_NE(d.status, 0);
    EXPECT_NE(d.output().find("Error DBFNTX/1012  Corruption detected: TD.NTX"), std::string::npos) << d.output();
    std::ifstream in(dir / "TD.NTX", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), before_ntx);
}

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

// What an .NTX order bag adds to the order functions: ORDCREATE with only
// an order name makes the file of that name; ORDDESTROY takes no order out
// of a one-order file (the order and its file stay); an order named by a
// logical is an argument error.
TEST(DbOrders, OneOrderToAFile)
{
    TempFolder dir("db");
    RunResult r = run_prg(dir, R"prg(
LOCAL e
DBCREATE("T", {{"N","N",3,0}})
USE T EXCLUSIVE
APPEND BLANK
ORDCREATE(, "byq", "N")
? ORDNAME(1), ORDBAGNAME(1), FILE("BYQ.NTX"), ORDDESTROY("BYQ"), ORDNAME(1), FILE("BYQ.NTX")
BEGIN SEQUENCE
   ERRORBLOCK({|x| BREAK(x) })
   ORDKEY(.T.)
RECOVER USING e
   ? e:gencode, e:description
END SEQUENCE
CLOSE ALL
)prg");
    ASSERT_EQ(r.status, 0) << r.output();
    EXPECT_EQ(joined(test_support::lines_of(r.out)), "BYQ byq .T. NIL BYQ .T.\n1 Argument error\n");
}

// Record locks one by one between two processes: the first holds records 1
// and 3 with DBRLOCK and gives up 1 with DBRUNLOCK; the second then gets
// record 1 and not record 3, and gets 3 once the first has ended.
TEST(DbSharing, RecordLocksOneByOne)
{
    TempFolder dir("db");
    RunResult made = run_prg(dir, R"prg(
DBCREATE("SHARED", {{"N","N",3,0}})
USE SHARED EXCLUSIVE
APPEND BLANK
APPEND BLANK
APPEND BLANK
CLOSE ALL
)prg", "make.prg");
    ASSERT_EQ(made.status, 0) << made.output();
    dir.write("a.prg", R"prg(
LOCAL nUntil := SECONDS() + 20
USE SHARED SHARED
? "A", DBRLOCK(1), DBRLOCK(3), DBRUNLOCK(1), LEN(DBRLOCKLIST())
MEMOWRIT("A.RDY", "ready")
DO WHILE !FILE("B.DONE") .AND. SECONDS() < nUntil
ENDDO
CLOSE ALL
MEMOWRIT("A.DONE", "done")
)prg");
    dir.write("b.prg", R"prg(
LOCAL nUntil := SECONDS() + 20
DO WHILE !FILE("A.RDY") .AND. SECONDS() < nUntil
ENDDO
USE SHARED SHARED
? "B", DBRLOCK(1), DBRLOCK(3), DBRLOCK(2), LEN(DBRLOCKLIST())
MEMOWRIT("B.DONE", "done")
DO WHILE !FILE("A.DONE") .AND. SECONDS() < nUntil
ENDDO
? "B", DBRLOCK(3), LEN(DBRLOCKLIST())
CLOSE ALL
)prg");
    const std::string run = std::string(DOSGFX_BINARY) + " run --headless --drive " + dir.path().string() + " ";
    RunResult both = test_support::run_program(
        "/bin/sh", {"-c", run + (dir / "a.prg").string() + " > a.out & " + run + (dir / "b.prg").string() + " > b.out & wait"},
        {dir.path()});
    ASSERT_EQ(both.status, 0) << both.output();
    auto read = [&](const char* name) {
        std::ifstream in(dir / name);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    };
    EXPECT_EQ(read("a.out"), "A .T. .T. NIL          1\n");
    EXPECT_EQ(read("b.out"), "B .T. .F. .T.          2\nB .T.          3\n");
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
              "next 3          3          4 .F.\n"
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

// LIST and DISPLAY: the record's number in seven columns and the deletion
// mark (OFF leaves the number out), each value and a space; DISPLAY alone is
// the current record; a NEXT scope ends on its last record; TO FILE writes a
// .TXT file and puts the settings back. Checked against the independent
// compiler's output.
TEST(DbCommands, ListAndDisplay)
{
    TempFolder dir("db");
    RunResult r = run_prg(dir, R"prg(LOCAL i
DBCREATE("PARTS", {{"PNO","C",3,0},{"QTY","N",4,0},{"OK","L",1,0}})
USE PARTS
FOR i := 1 TO 5
   APPEND BLANK
   REPLACE PNO WITH "P" + STR(i, 1), QTY WITH i * 7, OK WITH i % 2 == 0
NEXT
LIST PNO, QTY FOR QTY > 20
GO 2
DELETE
DISPLAY PNO, OK
DISPLAY PNO OFF
DISPLAY NEXT 2 PNO
? "at", RECNO()
LIST PNO WHILE QTY < 30 TO FILE PLIST
? "file", FILE("PLIST.TXT"), LEN(MEMOREAD("PLIST.TXT"))
LIST QTY * 2 OFF NEXT 1
? "again"
CLOSE ALL
)prg");
    ASSERT_EQ(r.status, 0) << r.output();
    EXPECT_EQ(joined(test_support::lines_of(r.out)),
              "3  P3    21\n"
              "4  P4    28\n"
              "5  P5    35\n"
              "2 *P2  .T.\n"
              "*P2\n"
              "2 *P2\n"
              "3  P3\n"
              "at          3\n"
              "3  P3\n"
              "4  P4\n"
              "file .T.         30\n"
              "70\n"
              "again\n");
    std::ifstream list(dir / "PLIST.TXT", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(list), {}),
              "\r\n      3  P3  \r\n      4  P4  \x1A");
}

// AFIELDS fills the arrays it is given as far as they are long (the first
// bounds the count); DBF and the driver's names. Checked against the
// independent compiler.
TEST(DbCommands, AfieldsAndTheDriversNames)
{
    TempFolder dir("db");
    RunResult r = run_prg(dir, R"prg(LOCAL aN, aT, aW, aD, n
DBCREATE("AF", {{"NAME","C",10,0},{"AMT","N",8,2},{"D","D",8,0}})
USE AF
aN := ARRAY(FCOUNT()) ; aT := ARRAY(FCOUNT()) ; aW := ARRAY(FCOUNT()) ; aD := ARRAY(FCOUNT())
n := AFIELDS(aN, aT, aW, aD)
? n, aN[2], aT[2], aW[2], aD[2], aN[3], aT[3]
aN := ARRAY(2)
? AFIELDS(aN), aN[1], aN[2]
? AFIELDS(, aT), AFIELDS()
? DBF(), INDEXEXT(), RDDNAME(), RDDLIST()[1]
CLOSE ALL
? AFIELDS(aN), "[" + DBF() + "]"
)prg");
    ASSERT_EQ(r.status, 0) << r.output();
    EXPECT_EQ(joined(test_support::lines_of(r.out)),
              "3 AMT N          8          2 D D\n"
              "2 NAME AMT\n"
              "3          0\n"
              "AF .NTX DBFNTX DBFNTX\n"
              "0 []\n");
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

// SET UNIQUE ON makes INDEX ON an index of each key's first record (as the
// UNIQUE clause does), with the flag in the file's header; later changes
// keep it so: a new record of a key already there stays out of the index,
// and REINDEX after a new open is unique again from the header alone.
TEST(DbIndexes, SetUniqueKeepsTheFirstRecordOfEachKey)
{
    TempFolder dir("db");
    RunResult r = run_prg(dir, R"prg(
LOCAL a := {"SMITH", "JONES", "SMITH", "ADAMS", "JONES"}, i
DBCREATE("U", {{"N","C",8,0}})
USE U NEW
FOR i := 1 TO LEN(a)
   APPEND BLANK
   REPLACE N WITH a[i]
NEXT
SET UNIQUE ON
INDEX ON N TO UNAME
SET UNIQUE OFF
INDEX ON N TO UALL
INDEX ON N TO UCLAUSE UNIQUE
? "unique", Walk()
SET INDEX TO UNAME
? "set", Walk()
APPEND BLANK
REPLACE N WITH "ADAMS"
APPEND BLANK
REPLACE N WITH "BAKER"
? "appended", Walk()
GO 1
REPLACE N WITH "ZED"
? "changed", Walk()
CLOSE ALL
USE U NEW INDEX UNAME, UALL
REINDEX
? "reindexed", Walk()
SET ORDER TO 2
? "all", Walk()
CLOSE ALL
FUNCTION Walk()
LOCAL s := ""
GO TOP
DO WHILE !EOF()
   s += TRIM(N) + STR(RECNO(), 1) + " "
   SKIP
ENDDO
RETURN s
)prg");
    ASSERT_EQ(r.status, 0) << r.output();
    EXPECT_EQ(joined(test_support::lines_of(r.out)),
              "unique ADAMS4 JONES2 SMITH1\n"
              "set ADAMS4 JONES2 SMITH1\n"
              "appended ADAMS4 BAKER7 JONES2 SMITH1\n"
              "changed ADAMS4 BAKER7 JONES2 ZED1\n"
              "reindexed ADAMS4 BAKER7 JONES2 SMITH3 ZED1\n"
              "all ADAMS4 ADAMS6 BAKER7 JONES2 JONES5 SMITH3 ZED1\n");
    RunResult py = python(dir, "print([open(n, 'rb').read()[278] for n in ('UNAME.NTX', 'UALL.NTX', 'UCLAUSE.NTX')])\n");
    EXPECT_EQ(py.out, "[1, 0, 1]\n") << py.output();
}

// Changing every key of an indexed table over and over (REPLACE ALL) frees
// pages that the next changes take again: the index file stays at the size
// the first rounds gave it, and still walks in key order.
TEST(DbIndexes, ReplaceCyclesReuseTheEmptiedPages)
{
    TempFolder dir("db");
    RunResult r = run_prg(dir, R"prg(
LOCAL i, seed := 11, early, prev, bad := 0, count := 0
DBCREATE("CYC", {{"K","C",40,0}})
USE CYC NEW
FOR i := 1 TO 800
   APPEND BLANK
   REPLACE K WITH STR(i * 7919 % 1000, 6)
NEXT
INDEX ON K TO CYCK
FOR i := 1 TO 40
   REPLACE ALL K WITH Next(@seed)
   COMMIT
   IF i == 5
      early := Size()
   ENDIF
NEXT
? "bounded", Size() <= early + early / 4, Size() > 0
GO TOP
prev := ""
DO WHILE !EOF()
   IF K < prev
      bad++
   ENDIF
   prev := K
   count++
   SKIP
ENDDO
? "walk", count, bad
CLOSE ALL
FUNCTION Next(seed)
seed := (seed * 1103 + 12345) % 65536
RETURN STR(seed, 6)
FUNCTION Size()
LOCAL h := FOPEN("CYCK.NTX"), n := FSEEK(h, 0, 2)
FCLOSE(h)
RETURN n
)prg");
    ASSERT_EQ(r.status, 0) << r.output();
    EXPECT_EQ(joined(test_support::lines_of(r.out)), "bounded .T. .T.\nwalk        800          0\n");
}

// REPLACE of another area's field by its alias or number, in one record and
// over a scope, and the assignment forms; the selected area stays, as it
// does after alias->(expressions).
TEST(DbCommands, ReplaceAliasedFields)
{
    TempFolder dir("db");
    RunResult r = run_prg(dir, R"prg(
DBCREATE("CUST", {{"NAME","C",8,0},{"AGE","N",3,0}})
DBCREATE("LOG", {{"WHAT","C",8,0}})
USE CUST NEW
APPEND BLANK
APPEND BLANK
USE LOG NEW
APPEND BLANK
SELECT CUST
GO 1
SELECT LOG
REPLACE CUST->NAME WITH "Smith", CUST->AGE WITH 42, WHAT WITH "first"
SELECT CUST
GO 2
SELECT LOG
CUST->NAME := "Jones"
(1)->AGE := 7
REPLACE (1)->NAME WITH UPPER((1)->NAME)
SELECT CUST
REPLACE ALL CUST->AGE WITH CUST->AGE + 1, LOG->WHAT WITH "all"
SELECT LOG
? ALIAS(), WHAT, SELECT("CUST")
SELECT CUST
GO TOP
DO WHILE !EOF()
   ? RECNO(), NAME, AGE
   SKIP
ENDDO
SELECT LOG
? CUST->(DBGOTO(2), TRIM(NAME) + ALIAS()), (1)->(RECNO()), ALIAS()
CLOSE ALL
)prg");
    ASSERT_EQ(r.status, 0) << r.output();
    EXPECT_EQ(joined(test_support::lines_of(r.out)),
              "LOG all               1\n"
              "1 Smith     43\n"
              "2 JONES      8\n"
              "JONESCUST          2 LOG\n");
}

// The commands turn keys, conditions and expressions into blocks of the
// routine they are written in, so its LOCAL and STATIC variables serve in
// INDEX ON (key and FOR, and REINDEX while the index stays open), SET FILTER,
// LOCATE, COUNT, SUM and DBEVAL. The key's text goes into the file as
// written: opened again, a LOCAL it names is no variable there (BASE/1003).
TEST(DbCommands, LocalsAndStaticsInKeysAndConditions)
{
    TempFolder dir("db");
    RunResult r = run_prg(dir, R"prg(
STATIC sTag := "#"
PROCEDURE Main
LOCAL cSuf := "!", nMin := 30, aLim := {5}, n, s
DBCREATE("CUST", {{"NAME","C",8,0},{"AGE","N",3,0}})
USE CUST NEW
Add("Smith", 43)
Add("Jones", 7)
Add("Adams", 36)
Add("Brown", 51)
INDEX ON TRIM(NAME) + cSuf + sTag TO CUSTN FOR AGE > nMin
? "index", Walk(), INDEXKEY(0), DBSEEK("Brown!#")
nMin := 40
REINDEX
? "reindex", Walk()
SET INDEX TO
SET FILTER TO AGE > nMin + aLim[1]
? "filter", Walk()
SET FILTER TO
LOCATE FOR AGE < nMin - aLim[1]
? "locate", FOUND(), RECNO()
CONTINUE
? "continue", FOUND(), EOF()
COUNT TO n FOR AGE > nMin
? "count", n
SUM AGE TO n FOR TRIM(NAME) + sTag != "Jones#"
? "sum", n
s := ""
DBEVAL({|| s += LEFT(NAME, 1) + cSuf }, {|| AGE < nMin })
? "dbeval", s
CLOSE ALL
USE CUST NEW INDEX CUSTN
RETURN
PROCEDURE Add(cName, nAge)
APPEND BLANK
REPLACE NAME WITH cName, AGE WITH nAge
RETURN
FUNCTION Walk()
LOCAL s := ""
GO TOP
DO WHILE !EOF()
   s += TRIM(NAME) + " "
   SKIP
ENDDO
RETURN s
)prg");
    EXPECT_NE(r.status, 0);
    EXPECT_EQ(joined(test_support::lines_of(r.out)),
              "index Adams Brown Smith  TRIM(NAME) + cSuf + sTag .T.\n"
              "reindex Brown Smith\n"
              "filter Brown\n"
              "locate .T.          2\n"
              "continue .F. .T.\n"
              "count          2\n"
              "sum        130\n"
              "dbeval J!A!\n");
    EXPECT_NE(r.output().find("DBSETINDEX: BASE/1003 Variable does not exist: CSUF"), std::string::npos) << r.output();
}

// An index opened again reads its key's text as a macro would: names are
// fields first, then PRIVATE or PUBLIC variables (M-> only those), and the
// index follows the changes with them.
TEST(DbIndexes, AReopenedKeyReadsMemoryVariables)
{
    TempFolder dir("db");
    RunResult r = run_prg(dir, R"prg(
PROCEDURE Main
PRIVATE cSuf := "!"
DBCREATE("CUST", {{"NAME","C",8,0}})
USE CUST NEW
Add("b")
Add("a")
INDEX ON TRIM(NAME) + cSuf + M->cSuf TO CUSTN
CLOSE ALL
USE CUST NEW INDEX CUSTN
? DBSEEK("a!!"), RECNO(), INDEXKEY(0)
Add("c")
REINDEX
? Walk()
RETURN
PROCEDURE Add(cName)
APPEND BLANK
REPLACE NAME WITH cName
RETURN
FUNCTION Walk()
LOCAL s := ""
GO TOP
DO WHILE !EOF()
   s += TRIM(FIELD->NAME) + " "
   SKIP
ENDDO
RETURN s
)prg");
    ASSERT_EQ(r.status, 0) << r.output();
    EXPECT_EQ(joined(test_support::lines_of(r.out)), ".T.          2 TRIM(NAME) + cSuf + M->cSuf\na b c\n");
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

INSTANTIATE_TEST_SUITE_P(Programs, DbPrograms, testing::Values("aliased_areas", "getset_blocks", "macro_names", "order_functions"),
                         [](const auto& case_info) { return case_info.param; });
