// Console output into the files of drive C: that SET ALTERNATE TO, SET
// PRINTER TO and SET EXTRA TO name, and @ ... SAY on the printer (SET DEVICE
// TO PRINTER) with PROW and PCOL: each file's bytes as the language this
// runtime follows writes them on DOS (checked there), new lines as CR LF.
#include <fstream>
#include <iterator>

#include "builtin_cases.h"
#include "host/host_fixture.h"
#include "support/temp_folder.h"

namespace hosttest {
namespace {

using namespace dosgfx;

dosgfx::HostConfig on_drive(const test_support::TempFolder& folder)
{
    dosgfx::HostConfig config;
    config.drive_c = folder.path();
    return config;
}

// The folder comes first, so that the host's drive C: is there when it is
// made.
struct DriveFolder {
    test_support::TempFolder drive_{"rtl-output"};
};

class OutputFiles : protected DriveFolder, public HostTest {
protected:
    OutputFiles() : HostTest(on_drive(drive_)) {}

    std::string file(const std::string& name) const
    {
        std::ifstream in(drive_ / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

Value L(bool b)
{
    return Value::logical(b);
}

TEST_F(OutputFiles, AlternateFileTakesConsoleOutputWhileOn)
{
    host.call("SET", {I(19), S("log")});  // SET ALTERNATE TO log: LOG.TXT
    host.call("SET", {I(18), S("ON")});
    host.call("QOUT", {S("a"), I(1)});
    host.call("SET", {I(18), S("OFF")});
    host.call("QOUT", {S("b")});
    host.call("SET", {I(18), L(true)});
    host.call("QQOUT", {S("c")});
    host.call("SET", {I(19), S("")});  // closed: the end mark
    EXPECT_EQ(file("log.TXT"), "\r\na          1c\x1A");
    host.call("SET", {I(19), S("log"), L(true)});  // ADDITIVE: on, before the mark
    host.call("QOUT", {S("d")});
    host.call("SET", {I(19), S("")});
    EXPECT_EQ(file("log.TXT"), "\r\na          1c\r\nd\x1A");
    // The screen had all of it.
    EXPECT_EQ(screen_row(1, 0, 12), "a          1");
    EXPECT_EQ(screen_row(2, 0, 2), "bc");
}

TEST_F(OutputFiles, PrinterTakesSaysAndConsoleOutput)
{
    host.call("SET", {I(24), S("p")});  // SET PRINTER TO p: P.PRN
    host.call("SET", {I(20), S("PRINTER")});
    host.call("DEVPOS", {I(2), I(5)});
    host.call("DEVOUT", {S("x")});
    host.call("DEVPOS", {I(2), I(10)});
    host.call("DEVOUTPICT", {I(7), S("9")});
    EXPECT_EQ(host.call("PROW", {}), I(2));
    EXPECT_EQ(host.call("PCOL", {}), I(11));
    host.call("DEVPOS", {I(1), I(3)});  // a row above: the page is ejected
    host.call("DEVOUT", {S("z")});
    host.call("SET", {I(20), S("SCREEN")});
    host.call("SET", {I(23), L(true)});
    host.call("SET", {I(17), L(false)});
    host.call("QOUT", {S("q")});
    host.call("SET", {I(17), L(true)});
    host.call("__EJECT", {});
    EXPECT_EQ(host.call("PROW", {}), I(0));
    host.call("SET", {I(24), S("")});  // the printer again; no end mark
    EXPECT_EQ(file("p.PRN"), "\r\n\r\n     x    7\f\r\n   z\r\nq\f");
    EXPECT_EQ(host.call("SET", {I(24)}), S("PRN"));
    // Nothing of it reached the screen.
    EXPECT_EQ(screen_row(2, 0, 12), std::string(12, ' '));
}

TEST_F(OutputFiles, ANameThatCannotBeWrittenIsACreateError)
{
    const ErrorCase cases[] = {
        {"SET", {I(19), S("nosuchdir\\log.txt")}, "Create error: nosuchdir"},
        {"SET", {I(22), S("..\\..\\outside.txt")}, "Create error: "},
    };
    expect_errors(host, cases);
    EXPECT_EQ(host.call("SET", {I(19)}), S(""));  // the setting stays
    // The printer's own names are the printer: nothing is written.
    host.call("SET", {I(24), S("LPT1")});
    host.call("SET", {I(23), L(true)});
    host.call("QOUT", {S("x")});
    EXPECT_EQ(host.call("PCOL", {}), I(1));
}

TEST(OutputFilesLifetime, AHostClosesItsFilesWithTheirEndMarks)
{
    test_support::TempFolder drive("rtl-output-end");
    {
        pc::Machine machine;
        Host host(machine, on_drive(drive));
        register_builtins(host);
        host.call("SET", {I(22), S("extra.log")});
        host.call("SET", {I(21), Value::logical(true)});
        host.call("QQOUT", {S("kept")});
    }
    std::ifstream in(drive / "extra.log", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "kept\x1A");
}

}  // namespace
}  // namespace hosttest
