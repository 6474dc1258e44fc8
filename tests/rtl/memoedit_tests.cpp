// MEMOEDIT with scripted keys: what each editing key does to the text it
// gives back, the soft returns at the wrap points, Esc's original text,
// the window's lines on the screen, and the user function's modes.
#include "builtin_cases.h"
#include "host/host_fixture.h"

namespace hosttest {
namespace {

using namespace dosgfx;

uint16_t ch(char c)
{
    return pc::key_for_char(c).value_or(0);
}

const uint16_t up = pc::key::up, down = pc::key::down, right = pc::key::right, left = pc::key::left,
               home = pc::key::home, end_key = pc::key::end, enter = pc::key::enter, esc = pc::key::esc,
               del = pc::key::del, backspace = pc::key::backspace, ins = pc::key::insert, ctrl_w = 0x1117,
               ctrl_y = 0x1519, ctrl_t = 0x1414, ctrl_right = 0x74E0, ctrl_pgdn = 0x76E0, f2 = 0x3C00;

class MemoEditTest : public HostTest {
protected:
    void press(const std::vector<uint16_t>& words)
    {
        std::vector<pc::ScriptedKey> script;
        for (uint16_t w : words)
            script.push_back({0, w});
        machine.keyboard().add_source(std::make_shared<pc::KeyScript>(std::move(script)));
    }
    Value edit(const std::string& text, const std::vector<uint16_t>& keys, std::vector<Value> more = {})
    {
        press(keys);
        std::vector<Value> args = {S(text), I(2), I(10), I(6), I(29)};
        args.insert(args.end(), more.begin(), more.end());
        return host.call("MEMOEDIT", args);
    }
};

TEST_F(MemoEditTest, TheKeysEditTheText)
{
    const std::string two = "first line\r\nsecond";
    const std::string soft = std::string(1, '\x8D') + "\n";
    struct Case {
        const char* what;
        std::string text;
        std::vector<uint16_t> keys;
        std::string result;
    };
    const Case cases[] = {
        {"Esc gives the text as it came", two, {ch('x'), esc}, two},
        {"Ctrl+W with nothing changed", two, {ctrl_w}, two},
        {"typing overwrites at first", two, {ch('F'), ctrl_w}, "First line\r\nsecond"},
        {"Ins makes it insert", two, {ins, ch('>'), ctrl_w}, ">first line\r\nsecond"},
        {"down, End and typing at a line's end", two, {down, end_key, ch('!'), ctrl_w}, "first line\r\nsecond!"},
        {"Enter splits a line", two, {right, right, ins, enter, ctrl_w}, "fi\r\nrst line\r\nsecond"},
        {"Backspace at a line's start joins it", two, {down, backspace, ctrl_w}, "first linesecond"},
        {"Del at a line's end joins the next", two, {end_key, del, ctrl_w}, "first linesecond"},
        {"Ctrl+Y takes the line away", two, {ctrl_y, ctrl_w}, "second"},
        {"Ctrl+T takes the word away", two, {ctrl_t, ctrl_w}, "line\r\nsecond"},
        {"Ctrl+Right goes a word on", two, {ctrl_right, ch('L'), ctrl_w}, "first Line\r\nsecond"},
        {"Ctrl+PgDn goes to the end", two, {ctrl_pgdn, ch('.'), ctrl_w}, "first line\r\nsecond."},
        {"up from the top and left from the start stay", two, {up, left, ch('F'), ctrl_w}, "First line\r\nsecond"},
        // A long line wraps at the window's width (20) with a soft return.
        {"a wrapped line", "aaaa bbbb cccc dddd eeee ffff", {ctrl_w}, "aaaa bbbb cccc dddd " + soft + "eeee ffff"},
        {"down into a wrapped line", "aaaa bbbb cccc dddd eeee ffff", {down, ch('E'), ctrl_w},
         "aaaa bbbb cccc dddd " + soft + "Eeee ffff"},
        {"soft returns that come in are not kept", "ab" + soft + "cd", {ctrl_w}, "abcd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(edit(c.text, c.keys), S(c.result));
    }
    // Editing off: keys move, nothing changes, Ctrl+W gives the text back.
    EXPECT_EQ(edit(two, {ch('x'), del, ctrl_w}, {Value::logical(false)}), S(two));
}

TEST_F(MemoEditTest, TheWindowShowsTheLines)
{
    std::string shown[3];
    host.call("SETKEY", {I(-1), block_of([&](const std::vector<Value>&) {
                             for (int i = 0; i < 3; ++i)
                                 shown[i] = screen_row(2 + i, 10, 20);
                             return Value();
                         })});
    edit("one\ttab\r\naaaa bbbb cccc dddd eeee", {f2, esc});
    EXPECT_EQ(shown[0], "one tab             ");
    EXPECT_EQ(shown[1], "aaaa bbbb cccc dddd ");
    EXPECT_EQ(shown[2], "eeee                ");
}

TEST_F(MemoEditTest, TheUserFunctionSeesItsModes)
{
    std::vector<int> modes;
    int inits = 0;
    host.register_value_function("MYMEMO", [&](const std::vector<Value>& args) {
        const int mode = static_cast<int>(args[0].as_double());
        modes.push_back(mode);
        if (mode == 3)
            return I(++inits < 2 ? 34 : 0);  // toggle the wrap once, then the default
        if (mode == 1 || mode == 2)
            return I(host.call("LASTKEY", {}).as_double() == 27 ? 32 : 0);  // Esc ignored
        return I(0);
    });
    // x changes the text; F2 is unknown (mode 2 once changed); Esc is
    // ignored; Ctrl+W saves.
    EXPECT_EQ(edit("abc", {ch('x'), f2, esc, ctrl_w}, {Value::logical(true), S("MYMEMO")}), S("xbc"));
    EXPECT_EQ(modes, (std::vector<int>{3, 3, 2, 2, 2}));
}

}  // namespace
}  // namespace hosttest
