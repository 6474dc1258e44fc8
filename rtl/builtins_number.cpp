// Numbers: INT ROUND ABS MAX MIN MOD SQRT EXP LOG, each with the decimals the
// console shows its result with: INT an integer (in the width of its
// argument), ROUND(x, d) d decimals (an integer for d <= 0), ABS, MAX and
// MIN those of the value they give back (ABS of a positive integer keeps
// its width too), and MOD, SQRT, EXP and LOG those of SET DECIMALS.
#include <algorithm>
#include <cmath>
#include <limits>

#include "rtl/builtins_support.h"

namespace dosgfx {

namespace {

// A whole number as an integer while it is one exactly.
Value whole(double v)
{
    if (std::fabs(v) < 9.0e15)
        return Value::integer(static_cast<int64_t>(v));
    return Value::number(v, 0);
}

Value int_(BuiltinContext&, const Args& args)
{
    double v = number_arg(args, 1);
    const Number n = args[0].as_number();
    if (n.integer)
        return args[0];
    if (!std::isfinite(v))
        return Value::number(v, 0);
    Number truncated = whole(std::trunc(v)).as_number();
    truncated.width = n.width;
    return Value::number(truncated);
}

// Half away from zero, with a few units of the last place of slack so that
// 2.675 (stored as 2.67499999...) rounds up as it is written.
double round_half_away(double v, int decimals)
{
    if (!std::isfinite(v))
        return v;
    double magnitude = std::fabs(v);
    double rounded;
    if (decimals >= 0) {
        double scale = std::pow(10.0, decimals);
        double scaled = magnitude * scale;
        if (scaled >= 9.0e15)
            return v;  // no digit that far down exists
        rounded = std::floor(scaled + 0.5 + scaled * 8.9e-16) / scale;
    } else {
        double scale = std::pow(10.0, -decimals);
        double scaled = magnitude / scale;
        rounded = std::floor(scaled + 0.5 + scaled * 8.9e-16) * scale;
    }
    return std::copysign(rounded, v);
}

Value round(BuiltinContext&, const Args& args)
{
    double v = number_arg(args, 1);
    int decimals = std::clamp(int_arg(args, 2), -20, 20);
    double rounded = round_half_away(v, decimals);
    if (rounded == 0)
        rounded = 0;  // no negative zero
    if (decimals <= 0)
        return std::isfinite(rounded) ? whole(rounded) : Value::number(rounded, 0);
    return Value::number(rounded, decimals);
}

Value abs_(BuiltinContext&, const Args& args)
{
    number_arg(args, 1);
    const Number n = args[0].as_number();
    if (n.integer && n.value >= 0)
        return args[0];
    if (n.integer)
        return Value::integer(static_cast<int64_t>(std::fabs(n.value)));
    return Value::number(std::fabs(n.value), n.decimals);
}

// MAX and MIN of two numbers or two dates; the first when they are equal.
Value extreme(const Args& args, bool greatest)
{
    const Value* a = arg(args, 1);
    const Value* b = arg(args, 2);
    if (a != nullptr && b != nullptr && a->is_number() && b->is_number()) {
        bool first = greatest ? a->as_double() >= b->as_double() : a->as_double() <= b->as_double();
        return first ? *a : *b;
    }
    if (a != nullptr && b != nullptr && a->is_date() && b->is_date()) {
        bool first = greatest ? a->as_date() >= b->as_date() : a->as_date() <= b->as_date();
        return first ? *a : *b;
    }
    if (a == nullptr || !(a->is_number() || a->is_date()))
        argument_error(1, "numeric or a date");
    argument_error(2, a->is_number() ? "numeric" : "a date");
}

Value max_(BuiltinContext&, const Args& args)
{
    return extreme(args, true);
}

Value min_(BuiltinContext&, const Args& args)
{
    return extreme(args, false);
}

// MOD(a, b): the remainder with the divisor's sign (MOD(-7, 3) is 2, where
// -7 % 3 is -1). MOD(a, 0) is a zero-divisor error whose default handling
// gives a back as it came (whatever the handling substitutes).
Value mod(BuiltinContext& context, const Args& args)
{
    double a = number_arg(args, 1);
    double b = number_arg(args, 2);
    if (b == 0)
        return zero_divisor(args[0]);
    double r = std::fmod(a, b);
    if (r != 0 && (r < 0) != (b < 0))
        r += b;
    return Value::number(r, context.state.decimals());
}

// SQRT of a negative number is 0; LOG of zero or less is minus infinity,
// which shows as asterisks.
Value sqrt_(BuiltinContext& context, const Args& args)
{
    double v = number_arg(args, 1);
    return Value::number(v > 0 ? std::sqrt(v) : 0.0, context.state.decimals());
}

Value exp_(BuiltinContext& context, const Args& args)
{
    return Value::number(std::exp(number_arg(args, 1)), context.state.decimals());
}

Value log_(BuiltinContext& context, const Args& args)
{
    double v = number_arg(args, 1);
    return Value::number(v > 0 ? std::log(v) : -std::numeric_limits<double>::infinity(), context.state.decimals());
}

constexpr Builtin table[] = {
    {"INT", int_},   {"ROUND", round}, {"ABS", abs_},   {"MAX", max_}, {"MIN", min_},
    {"MOD", mod},    {"SQRT", sqrt_},  {"EXP", exp_},   {"LOG", log_},
};

}  // namespace

std::span<const Builtin> number_builtins()
{
    return table;
}

}  // namespace dosgfx
