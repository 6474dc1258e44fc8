// Values of any type: EMPTY, VALTYPE, EVAL.
#include <algorithm>
#include <string>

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

constexpr Builtin table[] = {
    {"EMPTY", empty},
    {"VALTYPE", valtype},
    {"EVAL", eval},
};

}  // namespace

std::span<const Builtin> value_builtins()
{
    return table;
}

}  // namespace dosgfx
