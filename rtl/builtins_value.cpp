// Values of any type: EMPTY, VALTYPE, EVAL, and the host's settings
// (SET(n [, v]): EXACT, EPOCH, COLOR and CURSOR).
#include <algorithm>
#include <string>

#include "host/ascii.h"
#include "rtl/builtins_support.h"

namespace dosgfx {

namespace {

// EMPTY: NIL, a string of blanks (space, tab, CR, LF) or none, zero, .F.,
// an empty array and the empty date are empty; a block never is.
Value empty(BuiltinContext&, const Args& args)
{
    const Value* v = arg(args, 1);
    if (v == nullptr)
        return Value::logical(true);
    switch (v->type()) {
    case Value::Type::nil:
        return Value::logical(true);
    case Value::Type::character:
        return Value::logical(v->as_string().find_first_not_of(" \t\r\n") == std::string::npos);
    case Value::Type::numeric:
        return Value::logical(v->as_double() == 0);
    case Value::Type::logical:
        return Value::logical(!v->as_logical());
    case Value::Type::array:
        return Value::logical(v->as_array().empty());
    case Value::Type::date:
        return Value::logical(v->as_date() == 0);
    case Value::Type::block:
    case Value::Type::object:
        return Value::logical(false);
    }
    return Value::logical(false);
}

Value valtype(BuiltinContext&, const Args& args)
{
    const Value* v = arg(args, 1);
    if (v == nullptr)
        return Value::string("U");
    switch (v->type()) {
    case Value::Type::nil: return Value::string("U");
    case Value::Type::character: return Value::string("C");
    case Value::Type::numeric: return Value::string("N");
    case Value::Type::logical: return Value::string("L");
    case Value::Type::array: return Value::string("A");
    case Value::Type::date: return Value::string("D");
    case Value::Type::block: return Value::string("B");
    case Value::Type::object: return Value::string("O");
    }
    return Value::string("U");
}

// EVAL(block [, args...]): runs the block with the other arguments.
Value eval(BuiltinContext&, const Args& args)
{
    const CodeBlock& block = block_arg(args, 1);
    return block.eval(Args(args.begin() + 1, args.end()));
}

// SET(n [, v]): gives the setting's value and, with v, changes it. Settings
// the host does not keep give NIL and ignore v.
// A logical setting's new value: a logical, or "ON" / "OFF" as the SET
// commands give it.
bool on_off_arg(const Args& args, int n)
{
    const Value& v = args[static_cast<size_t>(n - 1)];
    if (v.is_string()) {
        std::string text = ascii_upper(v.as_string());
        if (text == "ON")
            return true;
        if (text == "OFF")
            return false;
    }
    return logical_arg(args, n);
}

Value set(BuiltinContext& context, const Args& args)
{
    int n = int_arg(args, 1);
    bool change = given(args, 2);
    switch (n) {
    case set_number::exact: {
        bool old = context.state.exact;
        if (change)
            context.state.exact = on_off_arg(args, 2);
        return Value::logical(old);
    }
    case set_number::epoch: {
        int old = context.state.epoch;
        if (change)
            context.state.epoch = std::clamp(int_arg(args, 2), 100, 9900);
        return Value::integer(old);
    }
    case set_number::cancel: {
        RunClock& run = context.host.run_clock;
        bool old = run.cancel_enabled();
        if (change)
            run.set_cancel_enabled(logical_arg(args, 2));
        return Value::logical(old);
    }
    case set_number::color: {
        ColorSetting& colors = context.host.terminal.colors();
        std::string old = colors.text();
        if (change)
            colors.apply(string_arg(args, 2));
        return Value::string(std::move(old));
    }
    case set_number::cursor: {
        Terminal& terminal = context.host.terminal;
        int old = terminal.cursor_shape();
        if (change)
            terminal.set_cursor_shape(static_cast<uint16_t>(std::clamp(int_arg(args, 2), 0, 0xFFFF)));
        return Value::integer(old);
    }
    default:
        return Value();
    }
}

constexpr Builtin table[] = {
    {"EMPTY", empty},
    {"VALTYPE", valtype},
    {"EVAL", eval},
    {"SET", set},
};

}  // namespace

std::span<const Builtin> value_builtins()
{
    return table;
}

}  // namespace dosgfx
