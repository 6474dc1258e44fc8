#include "host/value.h"

namespace dosgfx {

namespace {

// Digits after the point that the host gives a computed number when nobody
// asked for any (its SET DECIMALS default).
constexpr int default_decimals = 2;

}  // namespace

Value Value::number(double d, int decimals)
{
    Value v;
    v.data_ = Number{d, false, decimals < 0 ? default_decimals : decimals};
    return v;
}

bool Value::operator==(const Value& other) const
{
    if (type() != other.type())
        return false;
    switch (type()) {
    case Type::nil:
        return true;
    case Type::character:
        return as_string() == other.as_string();
    case Type::numeric:
        // Numbers are equal by value; how they print does not matter.
        return as_double() == other.as_double();
    case Type::logical:
        return as_logical() == other.as_logical();
    case Type::array: {
        const Array& a = as_array();
        const Array& b = other.as_array();
        if (&a == &b)
            return true;
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (!(a[i] == b[i]))
                return false;
        return true;
    }
    case Type::date:
        return as_date() == other.as_date();
    case Type::block:
        return as_block() == other.as_block();
    }
    return false;
}

std::string_view type_name(Value::Type type)
{
    switch (type) {
    case Value::Type::nil:
        return "NIL";
    case Value::Type::character:
        return "character";
    case Value::Type::numeric:
        return "numeric";
    case Value::Type::logical:
        return "logical";
    case Value::Type::array:
        return "array";
    case Value::Type::date:
        return "date";
    case Value::Type::block:
        return "block";
    }
    return "unknown";
}

}  // namespace dosgfx
