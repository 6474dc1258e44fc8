// The language's operators on values, with Clipper's rules for the
// decimals a result keeps and for comparing strings. Faults raise
// OperatorError with the message the program's error shows.
#pragma once

#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <string>

#include "host/value.h"
#include "lang/code.h"

namespace dosgfx::lang {

class OperatorError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A subscript's fault: of the array or the index (an argument error), or
// an index outside the array (a bound error).
class ArrayError : public OperatorError {
public:
    ArrayError(const std::string& what, bool out_of_bounds) : OperatorError(what), bound(out_of_bounds) {}
    bool bound;
};

// A fault that the default error handling answers with a value and goes
// on (a division by zero gives 0): the machine decides in one place,
// Machine::recover, what becomes of it.
class RecoverableError : public OperatorError {
public:
    RecoverableError(const std::string& message, Value substitute)
        : OperatorError(message), substitute_(std::move(substitute))
    {
    }
    const Value& substitute() const { return substitute_; }

private:
    Value substitute_;
};

// Binding powers of the parser, loosest first.
enum Power : int {
    p_none = 0,
    p_assign = 1,
    p_or = 2,
    p_and = 3,
    p_not = 4,
    p_compare = 5,
    p_add = 6,
    p_multiply = 7,
    p_power = 8,
    p_unary = 9,
    p_postfix = 10,
};

// The language's infix operators in one table: the text the lexer gives
// (a second spelling after the first: <> and # are !=, ** is ^), how
// tightly the parser binds it, the machine's instruction, and whether two
// integer constants fold (fold_integers).
struct BinaryOperator {
    std::string_view text;
    Power power;
    Op op;
    bool folds = false;
};

inline constexpr BinaryOperator binary_operators[] = {
    {"+", p_add, Op::add, true},
    {"-", p_add, Op::subtract, true},
    {"*", p_multiply, Op::multiply, true},
    {"/", p_multiply, Op::divide, true},
    {"%", p_multiply, Op::modulo},
    {"^", p_power, Op::power},
    {"**", p_power, Op::power},
    {"=", p_compare, Op::equal},
    {"==", p_compare, Op::exact_equal},
    {"!=", p_compare, Op::not_equal},
    {"<>", p_compare, Op::not_equal},
    {"#", p_compare, Op::not_equal},
    {"<", p_compare, Op::less},
    {"<=", p_compare, Op::less_equal},
    {">", p_compare, Op::greater},
    {">=", p_compare, Op::greater_equal},
    {"$", p_compare, Op::contains},
};

// The operator of this text, or null.
inline const BinaryOperator* find_binary(std::string_view text)
{
    for (const BinaryOperator& o : binary_operators)
        if (o.text == text)
            return &o;
    return nullptr;
}

// The operator as a program writes it, for messages (its first spelling).
const char* op_text(Op op);

// add ... power, on any values.
Value arithmetic(Op op, const Value& a, const Value& b);
Value negate(const Value& a);

// equal ... greater_equal and contains. `exact` is SET EXACT.
bool compare(Op op, const Value& a, const Value& b, bool exact);

// Integers are exact in a double below 2^53: an integer result past it
// becomes a number with decimals (and a literal past it is one).
inline constexpr double exact_integer_limit = 9007199254740992.0;

inline bool exact_integer(double r)
{
    return std::fabs(r) < exact_integer_limit;  // false for NaN
}

// A number from a double that may have come out whole: an integer when
// both sides were and it is exact.
inline Value number_result(double r, bool integer, int decimals)
{
    if (integer && exact_integer(r))
        return Value::integer(static_cast<int64_t>(r));
    return Value::number(Number{r, false, decimals});
}

inline int decimals_of(const Value& v)
{
    return v.number_is_integer() ? 0 : v.number_decimals();
}

// The add rule, for two numbers: x + y (or x - y) into `out` (which may be
// x itself, or NIL): an integer while both are and it stays exact, else
// the larger count of decimals of the two.
[[gnu::always_inline]] inline void add_numbers(Value& out, const Value& x, const Value& y, bool subtract)
{
    double r = subtract ? x.number_value() - y.number_value() : x.number_value() + y.number_value();
    if (x.number_is_integer() && y.number_is_integer() && exact_integer(r))
        out.set_integer(r);
    else
        out.set_number(r, false, std::max(decimals_of(x), decimals_of(y)));
}

// The multiply rule, for two numbers: x * y into `out` (which may be x
// itself, or NIL): an integer while both are and it stays exact, else the
// sum of their decimals, at most max_number_decimals.
[[gnu::always_inline]] inline void multiply_numbers(Value& out, const Value& x, const Value& y)
{
    double r = x.number_value() * y.number_value();
    if (x.number_is_integer() && y.number_is_integer() && exact_integer(r))
        out.set_integer(r);
    else
        out.set_number(r, false, std::min(decimals_of(x) + decimals_of(y), max_number_decimals));
}

// An operation of two integer constants as the compiler folds it: + - *
// exactly, a division only when it comes out whole; nothing otherwise.
std::optional<Value> fold_integers(Op op, double a, double b);

}  // namespace dosgfx::lang
