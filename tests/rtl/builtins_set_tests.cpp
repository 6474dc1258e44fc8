// SET(n [, value]): every setting's number, default, kind and old value;
// what a bad value does; what DATEFORMAT, CENTURY, EPOCH, FIXED, DECIMALS,
// EXACT and CONSOLE change.
#include "builtin_cases.h"
#include "host/date.h"
#include "host/host_fixture.h"

namespace hosttest {
namespace {

using namespace dosgfx;

using SetBuiltins = HostTest;

const Value nil;

Value L(bool b)
{
    return Value::logical(b);
}

// Every setting of set.ch as a program finds it at the start.
TEST_F(SetBuiltins, EveryNumberStartsWithItsDefault)
{
    const Value defaults[] = {
        L(false),  // 1 EXACT
        L(false),  // 2 FIXED
        I(2),      // 3 DECIMALS
        S("mm/dd/yy"),
        I(1900),   // 5 EPOCH
        S(""),     // 6 PATH
        S(""),     // 7 DEFAULT
        L(true),   // 8 EXCLUSIVE
        L(false),  // 9 SOFTSEEK
        L(false),  // 10 UNIQUE
        L(false),  // 11 DELETED
        L(true),   // 12 CANCEL
        L(false),  // 13 DEBUG
        I(50),     // 14 TYPEAHEAD
        S("W/N,N/W,N/N,N/N,N/W"),  // 15 COLOR
        I(1),      // 16 CURSOR
        L(true),   // 17 CONSOLE
        L(false),  // 18 ALTERNATE
        S(""),     // 19 ALTFILE
        S("SCREEN"),
        L(false),  // 21 EXTRA
        S(""),     // 22 EXTRAFILE
        L(false),  // 23 PRINTER
        S("PRN"),  // 24 PRINTFILE
        I(0),      // 25 MARGIN
        L(false),  // 26 BELL
        L(false),  // 27 CONFIRM
        L(true),   // 28 ESCAPE
        L(false),  // 29 INSERT
        L(false),  // 30 EXIT
        L(true),   // 31 INTENSITY
        L(true),   // 32 SCOREBOARD
        L(false),  // 33 DELIMITERS
        S("::"),   // 34 DELIMCHARS
        L(false),  // 35 WRAP
        I(0),      // 36 MESSAGE
        L(false),  // 37 MCENTER
        L(true),   // 38 SCROLLBREAK
    };
    for (int n = 1; n <= 38; ++n) {
        SCOPED_TRACE(n);
        const Value& expected = defaults[n - 1];
        Value got = host.call("SET", {I(n)});
        EXPECT_EQ(got.type(), expected.type());
        EXPECT_EQ(got, expected);
    }
    // Past the table, and a number not given: NIL. A fraction is cut.
    EXPECT_EQ(host.call("SET", {I(39)}), nil);
    EXPECT_EQ(host.call("SET", {I(0)}), nil);
    EXPECT_EQ(host.call("SET", {S("x")}), nil);
    EXPECT_EQ(host.call("SET", {N(1.5, 1)}), L(false));
}

TEST_F(SetBuiltins, NewValuesByKindAndTheOldOnesBack)
{
    const CallCase cases[] = {
        // Logical settings: a logical, or a text beginning ON or OFF.
        {"SET", {I(1), L(true)}, L(false)},
        {"SET", {I(1)}, L(true)},
        {"SET", {I(1), S("off")}, L(true)},
        {"SET", {I(1), S("On")}, L(false)},
        {"SET", {I(1), S("x")}, L(true)},  // anything else leaves it
        {"SET", {I(1), I(0)}, L(true)},
        {"SET", {I(1), nil}, L(true)},
        {"SET", {I(1), L(false)}, L(true)},
        // Numeric: a number, cut toward zero; other kinds leave it.
        {"SET", {I(3), N(5.7, 1)}, I(2)},
        {"SET", {I(3), S("x")}, I(5)},
        {"SET", {I(3), I(2)}, I(5)},
        {"SET", {I(25), I(3)}, I(0)},
        {"SET", {I(25), I(0)}, I(3)},
        // TYPEAHEAD: 0, or 16 to 4096.
        {"SET", {I(14), I(5)}, I(50)},
        {"SET", {I(14), I(9999)}, I(16)},
        {"SET", {I(14), I(0)}, I(4096)},
        {"SET", {I(14), I(50)}, I(0)},
        // Text: any text; other kinds leave it.
        {"SET", {I(20), S("PRINTER")}, S("SCREEN")},
        {"SET", {I(20), I(5)}, S("PRINTER")},
        {"SET", {I(20), S("SCREEN")}, S("PRINTER")},
        {"SET", {I(6), S("C:\\X")}, S("")},
        {"SET", {I(6), S("")}, S("C:\\X")},
        // COLOR and CURSOR are the terminal's, as SETCOLOR and SETCURSOR.
        {"SET", {I(15), S("W+/B")}, S("W/N,N/W,N/N,N/N,N/W")},
        {"SETCOLOR", {}, S("W+/B,N/W,N/N,N/N,N/W")},
        {"SET", {I(15), I(5)}, S("W+/B,N/W,N/N,N/N,N/W")},
        {"SET", {I(16), I(0)}, I(1)},
        {"SETCURSOR", {}, I(0)},
        {"SET", {I(16), I(7)}, I(0)},  // not a shape: left
        {"SET", {I(16), I(1)}, I(0)},
    };
    expect_calls(host, cases);
}

TEST_F(SetBuiltins, ANegativeNumberIsAnArgumentError)
{
    const ErrorCase cases[] = {
        {"SET", {I(3), I(-1)}, "argument error: argument 2 is negative"},
        {"SET", {I(5), I(-1900)}, "argument error: argument 2 is negative"},
        {"SET", {I(25), I(-3)}, "argument error: argument 2 is negative"},
        {"SET", {I(36), I(-1)}, "argument error: argument 2 is negative"},
    };
    expect_errors(host, cases);
    EXPECT_EQ(host.call("SET", {I(3)}), I(2));  // and the setting stays
}

Value day_of(int year, int month, int day)
{
    return Value::date(julian_day(year, month, day));
}

TEST_F(SetBuiltins, DateFormatShowsAndReadsDates)
{
    const Value d = day_of(1999, 12, 31);
    EXPECT_EQ(host.call("DTOC", {d}), S("12/31/99"));
    host.call("SET", {I(4), S("dd.mm.yyyy")});
    EXPECT_EQ(host.call("DTOC", {d}), S("31.12.1999"));
    EXPECT_EQ(host.call("CTOD", {S("31.12.1999")}), d);
    EXPECT_EQ(host.call("CTOD", {S("31.12.99")}), d);
    EXPECT_EQ(host.call("DTOC", {Value::date(0)}), S("  .  .    "));
    EXPECT_EQ(console_text(d, DisplaySettings{false, 2, "yyyy/mm/dd"}), "1999/12/31");
    // CENTURY: the year of the format four digits or two.
    EXPECT_EQ(host.call("__SETCENTURY", {}), L(true));
    EXPECT_EQ(host.call("__SETCENTURY", {L(false)}), L(true));
    EXPECT_EQ(host.call("SET", {I(4)}), S("DD.MM.YY"));  // written again in capitals
    EXPECT_EQ(host.call("DTOC", {d}), S("31.12.99"));
    EXPECT_EQ(host.call("__SETCENTURY", {S("ON")}), L(false));
    EXPECT_EQ(host.call("SET", {I(4), S("yyyy-mm-dd")}), S("DD.MM.YYYY"));
    EXPECT_EQ(host.call("DTOC", {d}), S("1999-12-31"));
    EXPECT_EQ(host.call("CTOD", {S("2001-02-03")}), day_of(2001, 2, 3));
    EXPECT_EQ(host.call("SET", {I(4), I(5)}), S("yyyy-mm-dd"));  // not a text: left
}

TEST_F(SetBuiltins, EpochPlacesTwoDigitYears)
{
    EXPECT_EQ(host.call("CTOD", {S("01/01/49")}), day_of(1949, 1, 1));
    EXPECT_EQ(host.call("SET", {I(5), I(1950)}), I(1900));
    EXPECT_EQ(host.call("CTOD", {S("01/01/49")}), day_of(2049, 1, 1));
    EXPECT_EQ(host.call("CTOD", {S("01/01/50")}), day_of(1950, 1, 1));
    EXPECT_EQ(host.call("CTOD", {S("01/01/1849")}), day_of(1849, 1, 1));  // four digits as written
}

TEST_F(SetBuiltins, FixedAndDecimalsChangeHowNumbersShowAndAreMade)
{
    auto shown = [&](const Value& v) {
        host.call("QOUT", {v});
        return screen_row(impl().terminal.row()).substr(0, 20);
    };
    host.call("SET", {I(2), L(true)});
    EXPECT_EQ(shown(I(5)), "         5.00       ");
    EXPECT_EQ(shown(N(1.5, 1)), "         1.50       ");
    EXPECT_EQ(host.call("STR", {I(5)}), S("         5"));  // STR keeps the number's own
    host.call("SET", {I(3), I(4)});
    EXPECT_EQ(shown(N(1.0 / 3.0, 2)), "         0.3333     ");
    host.call("SET", {I(2), L(false)});
    EXPECT_EQ(shown(N(1.5, 1)), "         1.5        ");
    // The functions whose results take SET DECIMALS.
    EXPECT_EQ(console_text(host.call("SQRT", {I(2)})), "         1.4142");
    EXPECT_EQ(console_text(host.call("MOD", {I(7), I(3)})), "         1.0000");
    EXPECT_EQ(console_text(host.call("LOG", {I(10)})), "         2.3026");
}

TEST_F(SetBuiltins, ExactMakesAscanCompareWholeStrings)
{
    Value a = Value::array({S("abc"), S("ab")});
    EXPECT_EQ(host.call("ASCAN", {a, S("ab")}), I(1));
    host.call("SET", {I(1), L(true)});
    EXPECT_EQ(host.call("ASCAN", {a, S("ab")}), I(2));
}

TEST_F(SetBuiltins, ConsoleOffKeepsQoutOffTheScreen)
{
    host.call("SETPOS", {I(5), I(0)});
    host.call("SET", {I(17), L(false)});
    host.call("QOUT", {S("hidden")});
    host.call("QQOUT", {S("hidden")});
    EXPECT_EQ(screen_row(6, 0, 6), "      ");
    EXPECT_EQ(impl().terminal.row(), 5);
    host.call("SET", {I(17), L(true)});
    host.call("QOUT", {S("shown")});
    EXPECT_EQ(screen_row(6, 0, 5), "shown");
}

}  // namespace
}  // namespace hosttest
