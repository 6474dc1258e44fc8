// Keys and sound: INKEY LASTKEY NEXTKEY, KEYBOARD and __KEYBOARD (what the
// KEYBOARD command and CLEAR TYPEAHEAD call: the text replaces what waits
// in the type-ahead), __WAIT (the WAIT command), __ACCEPT and __ACCEPTSTR
// (ACCEPT and INPUT), TONE.
#include <string>

#include "rtl/builtins_support.h"

namespace dosgfx {

namespace {

constexpr char wait_prompt[] = "Press any key to continue...";

Value inkey(BuiltinContext& context, const Args& args)
{
    // Seconds that are not a number are none: the key waiting, or 0.
    const bool seconds = given(args, 1) && args[0].is_number();
    return Value::integer(context.host.keywait.inkey(seconds ? optional_number(args, 1) : std::nullopt));
}

Value lastkey(BuiltinContext& context, const Args&)
{
    return Value::integer(context.host.keywait.last_key());
}

Value nextkey(BuiltinContext& context, const Args&)
{
    return Value::integer(context.host.keywait.next_key());
}

// __KEYSLEFT(): whether a key can still come: one waits in the buffer, or
// an input can still deliver one (a person at the window or the terminal, a
// key script with keys left). On a PC a key can always come; here a run fed
// by a script can run out, and a program that waits with a time-out (the
// library's screen saver) stops waiting then instead of waiting for ever.
Value keysleft(BuiltinContext& context, const Args&)
{
    return Value::logical(context.host.keywait.key_can_come());
}

// KEYBOARD [text]: no text (or NIL) empties the type-ahead.
Value keyboard(BuiltinContext& context, const Args& args)
{
    context.host.keywait.keyboard(given(args, 1) ? std::string_view(string_arg(args, 1)) : std::string_view());
    return Value();
}

// __WAIT([prompt]): the prompt on a new console line, then a wait for a
// key (a wait state: SETKEY's blocks run); a printable key is echoed and given back as a character, any other
// as CHR(0).
Value wait(BuiltinContext& context, const Args& args)
{
    Terminal& terminal = context.host.terminal;
    std::string prompt = given(args, 1) ? string_arg(args, 1) : std::string(wait_prompt);
    terminal.console_newline();
    terminal.console(prompt);
    int key = wait_state_key(context);
    if (key >= 32 && key <= 255) {
        std::string echo(1, static_cast<char>(key));
        terminal.console(echo);
        return Value::string(echo);
    }
    return Value::string(std::string(1, '\0'));
}

// __ACCEPT([prompt]) (ACCEPT and INPUT): the prompt on a new console line,
// then keys to Enter, each printable one echoed and kept (255 at most),
// Backspace and Left taking the last back; gives the text, which
// __ACCEPTSTR gives again. A wait state: SETKEY's blocks run.
constexpr size_t accept_longest = 255;
constexpr int key_enter = 13;
constexpr int key_backspace = 8;
constexpr int key_left = 19;

Value accept(BuiltinContext& context, const Args& args)
{
    if (!args.empty())
        console_output(context, args[0].is_nil() ? std::string("NIL") : console_text(args[0], context.state.display()),
                       true);
    std::string text;
    for (;;) {
        int key = wait_state_key(context);
        if (key == key_enter)
            break;
        if (key == key_backspace || key == key_left) {
            if (!text.empty()) {
                text.pop_back();
                console_output(context, "\b", false);
            }
        } else if (key >= 32 && key <= 255 && text.size() < accept_longest) {
            text += static_cast<char>(key);
            console_output(context, std::string(1, static_cast<char>(key)), false);
        }
    }
    context.state.accepted = text;
    return Value::string(std::move(text));
}

Value acceptstr(BuiltinContext& context, const Args&)
{
    return Value::string(context.state.accepted);
}

Value tone(BuiltinContext& context, const Args& args)
{
    double frequency = optional_number(args, 1).value_or(0);
    double ticks = optional_number(args, 2).value_or(1);
    context.host.keywait.tone(frequency, ticks);
    return Value();
}

// SETCANCEL([on]): whether Alt+C and Ctrl+Break stop the program, before
// the call; with a logical, sets it.
Value setcancel(BuiltinContext& context, const Args& args)
{
    RunClock& run = context.host.run_clock;
    const bool old = run.cancel_enabled();
    if (given(args, 1))
        run.set_cancel_enabled(logical_arg(args, 1));
    return Value::logical(old);
}

// FILE(name): whether drive C: has the file, or with * and ? in the last
// part of the name any file that matches (names resolve as the host's file
// services resolve them, never outside the drive).
Value file(BuiltinContext& context, const Args& args)
{
    return Value::logical(context.host.drive.has_file(string_arg(args, 1)));
}

constexpr Builtin table[] = {
    {"INKEY", inkey},       {"LASTKEY", lastkey}, {"NEXTKEY", nextkey}, {"__KEYSLEFT", keysleft}, {"KEYBOARD", keyboard},
    {"__KEYBOARD", keyboard}, {"__WAIT", wait},   {"TONE", tone, OddAnswer::nil},       {"FILE", file, OddAnswer::no},
    {"SETCANCEL", setcancel},
    {"__ACCEPT", accept},
    {"__ACCEPTSTR", acceptstr},
};

}  // namespace

std::span<const Builtin> key_builtins()
{
    return table;
}

}  // namespace dosgfx
