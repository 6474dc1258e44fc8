// The conversions, memo lines, the DOS, the printer, the screen and hot
// keys of builtins_system.cpp: each case as the language this runtime
// follows answers it (checked there), except where this PC differs (no
// printer, a colour adapter).
#include <cmath>

#include "builtin_cases.h"
#include "host/date.h"
#include "host/host_fixture.h"

namespace hosttest {
namespace {

using namespace dosgfx;

using SystemBuiltins = HostTest;

const Value nil;

std::string bytes(std::initializer_list<int> b)
{
    std::string s;
    for (int c : b)
        s += static_cast<char>(c);
    return s;
}

TEST_F(SystemBuiltins, NumbersToAndFromTheirBytes)
{
    const CallCase cases[] = {
        {"BIN2I", {S(bytes({255, 255}))}, I(-1)},
        {"BIN2W", {S(bytes({255, 255}))}, I(65535)},
        {"BIN2L", {S(bytes({1, 2, 3, 4}))}, I(67305985)},
        {"BIN2L", {S(bytes({254, 255, 255, 255}))}, I(-2)},
        {"BIN2I", {S("A")}, I(65)},  // missing bytes are zeros
        {"BIN2I", {S("")}, I(0)},
        {"BIN2L", {S("AB")}, I(16961)},
        {"BIN2I", {I(5)}, I(0)},
        {"I2BIN", {I(-2)}, S(bytes({0xFE, 0xFF}))},
        {"I2BIN", {I(70000)}, S(bytes({0x70, 0x11}))},  // its low bytes
        {"I2BIN", {I(40000)}, S(bytes({0x40, 0x9C}))},
        {"L2BIN", {I(-2)}, S(bytes({0xFE, 0xFF, 0xFF, 0xFF}))},
        {"L2BIN", {N(1.9, 1)}, S(bytes({1, 0, 0, 0}))},  // toward zero
        {"I2BIN", {S("x")}, S("")},
    };
    expect_calls(host, cases);
}

TEST_F(SystemBuiltins, DescendAndSoundex)
{
    const CallCase cases[] = {
        {"DESCEND", {S("abc")}, S(bytes({0x9F, 0x9E, 0x9D}))},
        {"DESCEND", {S(std::string(1, '\0'))}, S(std::string(1, '\0'))},
        {"DESCEND", {I(5)}, N(-5, 2)},
        {"DESCEND", {N(-2.5, 1)}, N(2.5, 2)},
        {"DESCEND", {L(true)}, L(false)},
        {"DESCEND", {Value::date(julian_day(1900, 1, 1))}, I(2816787)},
        {"DESCEND", {nil}, nil},
        {"SOUNDEX", {S("Robert")}, S("R163")},
        {"SOUNDEX", {S("Rupert")}, S("R163")},
        {"SOUNDEX", {S("Tymczak")}, S("T522")},  // c and z one class: once
        {"SOUNDEX", {S("Pfister")}, S("P236")},  // f in the first letter's class
        {"SOUNDEX", {S("Ashcraft")}, S("A226")},  // an H parts s and c
        {"SOUNDEX", {S("A")}, S("A000")},
        {"SOUNDEX", {S("")}, S("0000")},
        {"SOUNDEX", {S("123")}, S("0000")},
    };
    expect_calls(host, cases);
}

TEST_F(SystemBuiltins, MemoLines)
{
    const std::string text = "hello world foo bar";
    const std::string crlf = "\r\n";
    const std::string soft = "\x8D\n";
    const CallCase cases[] = {
        {"HARDCR", {S("a" + soft + "b")}, S("a" + crlf + "b")},
        {"MEMOTRAN", {S("a" + crlf + "b" + soft + "c")}, S("a;b c")},
        {"MEMOTRAN", {S("a" + crlf + "b"), S("|"), S("~")}, S("a|b")},
        {"MLCOUNT", {S(text), I(10)}, I(3)},
        {"MLCOUNT", {S(""), I(10)}, I(0)},
        {"MLCOUNT", {S("abc"), I(10)}, I(1)},
        {"MLCOUNT", {S("a" + crlf + "b"), I(10)}, I(2)},
        {"MLCOUNT", {S("abcdefghijklmnop"), I(5)}, I(4)},  // a long word is cut
        {"MEMOLINE", {S(text), I(10), I(1)}, S("hello     ")},
        {"MEMOLINE", {S(text), I(10), I(2)}, S("world foo ")},
        {"MEMOLINE", {S(text), I(10), I(3)}, S("bar       ")},
        {"MEMOLINE", {S(text), I(10), I(4)}, S("")},
        {"MEMOLINE", {S("abcdefghijklmnop"), I(5), I(2)}, S("fghij")},
        {"MLPOS", {S(text), I(10), I(2)}, I(7)},
        {"MLPOS", {S(text), I(10), I(3)}, I(17)},
        {"MLPOS", {S("abc"), I(10), I(5)}, I(0)},
        {"MLCTOPOS", {S(text), I(10), I(1), I(0)}, I(1)},
        {"MLCTOPOS", {S(text), I(10), I(2), I(3)}, I(10)},
        {"MLCTOPOS", {S(text), I(10), I(3), I(2)}, I(19)},
        {"MLCTOPOS", {S(text), I(10), I(9), I(0)}, I(20)},  // past the lines: past the text
        {"MLCTOPOS", {S(text), I(10), I(1), I(20)}, I(20)},
        {"MPOSTOLC", {S(text), I(10), I(1)}, A({I(1), I(0)})},
        {"MPOSTOLC", {S(text), I(10), I(6)}, A({I(1), I(5)})},  // the blank the line ends at
        {"MPOSTOLC", {S(text), I(10), I(10)}, A({I(2), I(3)})},
        {"MPOSTOLC", {S(text), I(10), I(100)}, A({I(0), I(0)})},
    };
    expect_calls(host, cases);
}

TEST_F(SystemBuiltins, TheDosAndThePrinter)
{
    const CallCase cases[] = {
        {"GETENV", {S("COMSPEC")}, S("C:\\COMMAND.COM")},
        {"GETENV", {S("path")}, S("C:\\DOS;C:\\")},  // names in any case
        {"GETE", {S("PROMPT")}, S("$P$G")},
        {"GETENV", {S("NOSUCHNAME")}, S("")},
        {"GETENV", {I(1)}, S("")},
        {"OS", {}, S("DOS 6.22")},
        {"VERSION", {}, S("dosgfx 1.0 (Clipper 5.2 dialect)")},
        {"NETNAME", {}, S("")},
        {"ISPRINTER", {}, L(false)},
        {"PROW", {}, I(0)},
        {"PCOL", {}, I(0)},
        {"SETPRC", {I(3), I(7)}, nil},
        {"PROW", {}, I(3)},
        {"PCOL", {}, I(7)},
        {"ERRORLEVEL", {I(4)}, I(0)},
        {"ERRORLEVEL", {}, I(4)},
        {"DISKSPACE", {I(1)}, I(0)},  // drive A: is not there
        {"FKLABEL", {I(1)}, S("F1")},
        {"FKLABEL", {I(40)}, S("F40")},
        {"FKLABEL", {I(41)}, S("")},
        {"FKMAX", {}, I(40)},
        {"ISCOLOR", {}, L(true)},
        {"SETMODE", {I(25), I(80)}, L(true)},
        {"SETMODE", {I(50), I(80)}, L(false)},
        {"DISPBEGIN", {}, nil},
        {"DISPBEGIN", {}, nil},
        {"DISPCOUNT", {}, I(2)},
        {"DISPEND", {}, nil},
        {"DISPCOUNT", {}, I(1)},
    };
    expect_calls(host, cases);
    // Drive C:'s free space: what the drive's folder has, at most DOS's 2 GB.
    for (const Value& drive : {Value(), I(0), I(3)}) {
        double free = host.call("DISKSPACE", {drive}).as_double();
        EXPECT_GT(free, 0);
        EXPECT_LE(free, 2147483647.0);
    }
}

// SETKEY's blocks run in a wait state (WAIT), each for its key, and the
// wait goes on to the first key without one; INKEY never runs them.
TEST_F(SystemBuiltins, HotKeysRunInWaitStates)
{
    int runs = 0;
    Value seen;
    Value hot = block_of([&](const std::vector<Value>& args) {
        ++runs;
        seen = args.empty() ? Value() : args[0];
        return nil;
    });
    EXPECT_EQ(host.call("SETKEY", {I('h'), hot}), nil);
    EXPECT_EQ(host.call("SETKEY", {I('h')}).type(), Value::Type::block);
    type_keys({{0, 'h'}, {0, 'h'}, {0, 'k'}});
    EXPECT_EQ(host.call("__WAIT", {S("")}), S("k"));
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(seen.type(), Value::Type::character);  // the routine's name
    type_keys({{0, 'h'}});
    EXPECT_EQ(host.call("INKEY", {I(0)}), I('h'));
    EXPECT_EQ(runs, 2);
    // NIL takes the key's block away.
    EXPECT_EQ(host.call("SETKEY", {I('h'), nil}).type(), Value::Type::block);
    EXPECT_EQ(host.call("SETKEY", {I('h')}), nil);
    // Odd arguments answer NIL and set nothing, as the language answers them.
    EXPECT_EQ(host.call("SETKEY", {I('h'), I(5)}), nil);
    EXPECT_EQ(host.call("SETKEY", {S("h")}), nil);
    EXPECT_EQ(host.call("SETKEY", {I('h')}), nil);
}

}  // namespace
}  // namespace hosttest

namespace hosttest {
namespace {

// ACCEPT: the prompt on a new line, the keys to Enter echoed, Backspace
// taking one back; a wait state, so hot keys run and are not taken.
TEST_F(SystemBuiltins, AcceptTakesALineOfKeys)
{
    int runs = 0;
    host.call("SETKEY", {I(-1), block_of([&](const std::vector<Value>&) {
                  ++runs;
                  return nil;
              })});
    host.call("SETPOS", {I(3), I(0)});
    type_keys({{0, 'a'}, {0, 'b'}, {0, test_support::Key(uint16_t{0x0E08})}, {0, test_support::Key(uint16_t{0x3C00})}, {0, 'c'}, {0, test_support::Key(uint16_t{0x1C0D})}});
    EXPECT_EQ(host.call("__ACCEPT", {S("Name? ")}), S("ac"));
    EXPECT_EQ(runs, 1);  // F2 ran its block
    EXPECT_EQ(screen_row(4, 0, 9), "Name? ac ");
    EXPECT_EQ(host.call("__ACCEPTSTR", {}), S("ac"));
}

}  // namespace
}  // namespace hosttest
