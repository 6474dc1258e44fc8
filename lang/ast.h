// The syntax tree of a program file, as the parser builds it and the
// compiler reads it. Commands are already translated into calls.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/value.h"
#include "lang/diagnostics.h"

namespace dosgfx::lang {

struct Expr;
using ExprPtr = std::unique_ptr<Expr>;
struct Stmt;
using StmtPtr = std::unique_ptr<Stmt>;
using Block = std::vector<StmtPtr>;

enum class ExprKind : uint8_t {
    literal,     // value
    name,        // a variable: name
    alias,       // name->field, MEMVAR->name: name (the field), text (the alias)
    call,        // name(args); a null arg is a skipped one
    array,       // {args}
    block,       // {|params| args}
    index,       // args[0][args[1]]
    unary,       // op args[0]: "-" "+" ".NOT."
    binary,      // args[0] op args[1]; a chain of one level's operators (+ -, or * / %) keeps
                 // them all in op, one character each, with one more operand in args
    logic,       // args[0] .AND./.OR. args[1] ...: one operator, any number of operands
    assign,      // args[0] op args[1]: ":=" "+=" ... (args[0] a name, alias or index)
    increment,   // ++/-- (op) args[0], prefix when `prefix`
    iif,         // IIF(args[0], args[1], args[2])
    reference,   // @name (an argument passed by reference)
    list,        // (args[0], args[1], ...): the last one's value
    macro,       // &name, &name.suffix, &(expr): args[0] gives the text, compiled at run time
    macro_call,  // &name.(args): args[0] the text naming the function, then the arguments
};

struct Expr {
    ExprKind kind = ExprKind::literal;
    SourcePos pos;
    std::string name;  // variable or function name, upper case
    std::string op;
    bool prefix = false;
    int height = 1;  // nodes on the longest path down from here
    Value value;
    std::vector<ExprPtr> args;
    std::vector<std::string> params;  // a block's parameters
    std::vector<SourcePos> op_places;  // a chain's operators after the first
};

enum class StmtKind : uint8_t {
    expr,        // exprs[0]
    local,       // vars
    static_,     // vars
    private_,    // vars
    public_,     // vars
    parameters,  // vars (names only)
    memvar,      // vars (names only): declared as memory variables
    field,       // vars (names only)
    if_,         // exprs: the conditions; bodies: one per condition, then the ELSE one if any
    while_,      // exprs[0]; bodies[0]
    for_,        // exprs: the variable, start, limit, step (or null); bodies[0]
    case_,       // as if_
    sequence,    // bodies[0], bodies[1] (RECOVER, when has_recover); exprs[0] the USING variable or null
    exit,
    loop,
    return_,     // exprs[0] or null
    quit,
};

struct VarDecl {
    std::string name;  // upper case
    SourcePos pos;
    ExprPtr init;      // or null
};

struct Stmt {
    StmtKind kind = StmtKind::expr;
    SourcePos pos;
    std::vector<ExprPtr> exprs;
    std::vector<Block> bodies;
    std::vector<VarDecl> vars;
    bool has_recover = false;
    std::string field_alias;  // FIELD ... IN alias
};

enum class RoutineKind : uint8_t { procedure, function };

struct Routine {
    std::string name;  // upper case
    SourcePos pos;
    RoutineKind kind = RoutineKind::procedure;
    bool is_static = false;
    bool is_init = false;
    bool is_exit = false;
    bool is_start = false;  // the statements before the file's first routine
    std::vector<VarDecl> params;
    Block body;
};

struct FileTree {
    int file = 0;
    std::vector<VarDecl> statics;       // file-wide STATICs
    std::vector<std::string> memvars;   // file-wide MEMVAR and FIELD names
    std::vector<Routine> routines;
};

}  // namespace dosgfx::lang
