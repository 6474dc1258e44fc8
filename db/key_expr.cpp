#include "db/key_expr.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

#include "db/errors.h"
#include "host/ascii.h"
#include "host/host.h"

namespace dosgfx::db {

struct KeyExpr::Node {
    enum class Kind { literal, name, call, unary, binary } kind = Kind::literal;
    Value value;
    std::string alias;  // of a name
    std::string name;   // a name, a function, an operator
    std::vector<std::shared_ptr<const Node>> args;
};

namespace {

using NodePtr = std::shared_ptr<const KeyExpr::Node>;
using Node = KeyExpr::Node;

std::string upper(std::string_view s)
{
    std::string out;
    for (char c : s)
        out += static_cast<char>(ascii_upper(static_cast<unsigned char>(c)));
    return out;
}

class Reader {
public:
    explicit Reader(std::string_view text) : s_(text) {}

    NodePtr whole()
    {
        NodePtr n = disjunction();
        blanks();
        if (at_ < s_.size())
            error("unexpected text");
        return n;
    }

private:
    [[noreturn]] void error(const std::string& why)
    {
        fail(gen::corruption, sub::corruption, "expression \"" + std::string(s_) + "\": " + why);
    }
    void blanks()
    {
        while (at_ < s_.size() && (s_[at_] == ' ' || s_[at_] == '\t'))
            ++at_;
    }
    bool accept(std::string_view op)
    {
        blanks();
        if (s_.substr(at_, op.size()).size() == op.size() && upper(s_.substr(at_, op.size())) == upper(op)) {
            at_ += op.size();
            return true;
        }
        return false;
    }
    static NodePtr binary(std::string op, NodePtr a, NodePtr b)
    {
        auto n = std::make_shared<Node>();
        n->kind = Node::Kind::binary;
        n->name = std::move(op);
        n->args = {std::move(a), std::move(b)};
        return n;
    }
    NodePtr disjunction()
    {
        NodePtr a = conjunction();
        while (accept(".OR."))
            a = binary(".OR.", a, conjunction());
        return a;
    }
    NodePtr conjunction()
    {
        NodePtr a = negation();
        while (accept(".AND."))
            a = binary(".AND.", a, negation());
        return a;
    }
    NodePtr negation()
    {
        if (accept(".NOT.") || accept("!")) {
            auto n = std::make_shared<Node>();
            n->kind = Node::Kind::unary;
            n->name = "!";
            n->args = {negation()};
            return n;
        }
        return comparison();
    }
    NodePtr comparison()
    {
        NodePtr a = sum();
        for (std::string_view op : {"==", "!=", "<>", "<=", ">=", "=", "<", ">", "$", "#"}) {
            if (accept(op))
                return binary(std::string(op), a, sum());
        }
        return a;
    }
    NodePtr sum()
    {
        NodePtr a = product();
        for (;;) {
            blanks();
            if (at_ < s_.size() && (s_[at_] == '+' || s_[at_] == '-') && !(at_ + 1 < s_.size() && s_[at_ + 1] == '>')) {
                std::string op(1, s_[at_++]);
                a = binary(op, a, product());
            } else {
                return a;
            }
        }
    }
    NodePtr product()
    {
        NodePtr a = unary();
        for (;;) {
            blanks();
            if (at_ < s_.size() && (s_[at_] == '*' || s_[at_] == '/' || s_[at_] == '%')) {
                std::string op(1, s_[at_++]);
                a = binary(op, a, unary());
            } else {
                return a;
            }
        }
    }
    NodePtr unary()
    {
        blanks();
        if (at_ < s_.size() && s_[at_] == '-') {
            ++at_;
            auto n = std::make_shared<Node>();
            n->kind = Node::Kind::unary;
            n->name = "-";
            n->args = {unary()};
            return n;
        }
        return primary();
    }
    NodePtr primary()
    {
        blanks();
        if (at_ >= s_.size())
            error("ends too soon");
        char c = s_[at_];
        auto n = std::make_shared<Node>();
        if (c == '(') {
            ++at_;
            NodePtr inner = disjunction();
            if (!accept(")"))
                error("a ( without )");
            return inner;
        }
        if (c == '"' || c == '\'') {
            size_t end = s_.find(c, at_ + 1);
            if (end == std::string_view::npos)
                error("a string without its end");
            n->value = Value::string(std::string(s_.substr(at_ + 1, end - at_ - 1)));
            at_ = end + 1;
            return n;
        }
        if (accept(".T.") || accept(".Y.")) {
            n->value = Value::logical(true);
            return n;
        }
        if (accept(".F.") || accept(".N.")) {
            n->value = Value::logical(false);
            return n;
        }
        if ((c >= '0' && c <= '9') || c == '.') {
            size_t b = at_;
            while (at_ < s_.size() && ((s_[at_] >= '0' && s_[at_] <= '9') || s_[at_] == '.'))
                ++at_;
            std::string t(s_.substr(b, at_ - b));
            size_t dot = t.find('.');
            double v = std::strtod(t.c_str(), nullptr);
            n->value = dot == std::string::npos ? Value::integer(static_cast<int64_t>(v))
                                                : Value::number(v, static_cast<int>(t.size() - dot - 1));
            return n;
        }
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            std::string word = name();
            if (accept("->")) {
                n->kind = Node::Kind::name;
                n->alias = word;
                n->name = name();
                return n;
            }
            if (accept("(")) {
                n->kind = Node::Kind::call;
                n->name = word;
                if (!accept(")")) {
                    do {
                        n->args.push_back(disjunction());
                    } while (accept(","));
                    if (!accept(")"))
                        error("a call without )");
                }
                return n;
            }
            n->kind = Node::Kind::name;
            n->name = word;
            return n;
        }
        error(std::string("unexpected '") + c + "'");
    }
    std::string name()
    {
        blanks();
        size_t b = at_;
        while (at_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[at_])) || s_[at_] == '_'))
            ++at_;
        if (b == at_)
            error("a name expected");
        return upper(s_.substr(b, at_ - b));
    }

    std::string_view s_;
    size_t at_ = 0;
};

[[noreturn]] void type_error(const std::string& op)
{
    fail(gen::arg, sub::data_type, "argument error: " + op + " in a key expression");
}

Value compute(Host& host, const Node& n, KeyExpr::Fields& fields)
{
    switch (n.kind) {
    case Node::Kind::literal:
        return n.value;
    case Node::Kind::name: {
        // A field first, then a memory variable (PRIVATE or PUBLIC), as a
        // macro's name would be; M-> and MEMVAR-> only the variable.
        Value v;
        const bool memvar_only = n.alias == "M" || n.alias == "MEMVAR";
        if (!memvar_only && fields.field(n.alias, n.name, v))
            return v;
        if ((n.alias.empty() || memvar_only) && host.has_function("__MVGET")) {
            try {
                return host.call("__MVGET", {Value::string(n.name)});
            } catch (const HostError&) {
            }
        }
        fail_no_field(n.name, n.name);
    }
    case Node::Kind::call: {
        std::vector<Value> args;
        for (const auto& a : n.args)
            args.push_back(compute(host, *a, fields));
        // STR() of a numeric field alone is the field's width.
        int width = 0, decimals = 0;
        if (n.name == "STR" && n.args.size() == 1 && n.args[0]->kind == Node::Kind::name && args[0].is_number() &&
            fields.width(n.args[0]->alias, n.args[0]->name, width, decimals)) {
            args.push_back(Value::integer(width));
            args.push_back(Value::integer(decimals));
        }
        return host.call(n.name, args);
    }
    case Node::Kind::unary: {
        Value v = compute(host, *n.args[0], fields);
        if (n.name == "!") {
            if (!v.is_logical())
                type_error("!");
            return Value::logical(!v.as_logical());
        }
        if (!v.is_number())
            type_error("-");
        return Value::number(Number{-v.as_double(), v.number_is_integer(), v.number_decimals()});
    }
    case Node::Kind::binary: {
        const std::string& op = n.name;
        Value a = compute(host, *n.args[0], fields);
        if (op == ".AND." || op == ".OR.") {
            if (!a.is_logical())
                type_error(op);
            if ((op == ".AND.") != a.as_logical())
                return a;
            Value b = compute(host, *n.args[1], fields);
            if (!b.is_logical())
                type_error(op);
            return b;
        }
        Value b = compute(host, *n.args[1], fields);
        if (op == "+" && a.is_string() && b.is_string())
            return Value::string(a.as_string() + b.as_string());
        if (op == "-" && a.is_string() && b.is_string()) {
            std::string l = a.as_string();
            size_t t = l.find_last_not_of(' ');
            size_t blanks = t == std::string::npos ? l.size() : l.size() - t - 1;
            l.resize(l.size() - blanks);
            return Value::string(l + b.as_string() + std::string(blanks, ' '));
        }
        if ((op == "+" || op == "-") && a.is_date() && b.is_number())
            return Value::date(a.as_date() + static_cast<int32_t>(op == "+" ? b.as_double() : -b.as_double()));
        if (op == "-" && a.is_date() && b.is_date())
            return Value::integer(a.as_date() - b.as_date());
        if (op == "$") {
            if (!a.is_string() || !b.is_string())
                type_error(op);
            return Value::logical(b.as_string().find(a.as_string()) != std::string::npos);
        }
        if (a.is_number() && b.is_number()) {
            double x = a.as_double(), y = b.as_double();
            int d = std::max(a.number_decimals(), b.number_decimals());
            bool both_int = a.number_is_integer() && b.number_is_integer();
            if (op == "+") return Value::number(Number{x + y, both_int, d});
            if (op == "-") return Value::number(Number{x - y, both_int, d});
            if (op == "*") return Value::number(Number{x * y, both_int, a.number_decimals() + b.number_decimals()});
            if (op == "/") return y == 0 ? Value::integer(0) : Value::number(x / y);
            if (op == "%") return y == 0 ? Value::integer(0) : Value::number(Number{std::fmod(x, y), both_int, d});
        }
        int c = 0;
        bool equal_prefix = false;
        if (a.is_string() && b.is_string()) {
            const std::string& l = a.as_string();
            const std::string& r = b.as_string();
            if (op == "=" || op == "!=" || op == "<>" || op == "#") {
                // Not exact: the left may be longer than the right.
                equal_prefix = l.compare(0, r.size(), r) == 0;
                bool eq = equal_prefix;
                return Value::logical(op == "=" ? eq : !eq);
            }
            c = l.compare(r);
        } else if (a.is_number() && b.is_number()) {
            c = a.as_double() < b.as_double() ? -1 : a.as_double() > b.as_double() ? 1 : 0;
        } else if (a.is_date() && b.is_date()) {
            c = a.as_date() < b.as_date() ? -1 : a.as_date() > b.as_date() ? 1 : 0;
        } else if (a.is_logical() && b.is_logical()) {
            c = static_cast<int>(a.as_logical()) - static_cast<int>(b.as_logical());
        } else {
            type_error(op);
        }
        if (op == "==" || op == "=") return Value::logical(c == 0);
        if (op == "!=" || op == "<>" || op == "#") return Value::logical(c != 0);
        if (op == "<") return Value::logical(c < 0);
        if (op == "<=") return Value::logical(c <= 0);
        if (op == ">") return Value::logical(c > 0);
        if (op == ">=") return Value::logical(c >= 0);
        type_error(op);
    }
    }
    return Value();
}

}  // namespace

KeyExpr KeyExpr::parse(std::string_view text)
{
    KeyExpr e;
    e.text_ = std::string(text);
    Reader reader(text);
    e.root_ = reader.whole();
    return e;
}

std::string KeyExpr::single_field() const
{
    if (root_ && root_->kind == Node::Kind::name)
        return root_->name;
    return {};
}

Value KeyExpr::eval(Host& host, Fields& fields) const
{
    if (!root_)
        return Value();
    return compute(host, *root_, fields);
}

}  // namespace dosgfx::db
