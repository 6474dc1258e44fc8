#include "lang/operators.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace dosgfx::lang {

namespace {


int number_decimals(const Number& n)
{
    return n.integer ? 0 : n.decimals;
}

[[noreturn]] void mismatch(Op op, const Value& a, const Value& b)
{
    throw OperatorError("type mismatch: " + std::string(type_name(a.type())) + " " + op_text(op) + " " +
                        std::string(type_name(b.type())));
}

std::string minus_strings(const std::string& a, const std::string& b)
{
    // The left one's trailing blanks move to the end.
    size_t end = a.find_last_not_of(' ');
    // A left side of blanks alone keeps nothing, so all its blanks move: two blanks minus "x"
    // gives "x" and two blanks. The result is as long as both operands together.
    size_t kept = end == std::string::npos ? 0 : end + 1;
    std::string out = a.substr(0, kept);
    out += b;
    out.append(a.size() - kept, ' ');
    return out;
}

// Compares as the language does with SET EXACT off: only as many
// characters as the right side has. Returns <0, 0, >0.
int compare_strings(const std::string& a, const std::string& b, bool exact)
{
    std::string_view x = a;
    std::string_view y = b;
    if (exact) {
        while (!x.empty() && x.back() == ' ')
            x.remove_suffix(1);
        while (!y.empty() && y.back() == ' ')
            y.remove_suffix(1);
    } else if (x.size() > y.size()) {
        // The cut makes = one-sided: "ABC" = "AB" holds, "AB" = "ABC" does not.
        x = x.substr(0, y.size());
    }
    size_t n = std::min(x.size(), y.size());
    int c = n == 0 ? 0 : std::memcmp(x.data(), y.data(), n);
    if (c != 0)
        return c;
    if (x.size() == y.size())
        return 0;
    // The common part is equal here, so the shorter string sorts first.
    return x.size() < y.size() ? -1 : 1;
}

}  // namespace

const char* op_text(Op op)
{
    switch (op) {
    case Op::power: return "**";  // as the messages have always named it
    case Op::negate: return "-";
    case Op::plus: return "+";
    case Op::not_: return ".NOT.";
    default:
        break;
    }
    for (const BinaryOperator& o : binary_operators)
        if (o.op == op)
            return o.text.data();
    return "?";
}

Value arithmetic(Op op, const Value& a, const Value& b)
{
    if (a.is_number() && b.is_number()) {
        const Number& x = a.as_number();
        const Number& y = b.as_number();
        bool both = x.integer && y.integer;
        switch (op) {
        case Op::add:
            return number_result(x.value + y.value, both, std::max(number_decimals(x), number_decimals(y)));
        case Op::subtract:
            return number_result(x.value - y.value, both, std::max(number_decimals(x), number_decimals(y)));
        case Op::multiply:
            return number_result(x.value * y.value, both,
                                 std::min(number_decimals(x) + number_decimals(y), max_number_decimals));
        case Op::divide:
            if (y.value == 0)
                throw RecoverableError("zero divisor: /", Value::integer(0));
            return Value::number(Number{x.value / y.value, false, set_decimals()});
        case Op::modulo:
            if (y.value == 0)
                throw RecoverableError("zero divisor: %", Value::integer(0));
            return Value::number(Number{std::fmod(x.value, y.value), false, set_decimals()});
        case Op::power: {
            double r = std::pow(x.value, y.value);
            if (!std::isfinite(r) && std::isfinite(x.value) && std::isfinite(y.value))
                throw OperatorError("numeric overflow: ** gives a number too large");
            return Value::number(Number{r, false, set_decimals()});
        }
        default:
            break;
        }
    }
    if (a.is_string() && b.is_string()) {
        if (op == Op::add) {
            std::string s;
            s.reserve(a.as_string().size() + b.as_string().size());
            s += a.as_string();
            s += b.as_string();
            return Value::string(std::move(s));
        }
        if (op == Op::subtract)
            return Value::string(minus_strings(a.as_string(), b.as_string()));
    }
    if (a.is_date() && b.is_number() && (op == Op::add || op == Op::subtract)) {
        double d = static_cast<double>(a.as_date()) + (op == Op::add ? 1 : -1) * std::trunc(b.as_double());
        if (d < 0 || d > 1e8)
            throw OperatorError("numeric overflow: the date is out of range");
        return Value::date(static_cast<int32_t>(d));
    }
    if (a.is_number() && b.is_date() && op == Op::add)
        return arithmetic(op, b, a);
    if (a.is_date() && b.is_date() && op == Op::subtract)
        return Value::integer(static_cast<int64_t>(a.as_date()) - b.as_date());
    mismatch(op, a, b);
}

std::optional<Value> fold_integers(Op op, double a, double b)
{
    bool folds = false;
    for (const BinaryOperator& o : binary_operators)
        folds = folds || (o.op == op && o.folds);
    if (!folds)
        return std::nullopt;
    double r = 0;
    switch (op) {
    case Op::add: r = a + b; break;
    case Op::subtract: r = a - b; break;
    case Op::multiply: r = a * b; break;
    case Op::divide:
        if (b == 0 || std::fmod(a, b) != 0)
            return std::nullopt;
        r = a / b;
        break;
    default:
        return std::nullopt;
    }
    if (!exact_integer(r))
        return std::nullopt;
    return Value::integer(static_cast<int64_t>(r));
}

Value negate(const Value& a)
{
    if (!a.is_number())
        throw OperatorError("type mismatch: - " + std::string(type_name(a.type())));
    Number n = a.as_number();
    n.value = -n.value;
    n.width = 0;  // a computed number: the width of its size
    return Value::number(n);
}

bool compare(Op op, const Value& a, const Value& b, bool exact)
{
    if (op == Op::contains) {
        if (!a.is_string() || !b.is_string())
            mismatch(op, a, b);
        if (a.as_string().empty())
            return false;
        return b.as_string().find(a.as_string()) != std::string::npos;
    }
    if (op == Op::exact_equal) {
        if (a.is_nil() || b.is_nil())
            return a.is_nil() && b.is_nil();
        if (a.type() != b.type())
            mismatch(op, a, b);
        switch (a.type()) {
        case Value::Type::nil:
            return true;
        case Value::Type::array:
        case Value::Type::block:
        case Value::Type::object:
            return a.identity() == b.identity();
        default:
            return a == b;
        }
    }
    bool equality = op == Op::equal || op == Op::not_equal;
    if (equality && (a.is_nil() || b.is_nil())) {
        bool same = a.is_nil() && b.is_nil();
        return op == Op::equal ? same : !same;
    }
    if (a.type() != b.type())
        mismatch(op, a, b);
    int c = 0;
    switch (a.type()) {
    case Value::Type::character:
        c = compare_strings(a.as_string(), b.as_string(), exact);
        break;
    case Value::Type::numeric: {
        double x = a.as_double();
        double y = b.as_double();
        c = x < y ? -1 : x > y ? 1 : 0;
        break;
    }
    case Value::Type::logical:
        c = static_cast<int>(a.as_logical()) - static_cast<int>(b.as_logical());
        break;
    case Value::Type::date:
        c = a.as_date() < b.as_date() ? -1 : a.as_date() > b.as_date() ? 1 : 0;
        break;
    default:
        mismatch(op, a, b);
    }
    switch (op) {
    case Op::equal: return c == 0;
    case Op::not_equal: return c != 0;
    case Op::less: return c < 0;
    case Op::less_equal: return c <= 0;
    case Op::greater: return c > 0;
    case Op::greater_equal: return c >= 0;
    default: return false;
    }
}

}  // namespace dosgfx::lang
