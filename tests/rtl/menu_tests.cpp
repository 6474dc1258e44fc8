// Menus and questions with scripted keys: MENU TO over @ ... PROMPT, ACHOICE
// with and without a user function, ALERT; what each gives back, what the
// screen shows, and SETKEY's blocks run at their key waits.
#include "builtin_cases.h"
#include "host/host_fixture.h"

namespace hosttest {
namespace {

using namespace dosgfx;

// A key word for a character a US keyboard types.
uint16_t ch(char c)
{
    return pc::key_for_char(c).value_or(0);
}

const uint16_t up = pc::key::up, down = pc::key::down, right = pc::key::right, left = pc::key::left,
               home = pc::key::home, end_key = pc::key::end, enter = pc::key::enter, esc = pc::key::esc,
               f2 = 0x3C00;

class MenuTest : public HostTest {
protected:
    // The keys, all due at once, in order.
    void press(const std::vector<uint16_t>& words)
    {
        std::vector<pc::ScriptedKey> script;
        for (uint16_t w : words)
            script.push_back({0, w});
        machine.keyboard().add_source(std::make_shared<pc::KeyScript>(std::move(script)));
    }
    Value call(const char* name, std::vector<Value> args = {}) { return host.call(name, args); }
    // A MENU TO variable: the block reads it without an argument and sets it with one.
    Value variable_block()
    {
        return block_of([this](const std::vector<Value>& args) {
            if (!args.empty())
                menu_var = args[0];
            return menu_var;
        });
    }
    void prompts()
    {
        call("__ATPROMPT", {I(5), I(10), S("Add"), S("Add a record")});
        call("__ATPROMPT", {I(6), I(10), S("Delete"), S("Delete a record")});
        call("__ATPROMPT", {I(7), I(10), S("Quit"), S("Leave")});
    }
    Value menu_var;
};

TEST_F(MenuTest, MenuToMovesOverThePromptsAndGivesTheChoice)
{
    struct Case {
        const char* what;
        Value initial;
        std::vector<uint16_t> keys;
        int chosen;
    };
    const Case cases[] = {
        {"Enter at the first", Value(), {enter}, 1},
        {"the variable's value first", I(2), {enter}, 2},
        {"a value past the end is the last", I(9), {enter}, 3},
        {"down twice", I(1), {down, down, enter}, 3},
        {"no wrap past the end", I(3), {down, enter}, 3},
        {"no wrap before the first", I(1), {up, enter}, 1},
        {"right is down, End the last, Home the first", I(1), {right, end_key, home, enter}, 1},
        {"a first letter chooses at once", I(1), {ch('d')}, 2},
        {"Esc gives 0", I(2), {esc}, 0},
        {"PgDn chooses", I(2), {pc::key::page_down}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        prompts();
        menu_var = c.initial;
        press(c.keys);
        EXPECT_EQ(call("__MENUTO", {variable_block(), S("n")}), I(c.chosen));
        EXPECT_EQ(menu_var, I(c.chosen));  // the variable is set too
    }
}

TEST_F(MenuTest, TheChosenPromptIsInTheEnhancedColourAndItsMessageShows)
{
    call("SETCOLOR", {S("W/B,GR+/R")});
    // The message row: set through SET where it is kept.
    const bool message_kept = call("SET", {I(36), I(20)}).is_number() || call("SET", {I(36)}).is_number();
    prompts();
    menu_var = I(2);
    std::string seen_row_5, seen_row_6, seen_message;
    uint8_t attr_5 = 0, attr_6 = 0;
    call("SETKEY", {I(-1), block_of([&](const std::vector<Value>&) {
                        attr_5 = screen_attr(5, 10);
                        attr_6 = screen_attr(6, 10);
                        seen_message = screen_row(20, 0, 20);
                        return Value();
                    })});
    press({f2, enter});
    EXPECT_EQ(call("__MENUTO", {variable_block(), S("n")}), I(2));
    EXPECT_EQ(attr_5, 0x17);  // W/B
    EXPECT_EQ(attr_6, 0x4E);  // GR+/R
    if (message_kept) {
        EXPECT_EQ(seen_message, "Delete a record     ");
    }
    EXPECT_EQ(screen_row(6, 10, 6), "Delete");
    EXPECT_EQ(screen_attr(6, 10), 0x4E);  // the choice stays lit
    EXPECT_EQ(screen_attr(5, 10), 0x17);
}

TEST_F(MenuTest, ASetKeyBlockMayMoveTheMenu)
{
    prompts();
    menu_var = I(1);
    call("SETKEY", {I(-1), block_of([&](const std::vector<Value>& args) {
                        EXPECT_EQ(args.size(), 3u);
                        EXPECT_EQ(args[2], S("N"));  // the variable's name
                        EXPECT_EQ(menu_var, I(2));   // the menu as it stood
                        menu_var = I(3);
                        return Value();
                    })});
    press({down, f2, enter});
    EXPECT_EQ(call("__MENUTO", {variable_block(), S("n")}), I(3));
    // SETKEY gives the block back, and NIL takes it away.
    EXPECT_TRUE(call("SETKEY", {I(-1)}).is_block());
    EXPECT_TRUE(call("SETKEY", {I(-1), Value()}).is_block());
    EXPECT_TRUE(call("SETKEY", {I(-1)}).is_nil());
}

Value fruit()
{
    return Value::array({S("Apple"), S("Banana"), S("Cherry"), S("Date"), S("Elder"), S("Fig"), S("Grape"), S(""),
                         S("after the end")});
}

TEST_F(MenuTest, AchoiceMovesOverSelectableItems)
{
    const Value some = Value::array({Value::logical(true), Value::logical(false), Value::logical(true),
                                     Value::logical(true), Value::logical(true), Value::logical(true),
                                     Value::logical(true)});
    struct Case {
        const char* what;
        std::vector<uint16_t> keys;
        Value selectable;
        int initial;
        int chosen;
    };
    const Case cases[] = {
        {"Enter at the first", {enter}, Value(), 1, 1},
        {"down skips what cannot be chosen", {down, enter}, some, 1, 3},
        {"up at the top stays", {up, enter}, Value(), 1, 1},
        {"End is the last item, not past the empty one", {end_key, enter}, Value(), 1, 7},
        {"a letter moves to the next item with it", {ch('f'), enter}, Value(), 1, 6},
        {"the initial item", {enter}, Value(), 4, 4},
        {"Esc gives 0", {down, esc}, Value(), 1, 0},
        {"left gives 0", {left}, Value(), 1, 0},
        {"nothing to choose gives 0 at once", {}, Value::logical(false), 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        press(c.keys);
        EXPECT_EQ(call("ACHOICE", {I(5), I(40), I(9), I(55), fruit(), c.selectable, Value(), I(c.initial)}),
                  I(c.chosen));
    }
    // The window shows the items in its width, the current one lit.
    call("SETCOLOR", {S("W/B,GR+/R,,,N/W")});
    press({down, esc});
    call("ACHOICE", {I(5), I(40), I(9), I(45), fruit(), some});
    EXPECT_EQ(screen_row(5, 40, 6), "Apple ");
    EXPECT_EQ(screen_row(6, 40, 6), "Banana");
    EXPECT_EQ(screen_attr(6, 40), 0x70);  // unselectable: the fifth colour
    EXPECT_EQ(screen_attr(7, 40), 0x4E);  // the current one
    EXPECT_EQ(screen_attr(8, 40), 0x17);
}

TEST_F(MenuTest, AchoiceAsksItsUserFunction)
{
    // The user function sees each mode and answers: it goes on at the idle
    // call, selects at Enter's exception, and records the modes.
    std::vector<int> modes;
    host.register_value_function("MYUDF", [&](const std::vector<Value>& args) {
        const int mode = static_cast<int>(args[0].as_double());
        modes.push_back(mode);
        if (mode == 3)
            return I(host.call("LASTKEY", {}).as_double() == 13 ? 1 : 2);
        return I(2);
    });
    // Keys a second apart: the idle call comes whenever no key waits.
    std::vector<pc::ScriptedKey> script;
    double at = 1;
    for (uint16_t w : {up, down, ch('x'), enter})
        script.push_back({pc::seconds_to_cycles(at++), w});
    machine.keyboard().add_source(std::make_shared<pc::KeyScript>(std::move(script)));
    EXPECT_EQ(call("ACHOICE", {I(5), I(40), I(9), I(55), fruit(), Value(), S("MYUDF")}), I(2));
    // One call after each key: idle at the start, the top hit, idle after
    // down, x's exception, Enter's exception.
    EXPECT_EQ(modes, (std::vector<int>{0, 1, 0, 3, 3}));
    // Keys that wait already leave the idle calls out.
    modes.clear();
    press({up, down, ch('x'), enter});
    EXPECT_EQ(call("ACHOICE", {I(5), I(40), I(9), I(55), fruit(), Value(), S("MYUDF")}), I(2));
    EXPECT_EQ(modes, (std::vector<int>{1, 3, 3}));
}

TEST_F(MenuTest, AlertAsksInABoxAndPutsTheScreenBack)
{
    call("SETCOLOR", {S("W/B")});
    call("SCROLL", {});
    call("SETPOS", {I(3), I(4)});
    const std::string before = call("SAVESCREEN", {}).as_string();
    std::string box_top, box_text, options;
    uint8_t option_attr = 0, text_attr = 0;
    call("SETKEY", {I(-1), block_of([&](const std::vector<Value>&) {
                        // One line of message, 17 wide and 4 more; the box
                        // two wider each side, in the middle of the screen.
                        box_top = screen_row(10, 27, 25);
                        box_text = screen_row(11, 27, 25);
                        options = screen_row(13, 27, 25);
                        option_attr = screen_attr(13, 42);
                        text_attr = screen_attr(11, 31);
                        return Value();
                    })});
    press({right, f2, enter});
    EXPECT_EQ(call("ALERT", {S("Save the changes?"), Value::array({S("Yes"), S("No")})}), I(2));
    EXPECT_EQ(box_top, "\xDA" + std::string(23, '\xC4') + "\xBF");
    EXPECT_EQ(box_text, "\xB3   Save the changes?   \xB3");
    EXPECT_EQ(options, "\xB3       Yes    No       \xB3");
    EXPECT_EQ(option_attr, 0x1F);  // the chosen option W+/B
    EXPECT_EQ(text_attr, 0x4F);    // the box W+/R
    EXPECT_EQ(call("SAVESCREEN", {}).as_string(), before);
    EXPECT_EQ(call("ROW", {}), I(3));
    EXPECT_EQ(call("COL", {}), I(4));

    struct Case {
        const char* what;
        std::vector<uint16_t> keys;
        Value options;
        int chosen;
    };
    const Case cases[] = {
        {"Ok alone by default", {enter}, Value(), 1},
        {"a first letter", {ch('n')}, Value::array({S("Yes"), S("No")}), 2},
        {"left wraps round", {left, ch(' ')}, Value::array({S("A"), S("B"), S("C")}), 3},
        {"Esc gives 0", {esc}, Value::array({S("A"), S("B")}), 0},
        {"empty options are dropped", {right, enter}, Value::array({S(""), S("A"), I(3), S("B")}), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        press(c.keys);
        EXPECT_EQ(call("ALERT", {S("Question"), c.options}), I(c.chosen));
    }
    EXPECT_TRUE(call("ALERT", {I(1)}).is_nil());
}

}  // namespace
}  // namespace hosttest
