// The evaluator of the statement interpreter (see interpreter.h).
#include <algorithm>
#include <cctype>
#include <cmath>
#include <new>
#include <string>
#include <unordered_map>

#include "host/interpreter.h"

namespace dosgfx {

namespace {

// Largest magnitude at which integer arithmetic stays integer: beyond it a
// double no longer holds every whole number.
constexpr double max_exact_integer = 9007199254740992.0;  // 2^53

// Digits after the point of a division that does not come out even, as the
// host's default decimals setting gives them.
constexpr int division_decimals = 2;

// No string the program builds may be longer than the PC's whole address
// space: nothing could hold it, and a run of doublings would otherwise eat
// the host's memory.
constexpr size_t max_string_bytes = 1u << 20;

// Arrays nest at most this deep; deeper ones would run the stack out when
// they are compared, printed or freed.
constexpr int max_array_depth = 256;

// Makes the key under which variables are stored and the name that call errors show. The cast to
// unsigned char is needed because std::toupper is undefined for negative values, which a plain
// char holding a byte above 127 can be.
std::string upper(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

std::string kind_name(const Value& v)
{
    return std::string(type_name(v.type()));
}


// Prefers the operator text kept in the node, because several spellings share one BinaryOp: a
// program that wrote # then reads # in the message and not another form of not_equal. It never
// returns, so callers need no break or return after it.
[[noreturn]] void mismatch(const Expr& e, const Value& a, const Value& b)
{
    const char* op = e.text.empty() ? op_text(e.binary_op) : e.text.c_str();
    throw ScriptError(e.pos, std::string("type mismatch: ") + kind_name(a) + " " + op + " " + kind_name(b));
}

// A numeric result: an integer while both sides were integers and the result
// is whole and exact, else a double with `decimals` digits for display.
Value numeric_result(double r, bool integer, int decimals)
{
    // The operands' flags alone do not make an integer, the result has to qualify too. 3 * 4 gives
    // integer 12, while an integer product beyond the limit becomes a double with the decimals
    // passed in, which is 0 for two integers. The range test also keeps the cast to int64_t
    // defined.
    if (integer && std::fabs(r) <= max_exact_integer && r == std::trunc(r))
        return Value::integer(static_cast<int64_t>(r));
    return Value::number(r, decimals);
}

// The host's string comparison with its exact setting off: bytes compared as
// unsigned; when one side runs out, a right side no longer than the left one
// compares equal (so "abc" = "ab" and "abc" = ""), a longer one greater.
int compare_loose(const std::string& a, const std::string& b)
{
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        auto x = static_cast<unsigned char>(a[i]);
        auto y = static_cast<unsigned char>(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    // Reached only when the common length matches. "abc" against "ab" gives 0, "ab" against "abc"
    // gives -1, so swapping the operands of = can change the answer.
    return b.size() <= a.size() ? 0 : -1;
}

// Turns a three-way result into the operator's answer. exact_equal has no case here and would fall
// to false, so compare() settles it before calling.
bool compare_result(BinaryOp op, int c)
{
    switch (op) {
    case BinaryOp::equal: return c == 0;
    case BinaryOp::not_equal: return c != 0;
    case BinaryOp::less: return c < 0;
    case BinaryOp::less_equal: return c <= 0;
    case BinaryOp::greater: return c > 0;
    case BinaryOp::greater_equal: return c >= 0;
    default: return false;
    }
}

// Decides which operators binary() sends to compare(); the others it passes on go to arithmetic().
// A comparison operator left out of this list would end as a type mismatch there.
bool is_comparison(BinaryOp op)
{
    switch (op) {
    case BinaryOp::exact_equal:
    case BinaryOp::equal:
    case BinaryOp::not_equal:
    case BinaryOp::less:
    case BinaryOp::less_equal:
    case BinaryOp::greater:
    case BinaryOp::greater_equal:
        return true;
    default:
        return false;
    }
}

Value compare(const Expr& e, const Value& a, const Value& b)
{
    BinaryOp op = e.binary_op;
    bool equality = op == BinaryOp::exact_equal || op == BinaryOp::equal || op == BinaryOp::not_equal;
    // NIL is equal only to NIL, and may be tested for equality against
    // anything.
    if (equality && (a.is_nil() || b.is_nil())) {
        bool same = a.is_nil() && b.is_nil();
        return Value::logical(op == BinaryOp::not_equal ? !same : same);
    }
    if (a.type() != b.type())
        mismatch(e, a, b);
    int c = 0;
    switch (a.type()) {
    case Value::Type::numeric: {
        double x = a.as_double(), y = b.as_double();
        c = x < y ? -1 : x > y ? 1 : 0;
        break;
    }
    case Value::Type::character:
        // == bypasses the loose comparison and needs the same length and bytes, so "abc" == "ab"
        // is false although "abc" = "ab" is true.
        if (op == BinaryOp::exact_equal)
            return Value::logical(a.as_string() == b.as_string());
        c = compare_loose(a.as_string(), b.as_string());
        break;
    case Value::Type::logical:
        // Gives -1, 0 or 1, so .F. orders before .T.
        c = static_cast<int>(a.as_logical()) - static_cast<int>(b.as_logical());
        break;
    case Value::Type::array:
        // Arrays are equal only to themselves, and only == asks.
        if (op == BinaryOp::exact_equal)
            return Value::logical(&a.as_array() == &b.as_array());
        mismatch(e, a, b);
    case Value::Type::date:
        c = a.as_date() < b.as_date() ? -1 : a.as_date() > b.as_date() ? 1 : 0;
        break;
    case Value::Type::block:
        mismatch(e, a, b);
    // Two NILs get here only with an ordering operator, since equality was answered above. They
    // count as equal, so NIL <= NIL is true and NIL < NIL is false.
    case Value::Type::nil:
        c = 0;
        break;
    }
    if (op == BinaryOp::exact_equal)
        return Value::logical(c == 0);
    return Value::logical(compare_result(op, c));
}

// Nesting depth of a value: 0 for a scalar, 1 for a flat array. Shared
// sub-arrays are measured once.
int array_depth(const Value& v, std::unordered_map<const Array*, int>& seen)
{
    if (!v.is_array())
        return 0;
    const Array* a = &v.as_array();
    // Without this lookup, a value built by repeating x := {x, x} would be walked once for every
    // path to the innermost array, doubling the work with each step. The map is keyed by address,
    // so it must not outlive the arrays it has measured.
    if (auto it = seen.find(a); it != seen.end())
        return it->second;
    int deepest = 0;
    for (const Value& element : *a)
        deepest = std::max(deepest, array_depth(element, seen));
    // Stored only after the elements are measured, as the depth is not known earlier. An empty
    // array gets 1, {1, {2}} gets 2.
    seen[a] = deepest + 1;
    return deepest + 1;
}

Value arithmetic(const Expr& e, const Value& a, const Value& b)
{
    BinaryOp op = e.binary_op;
    if (a.is_string() && b.is_string()) {
        // Tested before the operator is looked at, so that no oversized result is ever built.
        // Subtraction only moves blanks, so its result has the same length as a concatenation and
        // one test serves both.
        if (a.as_string().size() + b.as_string().size() > max_string_bytes)
            throw ScriptError(e.pos, "string too long: " + std::to_string(a.as_string().size() + b.as_string().size()) +
                                         " bytes (at most " + std::to_string(max_string_bytes) + ")");
        if (op == BinaryOp::add)
            return Value::string(a.as_string() + b.as_string());
        if (op == BinaryOp::subtract) {
            // The first string's trailing blanks move to the end of the result.
            const std::string& s = a.as_string();
            size_t keep = s.find_last_not_of(' ');
            // find_last_not_of gives npos for an empty or all-blank string; keep is then 0 and the
            // whole left side moves to the end. For "ab  " - "cd", keep is 2 and the result is
            // "abcd  ".
            keep = keep == std::string::npos ? 0 : keep + 1;
            return Value::string(s.substr(0, keep) + b.as_string() + s.substr(keep));
        }
        mismatch(e, a, b);
    }
    if (!a.is_number() || !b.is_number())
        mismatch(e, a, b);
    const Number& x = a.as_number();
    const Number& y = b.as_number();
    bool integer = x.integer && y.integer;
    // Integers count as 0 decimals whatever their decimals field holds. 1.5 + 2.25 is then shown
    // with 2 digits and 1.5 * 2.25 with 3.
    int dx = x.integer ? 0 : x.decimals;
    int dy = y.integer ? 0 : y.decimals;
    switch (op) {
    case BinaryOp::add: return numeric_result(x.value + y.value, integer, std::max(dx, dy));
    case BinaryOp::subtract: return numeric_result(x.value - y.value, integer, std::max(dx, dy));
    case BinaryOp::multiply: return numeric_result(x.value * y.value, integer, dx + dy);
    case BinaryOp::divide: {
        // Tested first because both the quotient and the fmod below need a divisor other than
        // zero.
        if (y.value == 0)
            throw ScriptError(e.pos, "division by zero");
        double r = x.value / y.value;
        // Integers that divide evenly stay integers.
        if (integer && std::fmod(x.value, y.value) == 0)
            return numeric_result(r, true, 0);
        return Value::number(r, division_decimals);
    }
    default: break;
    }
    mismatch(e, a, b);
}

}  // namespace

Interpreter::Interpreter(CallTarget target) : target_(std::move(target)) {}

// Variables stay in the interpreter between runs, and when a statement throws, the effects of
// those before it remain.
void Interpreter::run(const Program& program)
{
    for (const Statement& s : program.statements)
        execute(s);
}

// The pointer refers to the stored value itself, so a later assignment to the same name changes
// what it shows. evaluate() therefore hands out a copy.
const Value* Interpreter::variable(std::string_view name) const
{
    auto it = variables_.find(upper(name));
    return it == variables_.end() ? nullptr : &it->second;
}

void Interpreter::set_variable(std::string_view name, Value value)
{
    variables_[upper(name)] = std::move(value);
}

void Interpreter::execute(const Statement& s)
{
    switch (s.kind) {
    case Statement::Kind::print:
        call(s.pos, "QOUT", evaluate_list(s.args));
        return;
    case Statement::Kind::print_more:
        call(s.pos, "QQOUT", evaluate_list(s.args));
        return;
    case Statement::Kind::assign: {
        // Evaluated and checked before anything is stored, so x := x + 1 reads the old value and a
        // failing expression leaves the variable as it was.
        Value v = evaluate(*s.args[0]);
        std::unordered_map<const Array*, int> seen;
        // Array literals are checked when they are built; this catches arrays that come back from
        // a called function and would otherwise be stored at any depth.
        if (array_depth(v, seen) > max_array_depth)
            throw ScriptError(s.args[0]->pos, "arrays nested more than " + std::to_string(max_array_depth) + " deep");
        set_variable(s.name, std::move(v));
        return;
    }
    case Statement::Kind::call:
        // The call's result is dropped.
        evaluate(*s.args[0]);
        return;
    }
}

std::vector<Value> Interpreter::evaluate_list(const std::vector<ExprPtr>& list)
{
    std::vector<Value> values;
    values.reserve(list.size());
    for (const ExprPtr& e : list)
        values.push_back(e ? evaluate(*e) : Value::nil());
    return values;
}

Value Interpreter::call(SourcePos pos, std::string_view name, std::vector<Value> args)
{
    std::string shown = upper(name);
    // The arguments have been evaluated by now, so their side effects and errors come before an
    // unknown name is reported. A target without an exists function makes every name unknown;
    // without that test, calling the empty std::function would throw.
    if (!target_.exists || !target_.exists(name))
        throw ScriptError(pos, "unknown function " + shown);
    try {
        return target_.call(name, args);
    } catch (const StopRun&) {
        throw;
    } catch (const ScriptError&) {
        throw;
    } catch (const std::bad_alloc&) {
        throw ScriptError(pos, shown + ": out of memory");
    } catch (const std::exception& e) {
        throw ScriptError(pos, shown + ": " + e.what());
    } catch (...) {
        throw ScriptError(pos, shown + ": failed");
    }
}

Value Interpreter::evaluate(const Expr& e)
{
    switch (e.kind) {
    case Expr::Kind::nil: return Value::nil();
    case Expr::Kind::logical: return Value::logical(e.logical);
    case Expr::Kind::number:
        return e.number.integer ? Value::integer(static_cast<int64_t>(e.number.value))
                                : Value::number(e.number.value, e.number.decimals);
    case Expr::Kind::string: return Value::string(e.text);
    case Expr::Kind::variable: {
        const Value* v = variable(e.text);
        if (!v)
            throw ScriptError(e.pos, "variable " + upper(e.text) + " is not defined");
        return *v;
    }
    case Expr::Kind::call: return call(e.pos, e.text, evaluate_list(e.operands));
    case Expr::Kind::array: {
        Value array = Value::array(evaluate_list(e.operands));
        std::unordered_map<const Array*, int> seen;
        if (array_depth(array, seen) > max_array_depth)
            throw ScriptError(e.pos, "arrays nested more than " + std::to_string(max_array_depth) + " deep");
        return array;
    }
    case Expr::Kind::unary: {
        Value v = evaluate(*e.operands[0]);
        if (e.unary_op == UnaryOp::logical_not) {
            if (!v.is_logical())
                throw ScriptError(e.pos, std::string("type mismatch: ") + e.text + " " + kind_name(v));
            return Value::logical(!v.as_logical());
        }
        if (!v.is_number())
            throw ScriptError(e.pos, std::string("type mismatch: ") + e.text + " " + kind_name(v));
        if (e.unary_op == UnaryOp::plus)
            return v;
        // Negation keeps the number's kind: an integer stays an integer and 1.50 keeps its two
        // decimals. Going through int64_t also turns the negative zero of -0 into a plain 0.
        const Number& n = v.as_number();
        return n.integer ? Value::integer(static_cast<int64_t>(-n.value)) : Value::number(-n.value, n.decimals);
    }
    case Expr::Kind::binary: return binary(e);
    case Expr::Kind::index: {
        Value base = evaluate(*e.operands[0]);
        Value index = evaluate(*e.operands[1]);
        if (!base.is_array())
            throw ScriptError(e.pos, std::string("subscript of a ") + kind_name(base) + " value");
        if (!index.is_number())
            throw ScriptError(e.pos, std::string("array index is ") + kind_name(index) + ", not numeric");
        const Array& a = base.as_array();
        // A fractional index is cut towards zero: a[1.9] reads element 1, a[0.5] becomes 0 and is
        // out of range.
        double i = std::trunc(index.as_double());
        // Written as a negated range test so that a NaN index, for which every comparison is
        // false, is rejected too. In the message the clamp keeps huge indexes within what long
        // long can hold.
        if (!(i >= 1 && i <= static_cast<double>(a.size())))
            throw ScriptError(e.pos, "array index " + std::to_string(static_cast<long long>(std::clamp(i, -1e18, 1e18))) +
                                         " out of range 1.." + std::to_string(a.size()));
        // The element is copied out, because the reference a depends on base, which ends with this
        // block. Script indexes count from 1, hence the minus one.
        return a[static_cast<size_t>(i) - 1];
    }
    }
    return Value::nil();
}

Value Interpreter::binary(const Expr& e)
{
    BinaryOp op = e.binary_op;
    if (op == BinaryOp::logical_and || op == BinaryOp::logical_or) {
        // Short-circuit, as the host evaluates them.
        auto check = [&](const Value& v) {
            if (!v.is_logical())
                throw ScriptError(e.pos, std::string("type mismatch: ") + op_text(op) + " needs logical values, not " +
                                             kind_name(v));
        };
        Value a = evaluate(*e.operands[0]);
        check(a);
        // One test serves both operators: .OR. is settled by a true left side, .AND. by a false
        // one. The right side is then neither run nor type-checked, so .F. .AND. 5 gives .F. while
        // .T. .AND. 5 is an error.
        if (a.as_logical() == (op == BinaryOp::logical_or))
            return a;
        Value b = evaluate(*e.operands[1]);
        check(b);
        return b;
    }
    // All other operators evaluate both sides, left first, before any type is checked, so calls in
    // the right operand run even when the types turn out not to match.
    Value a = evaluate(*e.operands[0]);
    Value b = evaluate(*e.operands[1]);
    if (is_comparison(op))
        return compare(e, a, b);
    return arithmetic(e, a, b);
}

}  // namespace dosgfx
