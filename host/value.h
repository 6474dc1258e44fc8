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

// An object of one of the runtime's classes (Error, Get, TBrowse, ...): it
// answers messages by name. The host holds it; the language sends to it
// through the host's __SEND.
struct ObjectBody {
    virtual ~ObjectBody() = default;
    // The class's name, as CLASSNAME gives it ("ERROR").
    virtual std::string_view class_name() const = 0;
    // The answer to a message (upper case; an assignment to an instance
    // variable is its name after "_", with the value as its argument) sent
    // to `self`, the value that holds this object (what a method that
    // gives its object back gives). Raises HostError for a message the
    // class does not understand.
    virtual Value send(const Value& self, std::string_view message, const std::vector<Value>& args) = 0;
};

// The most digits after the point a number keeps for display; arithmetic
// that would give more (a product of many decimals) keeps this many.
inline constexpr int max_number_decimals = 64;

// The widest integer part a number remembers for display.
inline constexpr int max_number_width = 255;

// A number remembers whether it was made as an integer, as the host's
// console prints integers and doubles differently, and the columns its
// integer part is shown in when it was made with a width of its own (a
// literal of ten or more digits, VAL, DAY, YEAR, ...); 0 is the width of its
// size (10, or 20 for a large one), which every computed number takes.
struct Number {
    double value = 0;
    bool integer = true;
    int decimals = 0;  // digits after the point for display of a double
    int width = 0;     // columns of the integer part, sign included; 0: by size
    bool operator==(const Number&) const = default;
};

namespace value_detail {
// The head of every shared object (string, array, block).
struct Object {
    uint32_t refs = 1;
    size_t charged = 0;  // bytes taken from the budget for this object
};
}

class Value {
public:
    enum class Type : uint8_t { nil, character, numeric, logical, array, date, block, object };
    static_assert(static_cast<int>(Type::object) < 8, "a type is three bits (object_type)");

#if defined(__GNUC__)
#define DOSGFX_VALUE_INLINE [[gnu::always_inline]] inline
#else
#define DOSGFX_VALUE_INLINE inline
#endif

    Value() = default;
    DOSGFX_VALUE_INLINE Value(const Value& other) : meta_(other.meta_), payload_(other.payload_)
    {
        if (holds_object())
            ++payload_.object->refs;
    }
    DOSGFX_VALUE_INLINE Value(Value&& other) noexcept : meta_(other.meta_), payload_(other.payload_)
    {
        other.meta_ = 0;
    }
    DOSGFX_VALUE_INLINE Value& operator=(const Value& other)
    {
        // Read the other first: freeing this one's object may free the
        // array that holds the other.
        uint64_t meta = other.meta_;
        Payload payload = other.payload_;
        if (object_type(meta))
            ++payload.object->refs;
        if (holds_object())
            release();
        meta_ = meta;
        payload_ = payload;
        return *this;
    }
    DOSGFX_VALUE_INLINE Value& operator=(Value&& other) noexcept
    {
        if (this == &other)
            return *this;
        uint64_t meta = other.meta_;
        Payload payload = other.payload_;
        other.meta_ = 0;
        if (holds_object())
            release();
        meta_ = meta;
        payload_ = payload;
        return *this;
    }
    DOSGFX_VALUE_INLINE ~Value()
    {
        if (holds_object())
            release();
    }
    void swap(Value& other) noexcept
    {
        std::swap(meta_, other.meta_);
        std::swap(payload_, other.payload_);
    }

    static Value nil() { return Value(); }
    static Value string(std::string bytes);
    static Value integer(int64_t n)
    {
        Value v;
        v.meta_ = numeric_meta(true, 0);
        v.payload_.number = static_cast<double>(n);
        return v;
    }
    static Value number(double d, int decimals = -1);
    // A number exactly as given, its decimals limited to max_number_decimals.
    DOSGFX_VALUE_INLINE static Value number(const Number& n)
    {
        Value v;
        v.meta_ = numeric_meta(n.integer, n.decimals, n.width);
        v.payload_.number = n.value;
        return v;
    }
    // An integer number (no decimals to keep): the language's fast paths.
    bool is_integer_number() const { return meta_ == numeric_meta(true, 0); }
    // Changes the value of an integer number in place, keeping its kind.
    void set_integer_value(double d) { payload_.number = d; }
    // Makes this value the integer number d (whole and exact), in place.
    DOSGFX_VALUE_INLINE void set_integer(double d)
    {
        if (holds_object())
            release();
        meta_ = numeric_meta(true, 0);
        payload_.number = d;
    }
    // The value of a number known to be one (no check).
    double number_value() const { return payload_.number; }
    // Makes this value NIL, in place.
    DOSGFX_VALUE_INLINE void clear()
    {
        if (holds_object())
            release();
        meta_ = 0;
        payload_.number = 0.0;
    }
    // Makes this value the logical b, in place.
    DOSGFX_VALUE_INLINE void set_logical(bool b)
    {
        if (holds_object())
            release();
        meta_ = static_cast<uint64_t>(Type::logical);
        payload_.logical = b ? 1 : 0;
    }
    // Makes this value the number given, in place.
    DOSGFX_VALUE_INLINE void set_number(double d, bool integer, int decimals)
    {
        if (holds_object())
            release();
        meta_ = numeric_meta(integer, decimals);
        payload_.number = d;
    }
    static Value logical(bool b)
    {
        Value v;
        v.meta_ = static_cast<uint64_t>(Type::logical);
        v.payload_.logical = b ? 1 : 0;
        return v;
    }
    static Value array(Array elements);
    // A date as its Julian day number; 0 is the empty date.
    static Value date(int32_t julian_day)
    {
        Value v;
        v.meta_ = static_cast<uint64_t>(Type::date);
        v.payload_.date = julian_day;
        return v;
    }
    static Value block(std::shared_ptr<const CodeBlock> code);
    static Value object(std::shared_ptr<ObjectBody> body);

    Type type() const { return static_cast<Type>(meta_ & 0xFF); }
    bool is_nil() const { return type() == Type::nil; }
    bool is_string() const { return type() == Type::character; }
    bool is_number() const { return type() == Type::numeric; }
    bool is_logical() const { return type() == Type::logical; }
    bool is_array() const { return type() == Type::array; }
    bool is_date() const { return type() == Type::date; }
    bool is_block() const { return type() == Type::block; }
    bool is_object() const { return type() == Type::object; }

    // The accessors of the wrong type: as_string/as_array/as_block throw
    // std::logic_error; the others give zero or false.
    const std::string& as_string() const;
    // The string to change in place; a shared one is copied first.
    std::string& as_string();
    Number as_number() const
    {
        if (!is_number())
            return Number{};
        return Number{payload_.number, number_is_integer(), number_decimals(), number_width()};
    }
    double as_double() const { return is_number() ? payload_.number : 0.0; }
    bool number_is_integer() const { return ((meta_ >> 8) & 1) != 0; }
    int number_decimals() const { return static_cast<int>((meta_ >> 16) & 0xFFFF); }
    int number_width() const { return static_cast<int>((meta_ >> 32) & 0xFFFF); }
    bool as_logical() const { return is_logical() && payload_.logical != 0; }
    const Array& as_array() const;
    Array& as_array();
    // The elements of a value known to be an array (the language's
    // element access, after its own check): no check, no recharge.
    DOSGFX_VALUE_INLINE const Array& array_items() const;
    int32_t as_date() const { return is_date() ? payload_.date : 0; }
    const std::shared_ptr<const CodeBlock>& as_block() const;
    // The object of an object value; throws std::logic_error for another.
    const std::shared_ptr<ObjectBody>& as_object() const;

    // The shared object of a string, array or block; null for the others.
    // Two arrays are the same array when their identities are equal.
    const void* identity() const { return holds_object() ? payload_.object : nullptr; }
    // How many values share this one's object (1 for an unshared one).
    uint32_t share_count() const;

    bool operator==(const Value& other) const;

private:
    // meta_: the type in bits 0-7; for a number, bit 8 the integer flag,
    // bits 16-31 the decimals and bits 32-47 the width (0 for the width of
    // its size). One word, so that a value is written and read as two whole
    // words.
    static constexpr uint64_t numeric_meta(bool integer, int decimals, int width = 0)
    {
        int d = decimals < 0 ? 0 : decimals > max_number_decimals ? max_number_decimals : decimals;
        int w = width < 0 ? 0 : width > max_number_width ? max_number_width : width;
        return static_cast<uint64_t>(Type::numeric) | (integer ? 0x100u : 0u) | (static_cast<uint64_t>(d) << 16) |
               (static_cast<uint64_t>(w) << 32);
    }
    // A type that holds a shared object: character, array, block or
    // object, as bits of one mask (one shift instead of four comparisons).
    static constexpr unsigned object_types = 1u << static_cast<unsigned>(Type::character) |
                                             1u << static_cast<unsigned>(Type::array) |
                                             1u << static_cast<unsigned>(Type::block) |
                                             1u << static_cast<unsigned>(Type::object);
    static bool object_type(uint64_t meta) { return ((object_types >> (meta & 0x7)) & 1u) != 0; }
    bool holds_object() const { return object_type(meta_); }
    void retain() const { ++payload_.object->refs; }
    DOSGFX_VALUE_INLINE void release()
    {
        if (--payload_.object->refs == 0)
            destroy();
    }
    [[gnu::noinline]] void destroy();

    friend void release_value_cycles();

    union Payload {
        double number;
        value_detail::Object* object;
        int64_t logical;
        int32_t date;
    };

    uint64_t meta_ = 0;
    Payload payload_{0.0};
};

namespace value_detail {
// The part of an array's object that the inline accessors read.
struct ArrayHead : Object {
    Array items;
};
}  // namespace value_detail

DOSGFX_VALUE_INLINE const Array& Value::array_items() const
{
    return static_cast<const value_detail::ArrayHead*>(payload_.object)->items;
}

std::string_view type_name(Value::Type type);

// The decimals a number computed by /, %, ** and ^ (and a number made
// without decimals of its own) carries: SET DECIMALS, which the runtime
// library's SET changes and the language reads as it divides. One setting
// for the thread, as the memory budget is one for the process.
inline constexpr int default_set_decimals = 2;
namespace value_detail {
// Digits after the point that the host gives a computed number when nobody
// asked for any (its SET DECIMALS default).
extern constinit thread_local int decimals_setting;
}
inline int set_decimals()
{
    return value_detail::decimals_setting;
}
void set_set_decimals(int decimals);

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
