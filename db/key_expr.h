// The expressions an index file or a relation stores as text (a key such as
// UPPER(LAST)+STR(AGE,3), a FOR condition), read and run without the
// language: fields of the table, literals, the operators of such keys and
// calls of the runtime's functions by name.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/value.h"

namespace dosgfx {
class Host;
}

namespace dosgfx::db {

class KeyExpr {
public:
    // What a name stands for: a field's value, or false when there is
    // none; and a numeric field's width and decimals (STR() of a field is
    // as wide as the field).
    struct Fields {
        virtual ~Fields() = default;
        virtual bool field(std::string_view alias, std::string_view name, Value& out) = 0;
        virtual bool width(std::string_view alias, std::string_view name, int& width, int& decimals) = 0;
    };

    // Raises DbError when the text is no expression of this form.
    static KeyExpr parse(std::string_view text);
    KeyExpr() = default;

    bool empty() const { return root_ == nullptr; }
    const std::string& text() const { return text_; }
    // A single field's name when the expression is just that field.
    std::string single_field() const;

    Value eval(Host& host, Fields& fields) const;

    struct Node;

private:
    std::string text_;
    std::shared_ptr<const Node> root_;
};

}  // namespace dosgfx::db
