// Values of the host language: NIL, character (bytes, zeros allowed),
// numeric (integer or double), logical, array, date and code block.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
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

// A number remembers whether it was made as an integer, as the host's
// console prints integers and doubles differently.
struct Number {
    double value = 0;
    bool integer = true;
    int decimals = 0;  // digits after the point for display of a double
    bool operator==(const Number&) const = default;
};

class Value {
public:
    enum class Type : uint8_t { nil, character, numeric, logical, array, date, block };

    Value() = default;
    static Value nil() { return Value(); }
    static Value string(std::string bytes) { Value v; v.data_ = std::move(bytes); return v; }
    static Value integer(int64_t n) { Value v; v.data_ = Number{static_cast<double>(n), true, 0}; return v; }
    static Value number(double d, int decimals = -1);
    static Value logical(bool b) { Value v; v.data_ = b; return v; }
    static Value array(Array elements) { Value v; v.data_ = std::make_shared<Array>(std::move(elements)); return v; }
    // A date as its Julian day number; 0 is the empty date.
    static Value date(int32_t julian_day) { Value v; v.data_ = Date{julian_day}; return v; }
    static Value block(std::shared_ptr<const CodeBlock> code) { Value v; v.data_ = std::move(code); return v; }

    Type type() const { return static_cast<Type>(data_.index()); }
    bool is_nil() const { return type() == Type::nil; }
    bool is_string() const { return type() == Type::character; }
    bool is_number() const { return type() == Type::numeric; }
    bool is_logical() const { return type() == Type::logical; }
    bool is_array() const { return type() == Type::array; }
    bool is_date() const { return type() == Type::date; }
    bool is_block() const { return type() == Type::block; }

    const std::string& as_string() const { return std::get<std::string>(data_); }
    std::string& as_string() { return std::get<std::string>(data_); }
    const Number& as_number() const { return std::get<Number>(data_); }
    double as_double() const { return std::get<Number>(data_).value; }
    bool as_logical() const { return std::get<bool>(data_); }
    const Array& as_array() const { return *std::get<std::shared_ptr<Array>>(data_); }
    Array& as_array() { return *std::get<std::shared_ptr<Array>>(data_); }
    int32_t as_date() const { return std::get<Date>(data_).julian_day; }
    const std::shared_ptr<const CodeBlock>& as_block() const { return std::get<std::shared_ptr<const CodeBlock>>(data_); }

    bool operator==(const Value& other) const;

private:
    struct Date {
        int32_t julian_day = 0;
    };
    std::variant<std::monostate, std::string, Number, bool, std::shared_ptr<Array>, Date,
                 std::shared_ptr<const CodeBlock>>
        data_;
};

std::string_view type_name(Value::Type type);

}  // namespace dosgfx
