// The key built-ins the programs and the KEYBOARD, CLEAR TYPEAHEAD and WAIT
// commands call.
#include "builtin_cases.h"
#include "host/host_fixture.h"

namespace hosttest {
namespace {

using namespace dosgfx;
using KeyBuiltins = HostTest;

TEST_F(KeyBuiltins, KeyboardReplacesTheTypeAhead)
{
    host.call("__KEYBOARD", {S("xy")});
    host.call("__KEYBOARD", {S("a;")});  // ";" is Enter
    EXPECT_EQ(host.call("NEXTKEY", {}), I('a'));
    EXPECT_EQ(host.call("INKEY", {}), I('a'));
    EXPECT_EQ(host.call("LASTKEY", {}), I('a'));
    EXPECT_EQ(host.call("INKEY", {}), I(13));
    EXPECT_EQ(host.call("INKEY", {}), I(0));
    EXPECT_EQ(host.call("LASTKEY", {}), I(13));

    host.call("KEYBOARD", {S("pq")});
    host.call("__KEYBOARD", {});  // CLEAR TYPEAHEAD
    EXPECT_EQ(host.call("NEXTKEY", {}), I(0));
}

TEST_F(KeyBuiltins, InkeyWaitsOnlyAsLongAsAsked)
{
    type_keys({{1, 'b'}});
    EXPECT_EQ(host.call("INKEY", {N(0.5, 1)}), I(0));  // time-out
    EXPECT_EQ(host.call("INKEY", {I(0)}), I('b'));  // for ever: until the key comes
}

TEST_F(KeyBuiltins, WaitShowsItsPromptAndGivesTheKey)
{
    struct Case {
        const char* keys;
        uint16_t key;
        std::vector<Value> args;
        std::string line;   // the prompt's line on the screen
        std::string given;  // what __WAIT gives back
    };
    const Case cases[] = {
        {"k", 'k', {}, "Press any key to continue...k", "k"},
        {"Enter", pc::key::enter, {S("Go on? ")}, "Go on? ", std::string(1, '\0')},  // not printable: CHR(0)
        {"F1", pc::key::f1, {S("")}, "", std::string(1, '\0')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        host.call("SCROLL", {});
        host.call("SETPOS", {I(0), I(0)});
        type_keys({{0, c.key}});
        EXPECT_EQ(host.call("__WAIT", c.args), S(c.given));
        EXPECT_EQ(screen_row(1, 0, static_cast<int>(c.line.size()) + 1), c.line + " ");  // on a new line
    }
}

TEST_F(KeyBuiltins, ToneTakesItsTime)
{
    uint64_t before = machine.clock().now();
    host.call("TONE", {I(440), N(18.2, 1)});
    double seconds = static_cast<double>(machine.clock().now() - before) / 1193182.0;
    EXPECT_NEAR(seconds, 1.0, 0.01);
}

TEST_F(KeyBuiltins, BadArguments)
{
    const ErrorCase cases[] = {
        {"__KEYBOARD", {I(65)}, "argument error: argument 1 is not character"},
        {"__WAIT", {I(1)}, "argument error: argument 1 is not character"},
    };
    expect_errors(host, cases);
    // Answered, as the language does: no tone; seconds that are no number
    // are none (no key waits: 0).
    EXPECT_EQ(host.call("TONE", {S("440")}), nil);
    EXPECT_EQ(host.call("INKEY", {S("1")}), I(0));
}

}  // namespace
}  // namespace hosttest
