// Arrays: ARRAY AADD ASIZE ADEL AINS AFILL ACOPY ACLONE ASCAN ASORT AEVAL
// ATAIL. An array argument is shared with the caller, so the functions that
// change one change the caller's; a code block given to ASCAN, ASORT or
// AEVAL may change the array too, and what it leaves is used as it stands.
#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "rtl/builtins_support.h"

namespace dosgfx {

namespace {

void check_growth(size_t elements)
{
    checked_array_size(static_cast<double>(elements));
}

// ARRAY(n1 [, n2 ...]): n1 elements, each an array of n2, and so on, with
// NIL at the bottom.
Value make_array(const Args& args, size_t level)
{
    size_t count = static_cast<size_t>(std::max(int_arg(args, static_cast<int>(level) + 1), 0));
    Array elements(count);
    if (level + 1 < args.size())
        for (Value& element : elements)
            element = make_array(args, level + 1);
    return Value::array(std::move(elements));
}

Value array(BuiltinContext&, const Args& args)
{
    if (args.empty())
        argument_error(1, "numeric");
    double total = 1;
    for (size_t i = 0; i < args.size(); ++i) {
        double n = number_arg(args, static_cast<int>(i) + 1);
        if (n < 0)
            bound_error("a dimension of " + std::to_string(to_int(n)) + " elements");
        total *= std::max(std::trunc(n), 1.0);
        checked_array_size(total);
    }
    return make_array(args, 0);
}

Value aadd(BuiltinContext&, const Args& args)
{
    Array& a = array_arg(args, 1);
    check_growth(a.size() + 1);
    Value v = given(args, 2) ? args[1] : Value();
    a.push_back(v);
    return v;
}

Value asize(BuiltinContext&, const Args& args)
{
    Array& a = array_arg(args, 1);
    a.resize(checked_array_size(std::trunc(number_arg(args, 2))));
    return args[0];
}

// The 0-based index of a position argument that lies inside the array.
std::optional<size_t> inside(const Array& a, const Args& args, int n)
{
    int pos = int_arg(args, n);
    if (pos < 1 || static_cast<size_t>(pos) > a.size())
        return std::nullopt;
    return static_cast<size_t>(pos - 1);
}

// ADEL(a, pos): the elements after pos move up one; the last becomes NIL.
Value adel(BuiltinContext&, const Args& args)
{
    Array& a = array_arg(args, 1);
    if (std::optional<size_t> i = inside(a, args, 2)) {
        std::move(a.begin() + static_cast<long>(*i) + 1, a.end(), a.begin() + static_cast<long>(*i));
        a.back() = Value();
    }
    return args[0];
}

// AINS(a, pos): the elements from pos move down one (the last falls off);
// pos becomes NIL.
Value ains(BuiltinContext&, const Args& args)
{
    Array& a = array_arg(args, 1);
    if (std::optional<size_t> i = inside(a, args, 2)) {
        std::move_backward(a.begin() + static_cast<long>(*i), a.end() - 1, a.end());
        a[*i] = Value();
    }
    return args[0];
}

// The range [start, start + count) of an array that optional arguments n
// (start, from 1) and n + 1 (count) give, cut to the array.
struct Range {
    size_t first = 0;
    size_t count = 0;
};

Range range_arg(size_t size, const Args& args, int n)
{
    int64_t start = optional_int(args, n).value_or(1);
    if (start < 1)
        start = 1;
    if (static_cast<uint64_t>(start) > size)
        return {size, 0};
    size_t available = size - static_cast<size_t>(start - 1);
    int64_t count = given(args, n + 1) ? std::max(int_arg(args, n + 1), 0) : static_cast<int64_t>(available);
    return {static_cast<size_t>(start - 1), std::min(available, static_cast<size_t>(count))};
}

Value afill(BuiltinContext&, const Args& args)
{
    Array& a = array_arg(args, 1);
    Value v = given(args, 2) ? args[1] : Value();
    Range r = range_arg(a.size(), args, 3);
    std::fill_n(a.begin() + static_cast<long>(r.first), r.count, v);
    return args[0];
}

// ACOPY(source, target [, start [, count [, target start]]]): copies into
// the elements target already has; returns target.
Value acopy(BuiltinContext&, const Args& args)
{
    const Array& source = array_arg(args, 1);
    Array& target = array_arg(args, 2);
    Range from = range_arg(source.size(), args, 3);
    int64_t to = std::max(optional_int(args, 5).value_or(1), 1);
    if (static_cast<uint64_t>(to) > target.size())
        return args[1];
    size_t count = std::min(from.count, target.size() - static_cast<size_t>(to - 1));
    // Through a copy of the slice, as source and target may be one array.
    Array slice(source.begin() + static_cast<long>(from.first),
                source.begin() + static_cast<long>(from.first + count));
    std::copy(slice.begin(), slice.end(), target.begin() + (to - 1));
    return args[1];
}

// ACLONE: a new array with new copies of the nested arrays; an array that
// holds itself (or one that holds it) is cloned once, so the copy has the
// same shape and the clone ends. The nesting is walked with a list of its
// own, so however deep it goes the call stack does not.
Value aclone(BuiltinContext&, const Args& args)
{
    const Value* v = arg(args, 1);
    if (v == nullptr || !v->is_array())
        return Value();
    std::unordered_map<const Array*, Value> copies;
    std::vector<std::pair<const Array*, Array*>> to_fill;
    auto copy_of = [&](const Value& element) {
        if (!element.is_array())
            return element;
        const Array* source = &element.as_array();
        if (auto it = copies.find(source); it != copies.end())
            return it->second;
        Value copy = Value::array(Array(source->size()));
        copies.emplace(source, copy);
        to_fill.emplace_back(source, &copy.as_array());
        return copy;
    };
    Value root = copy_of(*v);
    while (!to_fill.empty()) {
        auto [source, target] = to_fill.back();
        to_fill.pop_back();
        for (size_t i = 0; i < source->size(); ++i)
            (*target)[i] = copy_of((*source)[i]);
    }
    return root;
}

// The = of ASCAN: strings as the = operator compares them (with SET EXACT
// off an element matches a value it starts with; with it on, trailing
// spaces aside they must be equal), other values of the same type by value.
bool scan_match(const Value& element, const Value& value, bool exact)
{
    if (element.type() != value.type())
        return false;
    switch (value.type()) {
    case Value::Type::character: {
        std::string_view e = element.as_string();
        std::string_view v = value.as_string();
        if (!exact)
            return e.substr(0, v.size()) == v && e.size() >= v.size();
        auto trimmed = [](std::string_view s) {
            size_t end = s.find_last_not_of(' ');
            return end == std::string_view::npos ? std::string_view() : s.substr(0, end + 1);
        };
        return trimmed(e) == trimmed(v);
    }
    case Value::Type::array:
        return &element.as_array() == &value.as_array();
    default:
        return element == value;
    }
}

bool truthy(const Value& v)
{
    return v.is_logical() && v.as_logical();
}

// ASCAN(a, value or block [, start [, count]]): the position of the first
// element that matches (or for which the block gives .T.), or 0.
Value ascan(BuiltinContext& context, const Args& args)
{
    Array& a = array_arg(args, 1);
    Range r = range_arg(a.size(), args, 3);
    const Value* wanted = arg(args, 2);
    Value none;
    if (wanted == nullptr)
        wanted = &none;
    if (wanted->is_block()) {
        const CodeBlock& block = block_arg(args, 2);
        Args call(1);
        for (size_t i = r.first; i < r.first + r.count && i < a.size(); ++i) {
            call[0] = a[i];
            if (truthy(block.eval(call)))
                return Value::integer(static_cast<int64_t>(i) + 1);
        }
        return Value::integer(0);
    }
    for (size_t i = r.first; i < r.first + r.count; ++i)
        if (scan_match(a[i], *wanted, context.state.exact()))
            return Value::integer(static_cast<int64_t>(i) + 1);
    return Value::integer(0);
}

// The order of ASORT without a block: numbers, dates, logicals (.F. first)
// and strings (byte by byte, a prefix first) among themselves; values of
// different types by type, arrays and blocks first, then strings,
// logicals, dates, numbers, and NIL last.
int type_rank(Value::Type type)
{
    switch (type) {
    case Value::Type::array: return 0;
    case Value::Type::block: return 1;
    case Value::Type::object: return 0;
    case Value::Type::character: return 2;
    case Value::Type::logical: return 3;
    case Value::Type::date: return 4;
    case Value::Type::numeric: return 5;
    case Value::Type::nil: return 6;
    }
    return 6;
}

bool natural_less(const Value& a, const Value& b)
{
    if (a.type() != b.type())
        return type_rank(a.type()) < type_rank(b.type());
    switch (a.type()) {
    case Value::Type::character: return a.as_string() < b.as_string();
    case Value::Type::numeric: return a.as_double() < b.as_double();
    case Value::Type::date: return a.as_date() < b.as_date();
    case Value::Type::logical: return !a.as_logical() && b.as_logical();
    default: return false;
    }
}

// A stable merge sort that stays inside its buffers whatever the order it is
// given says (a block may answer anything, even differently each time). It
// sorts positions, which move cheaply, and puts the values in order once.
template <typename Less>
void merge_sort(std::vector<Value>& items, Less less)
{
    uint32_t n = static_cast<uint32_t>(items.size());
    std::vector<uint32_t> order(n);
    for (uint32_t i = 0; i < n; ++i)
        order[i] = i;
    auto before = [&](uint32_t x, uint32_t y) { return less(items[x], items[y]); };
    constexpr uint32_t run = 16;
    // Insertion sort of short runs, every step bounded by the run's start.
    for (uint32_t start = 0; start < n; start += run) {
        uint32_t end = std::min(start + run, n);
        for (uint32_t i = start + 1; i < end; ++i) {
            uint32_t v = order[i];
            uint32_t j = i;
            while (j > start && before(v, order[j - 1])) {
                order[j] = order[j - 1];
                --j;
            }
            order[j] = v;
        }
    }
    std::vector<uint32_t> buffer(n);
    for (uint32_t width = run; width < n; width *= 2) {
        for (uint32_t lo = 0; lo < n; lo += 2 * width) {
            uint32_t mid = std::min(lo + width, n);
            uint32_t hi = std::min(lo + 2 * width, n);
            uint32_t i = lo, j = mid, k = lo;
            // Runs already in order (the common case of sorted input) cost
            // one comparison.
            if (mid < hi && !before(order[mid], order[mid - 1])) {
                std::copy(order.begin() + lo, order.begin() + hi, buffer.begin() + lo);
                continue;
            }
            while (i < mid && j < hi)
                buffer[k++] = before(order[j], order[i]) ? order[j++] : order[i++];
            while (i < mid)
                buffer[k++] = order[i++];
            while (j < hi)
                buffer[k++] = order[j++];
        }
        order.swap(buffer);
    }
    std::vector<Value> sorted;
    sorted.reserve(n);
    for (uint32_t i : order)
        sorted.push_back(std::move(items[i]));
    items.swap(sorted);
}

// ASORT(a [, start [, count [, block]]]): the block gets two elements and
// gives .T. when the first belongs before the second. The range is sorted
// as a copy and put back once sorted, so an error in the block leaves the
// array as it was.
Value asort(BuiltinContext&, const Args& args)
{
    Array& a = array_arg(args, 1);
    Range r = range_arg(a.size(), args, 2);
    if (r.count < 2)
        return args[0];
    std::vector<Value> items(a.begin() + static_cast<long>(r.first),
                             a.begin() + static_cast<long>(r.first + r.count));
    // An order that is not a block is left out: the natural order.
    if (given(args, 4) && args[3].is_block() && args[3].as_block()) {
        const CodeBlock& block = *args[3].as_block();
        Args pair(2);
        merge_sort(items, [&](const Value& x, const Value& y) {
            pair[0] = x;
            pair[1] = y;
            return truthy(block.eval(pair));
        });
    } else {
        merge_sort(items, natural_less);
    }
    // A block may have changed the array's size meanwhile.
    for (size_t i = 0; i < items.size() && r.first + i < a.size(); ++i)
        a[r.first + i] = std::move(items[i]);
    return args[0];
}

// AEVAL(a, block [, start [, count]]): the block gets each element and its
// position; returns the array.
Value aeval(BuiltinContext&, const Args& args)
{
    Array& a = array_arg(args, 1);
    const CodeBlock& block = block_arg(args, 2);
    Range r = range_arg(a.size(), args, 3);
    Args call(2);
    for (size_t i = r.first; i < r.first + r.count && i < a.size(); ++i) {
        call[0] = a[i];
        call[1] = Value::integer(static_cast<int64_t>(i) + 1);
        block.eval(call);
    }
    return args[0];
}

Value atail(BuiltinContext&, const Args& args)
{
    const Array& a = array_arg(args, 1);
    return a.empty() ? Value() : a.back();
}

constexpr Builtin table[] = {
    {"ARRAY", array, OddAnswer::nil}, {"AADD", aadd},     {"ASIZE", asize, OddAnswer::nil},   {"ADEL", adel, OddAnswer::first_array},   {"AINS", ains, OddAnswer::first_array},
    {"AFILL", afill}, {"ACOPY", acopy, OddAnswer::nil},   {"ACLONE", aclone}, {"ASCAN", ascan, OddAnswer::zero}, {"ASORT", asort, OddAnswer::first_array},
    {"AEVAL", aeval}, {"ATAIL", atail, OddAnswer::nil},
};

}  // namespace

std::span<const Builtin> array_builtins()
{
    return table;
}

}  // namespace dosgfx
