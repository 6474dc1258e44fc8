// The statement interpreter of `dosgfx run`: a host program in a small subset
// of the host language, parsed to a syntax tree and run over calls by name.
//
// One statement a line (or several separated by ';'):
//   ? a, b        QOUT(a, b)        ?? a    QQOUT(a)
//   x := expr     assignment (also x = expr at the start of a statement)
//   f(1, , 3)     a bare call; a skipped argument is NIL, a trailing comma
//                 adds one more NIL
// Expressions: numbers (12, 1.5, .5, 0x101), "strings" and 'strings', .T. .F.
// (.Y. .N.), NIL, {arrays}, variables (case-insensitive), calls, a[i],
// + - * / (string + string concatenates, string - string moves the first
// one's trailing blanks to the end), unary - and +, comparisons == = != <> #
// < <= > >=, .AND. .OR. .NOT. (also !), parentheses. Comments: // and && to
// the end of the line, and a line whose first character is *.
//
// Operators bind, loosest first: .OR., .AND., .NOT., comparisons, + -, * /,
// unary - +, subscripts. Comparisons of strings other than == work as the
// host's do with its exact setting off: "abc" = "ab" is true (the left side
// only has to start with the right one), "ab" = "abc" is false.
//
// Numbers keep the host's integer/decimal distinction: integer arithmetic
// stays integer while it is exact; a division that does not come out even
// gives two decimals; + and - keep the larger number of decimals, * their sum.
//
// Every error, found while parsing or while running, is a ScriptError with
// the 1-based line and column of the failing token, call or operator.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "host/value.h"

namespace dosgfx {

struct SourcePos {
    int line = 1;
    int column = 1;
    bool operator==(const SourcePos&) const = default;
};

class ScriptError : public std::runtime_error {
public:
    ScriptError(SourcePos pos, const std::string& message)
        : std::runtime_error(message), pos_(pos)
    {
    }
    SourcePos pos() const { return pos_; }
    // "FILE:LINE:COL: message"
    std::string format(std::string_view file) const;

private:
    SourcePos pos_;
};

// Thrown by a front end from inside a call (a window closed, say) to end the
// run at once. The interpreter lets it pass untouched.
struct StopRun {};

// The syntax tree --------------------------------------------------------------

enum class BinaryOp : uint8_t {
    add, subtract, multiply, divide,
    exact_equal,  // ==
    equal,        // =
    not_equal,    // != <> #
    less, less_equal, greater, greater_equal,
    logical_and, logical_or,
};

// How the operator is written in a program.
const char* op_text(BinaryOp op);

enum class UnaryOp : uint8_t { negate, plus, logical_not };

struct Expr;
using ExprPtr = std::unique_ptr<Expr>;

struct Expr {
    enum class Kind : uint8_t {
        nil,        // NIL
        logical,    // .T. / .F.
        number,     // number
        string,     // text
        variable,   // name
        call,       // name(operands...); a null operand is a skipped argument
        array,      // {operands...}; a null operand is a skipped element
        unary,      // unary_op operands[0]
        binary,     // operands[0] binary_op operands[1]
        index,      // operands[0][operands[1]]
    };
    Kind kind = Kind::nil;
    SourcePos pos;  // of the token that names the node (operator, name, literal)
    int height = 1;  // nodes on the longest path down from here, this one included
    bool logical = false;
    Number number;
    std::string text;  // string bytes, or the name as written
    UnaryOp unary_op = UnaryOp::negate;
    BinaryOp binary_op = BinaryOp::add;
    std::vector<ExprPtr> operands;
};

struct Statement {
    enum class Kind : uint8_t {
        print,        // ?  -> QOUT(args)
        print_more,   // ?? -> QQOUT(args)
        assign,       // name := args[0]
        call,         // args[0] is a call expression
    };
    Kind kind = Kind::call;
    SourcePos pos;
    std::string name;            // assigned variable, as written
    std::vector<ExprPtr> args;   // a null entry is a skipped value (NIL)
};

struct Program {
    std::vector<Statement> statements;
};

// Parses a whole program; throws ScriptError at the first fault.
Program parse_program(std::string_view source);

// The tree as a compact prefix text, for tests and debugging:
// "(QOUT (+ 1 2))", "(:= X {1 NIL \"a\"})", "(F 1 _ 3)" with _ for a
// skipped argument.
std::string to_string(const Program& program);
std::string to_string(const Expr& expr);

// Running -------------------------------------------------------------------

// What the interpreter calls: a host's symbol table. `exists` answers whether
// a name is callable; `call` runs it (and may throw the host's errors, which
// become ScriptErrors at the call's position).
struct CallTarget {
    std::function<bool(std::string_view name)> exists;
    std::function<Value(std::string_view name, const std::vector<Value>& args)> call;
};

class Interpreter {
public:
    explicit Interpreter(CallTarget target);

    // Runs the statements in order; throws ScriptError at the first fault.
    void run(const Program& program);

    Value evaluate(const Expr& expr);

    // Variables by name, case-insensitive. Null when not defined.
    const Value* variable(std::string_view name) const;
    void set_variable(std::string_view name, Value value);

private:
    void execute(const Statement& statement);
    Value call(SourcePos pos, std::string_view name, std::vector<Value> args);
    std::vector<Value> evaluate_list(const std::vector<ExprPtr>& list);
    Value binary(const Expr& expr);

    CallTarget target_;
    std::unordered_map<std::string, Value> variables_;
};

}  // namespace dosgfx
