// __DBLIST, the function behind LIST and DISPLAY: a line on the console for
// each record of the scope (DISPLAY with no scope: the current record only),
// with the record's number in seven columns and "*" for a deleted record or
// " " (OFF leaves the number out), then each expression's value and a space.
// TO PRINTER turns the printer on and TO FILE names the extra file for the
// listing; both are put back afterwards, when an expression fails too.
//
// Arguments: (lOff, aBlocks, lAll, bFor, bWhile, nNext, nRecord, lRest,
// lToPrinter, cToFile). The records are visited through DBEVAL, as a
// program would.
#include <functional>
#include <string>

#include "rtl/builtins_support.h"
#include "rtl/output_target.h"

namespace dosgfx {

namespace {

struct HostBlock : CodeBlock {
    std::function<Value(const std::vector<Value>&)> body;
    explicit HostBlock(std::function<Value(const std::vector<Value>&)> b) : body(std::move(b)) {}
    Value eval(const std::vector<Value>& args) const override { return body(args); }
};

bool truthy(const Args& args, int n)
{
    const Value* v = arg(args, n);
    return v && v->is_logical() && v->as_logical();
}

bool in_scope(const Args& args, int n)
{
    const Value* v = arg(args, n);
    if (!v || v->is_nil())
        return false;
    if (v->is_number())
        return v->as_double() != 0;
    return !v->is_logical() || v->as_logical();
}

Value db_list(BuiltinContext& context, const Args& args)
{
    Host& host = context.host.host;
    const bool off = truthy(args, 1);
    Array blocks;
    if (const Value* v = arg(args, 2); v && v->is_array())
        blocks = v->as_array();
    for (const Value& b : blocks)
        if (!b.is_block() && !b.is_nil())
            argument_error(2, "an array of blocks");

    auto line = [&host, off, &blocks](const std::vector<Value>&) {
        const Value mark = Value::string(host.call("DELETED", {}).as_logical() ? "*" : " ");
        if (off)
            host.call("QOUT", {mark});
        else
            host.call("QOUT", {host.call("STR", {host.call("RECNO", {}), Value::integer(7)}), mark});
        for (const Value& b : blocks)
            if (b.is_block())
                host.call("QQOUT", {b.as_block()->eval({}), Value::string("")});
        return Value();
    };

    OutputTarget target(host, truthy(args, 9), arg(args, 10));
    try {
        const bool whole = truthy(args, 3) || in_scope(args, 4) || in_scope(args, 5) || in_scope(args, 6) ||
                           in_scope(args, 7) || truthy(args, 8);
        if (whole) {
            std::vector<Value> call{Value::block(std::make_shared<HostBlock>(line))};
            for (int n = 4; n <= 8; ++n)
                call.push_back(arg(args, n) ? *arg(args, n) : Value());
            host.call("DBEVAL", std::move(call));
        } else {
            line({});
        }
    } catch (...) {
        target.restore();
        throw;
    }
    target.restore();
    return Value();
}

constexpr Builtin table[] = {
    {"__DBLIST", db_list},
};

}  // namespace

std::span<const Builtin> db_list_builtins()
{
    return table;
}

}  // namespace dosgfx
