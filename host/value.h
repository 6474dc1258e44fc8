// Values of the host language: NIL, character (bytes, zeros allowed),
// numeric (integer or double), logical, array, date and code block.
//
// A Value is small and copied by value: numbers, logicals and dates are held
// in place; strings, arrays and blocks are shared, reference-counted objects
// (a string is copied when it is changed while shared; an array is shared,
// as the language shares arrays). Every string and array counts against one
// memory budget (value_memory_limit); passing it raises the host's "memory
// exhausted" error instead of letting the process grow without end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dosgfx {

class Value;
using Array = std::vector<Value>;

// A code block's compiled form belongs to the language; the host holds it
// and runs it through this interface (EVAL, AEVAL, ASORT, ...), knowing
// nothing else of the language.
struct CodeBlock {
    virtual ~CodeBlock() = default;
    // Runs the block with `args` as its parameters and returns the value of
    // its last expression; the language's errors pass through.
    virtual Value eval(const std::vector<Value>& args) const = 0;
};

// The most digits after the point a number keeps for display; arithmetic
// that would give more (a product of many decimals) keeps this many.
inline constexpr int max_number_decimals = 64;

// A number remembers whether it was made as an integer, as the host's
// console prints integers and doubles differently.
struct Number {
    double value = 0;
    bool integer = true;
    int decimals = 0;  // digits after the point for display of a double
    bool operator==(const Number&) const = default;
};

namespace value_detail {
struct Object;
}

class Value {
public:
    enum class Type : uint8_t { nil, character, numeric, logical, array, date, block };

    Value() = default;
    Value(const Value& other) : type_(other.type_), payload_(other.payload_)
    {
        if (holds_object())
            retain();
    }
    Value(Value&& other) noexcept : type_(other.type_), payload_(other.payload_) { other.type_ = Type::nil; }
    Value& operator=(const Value& other)
    {
        Value copy(other);
        swap(copy);
        return *this;
    }
    Value& operator=(Value&& other) noexcept
    {
        Value moved(std::move(other));
        swap(moved);
        return *this;
    }
    ~Value()
    {
        if (holds_object())
            release();
    }
    void swap(Value& other) noexcept
    {
        std::swap(type_, other.type_);
        std::swap(payload_, other.payload_);
    }

    static Value nil() { return Value(); }
    static Value string(std::string bytes);
    static Value integer(int64_t n)
    {
        Value v;
        v.type_ = Type::numeric;
        v.payload_.number = Number{static_cast<double>(n), true, 0};
        return v;
    }
    static Value number(double d, int decimals = -1);
    // A number exactly as given, its decimals limited to max_number_decimals.
    static Value number(const Number& n)
    {
        Value v;
        v.type_ = Type::numeric;
        v.payload_.number = n;
        if (n.decimals > max_number_decimals)
            v.payload_.number.decimals = max_number_decimals;
        return v;
    }
    static Value logical(bool b)
    {
        Value v;
        v.type_ = Type::logical;
        v.payload_.logical = b;
        return v;
    }
    static Value array(Array elements);
    // A date as its Julian day number; 0 is the empty date.
    static Value date(int32_t julian_day)
    {
        Value v;
        v.type_ = Type::date;
        v.payload_.date = julian_day;
        return v;
    }
    static Value block(std::shared_ptr<const CodeBlock> code);

    Type type() const { return type_; }
    bool is_nil() const { return type_ == Type::nil; }
    bool is_string() const { return type_ == Type::character; }
    bool is_number() const { return type_ == Type::numeric; }
    bool is_logical() const { return type_ == Type::logical; }
    bool is_array() const { return type_ == Type::array; }
    bool is_date() const { return type_ == Type::date; }
    bool is_block() const { return type_ == Type::block; }

    // The accessors of the wrong type: as_string/as_array/as_block throw
    // std::logic_error; the others give zero or false.
    const std::string& as_string() const;
    // The string to change in place; a shared one is copied first.
    std::string& as_string();
    const Number& as_number() const { return type_ == Type::numeric ? payload_.number : zero_number; }
    double as_double() const { return type_ == Type::numeric ? payload_.number.value : 0.0; }
    bool as_logical() const { return type_ == Type::logical && payload_.logical; }
    const Array& as_array() const;
    Array& as_array();
    int32_t as_date() const { return type_ == Type::date ? payload_.date : 0; }
    const std::shared_ptr<const CodeBlock>& as_block() const;

    // The shared object of a string, array or block; null for the others.
    // Two arrays are the same array when their identities are equal.
    const void* identity() const { return holds_object() ? payload_.object : nullptr; }
    // How many values share this one's object (1 for an unshared one).
    uint32_t share_count() const;

    bool operator==(const Value& other) const;

private:
    bool holds_object() const
    {
        return type_ == Type::character || type_ == Type::array || type_ == Type::block;
    }
    void retain() const;
    void release();

    static const Number zero_number;
    friend void release_value_cycles();

    union Payload {
        Number number;
        value_detail::Object* object;
        bool logical;
        int32_t date;
        Payload() : number() {}
    };

    Type type_ = Type::nil;
    Payload payload_;
};

std::string_view type_name(Value::Type type);

// The memory budget of all strings and arrays, in bytes (process-wide).
inline constexpr size_t default_value_memory_limit = size_t{64} << 20;
size_t value_memory_limit();
void set_value_memory_limit(size_t bytes);
size_t value_memory_used();

// Arrays and blocks can refer to themselves (a := {}; a[1] := a): such a
// ring is never freed by counting. Empties every array still alive and lets
// the language forget what its blocks captured, so what a finished program
// left behind is freed. Only for when no program runs any more.
void release_value_cycles();

// Registers how the language breaks the rings its blocks hold (called by
// release_value_cycles).
void set_block_cycle_breaker(void (*breaker)());

}  // namespace dosgfx
