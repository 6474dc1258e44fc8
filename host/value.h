// Values of the host language: NIL, character (bytes, zeros allowed),
// numeric (integer or double), logical and array.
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
    enum class Type : uint8_t { nil, character, numeric, logical, array };

    Value() = default;
    static Value nil() { return Value(); }
    static Value string(std::string bytes) { Value v; v.data_ = std::move(bytes); return v; }
    static Value integer(int64_t n) { Value v; v.data_ = Number{static_cast<double>(n), true, 0}; return v; }
    static Value number(double d, int decimals = -1);
    static Value logical(bool b) { Value v; v.data_ = b; return v; }
    static Value array(Array elements) { Value v; v.data_ = std::make_shared<Array>(std::move(elements)); return v; }

    Type type() const { return static_cast<Type>(data_.index()); }
    bool is_nil() const { return type() == Type::nil; }
    bool is_string() const { return type() == Type::character; }
    bool is_number() const { return type() == Type::numeric; }
    bool is_logical() const { return type() == Type::logical; }
    bool is_array() const { return type() == Type::array; }

    const std::string& as_string() const { return std::get<std::string>(data_); }
    std::string& as_string() { return std::get<std::string>(data_); }
    const Number& as_number() const { return std::get<Number>(data_); }
    double as_double() const { return std::get<Number>(data_).value; }
    bool as_logical() const { return std::get<bool>(data_); }
    const Array& as_array() const { return *std::get<std::shared_ptr<Array>>(data_); }
    Array& as_array() { return *std::get<std::shared_ptr<Array>>(data_); }

    bool operator==(const Value& other) const;

private:
    std::variant<std::monostate, std::string, Number, bool, std::shared_ptr<Array>> data_;
};

std::string_view type_name(Value::Type type);

}  // namespace dosgfx
