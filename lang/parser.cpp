#include "lang/parser.h"

#include "lang/compiler.h"

#include "lang/operators.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "lang/pp_rules.h"

namespace dosgfx::lang {

namespace {

// Trees deeper than these are refused, so that nothing that walks them can
// run out of stack: statements inside statements, expressions inside
// expressions (parentheses, calls, arrays, blocks, operators of a higher
// binding inside lower ones), and the longest path down an expression's
// tree (an element of an element ... a[1][1]...). A long flat chain of one
// level's operators (1 + 2 - 3 ... or a .AND. b .AND. ...) is one node.
constexpr int max_statement_nesting = 500;
constexpr int max_nesting = 200;
constexpr int max_height = 1000;

std::string too_deep_message()
{
    return "expression too deep: more than " + std::to_string(max_height) +
           " operations inside each other";
}

// The syntax tree being parsed, as counted against its budget: every node
// made adds to `bytes`; past `limit` the parse ends with the host's
// "memory exhausted" at the node's place.
struct TreeCount {
    size_t bytes = 0;
    size_t limit = SIZE_MAX;
    const std::vector<std::string>* files = nullptr;
    std::string routine;
};
thread_local TreeCount* tree_count = nullptr;

std::string megabytes_of(size_t bytes)
{
    return std::to_string((bytes + (size_t{1} << 20) - 1) >> 20) + " MB";
}

void count_tree(size_t bytes, SourcePos pos)
{
    TreeCount* c = tree_count;
    if (c == nullptr)
        return;
    c->bytes += bytes;
    if (c->bytes > c->limit)
        throw LangError((*c->files)[static_cast<size_t>(pos.file)], pos.line, pos.column,
                        "memory exhausted: the syntax tree of " +
                            (c->routine.empty() ? std::string("the file's first statements") : "routine " + c->routine) +
                            " passes the " + megabytes_of(c->limit) + " left to the compile");
}

ExprPtr make(ExprKind kind, SourcePos pos)
{
    count_tree(sizeof(Expr) + sizeof(ExprPtr), pos);
    auto e = std::make_unique<Expr>();
    e->kind = kind;
    e->pos = pos;
    return e;
}

ExprPtr call(const std::string& name, SourcePos pos, std::vector<ExprPtr> args)
{
    ExprPtr e = make(ExprKind::call, pos);
    e->name = name;
    e->args = std::move(args);
    return e;
}

ExprPtr literal(Value v, SourcePos pos)
{
    ExprPtr e = make(ExprKind::literal, pos);
    e->value = std::move(v);
    return e;
}

ExprPtr integer(int64_t n, SourcePos pos)
{
    return literal(Value::integer(n), pos);
}

template <typename... E>
std::vector<ExprPtr> list_of(E&&... items)
{
    std::vector<ExprPtr> v;
    (v.push_back(std::forward<E>(items)), ...);
    return v;
}

class Parser {
public:
    Parser(const std::vector<Token>& tokens, const std::vector<std::string>& files,
           std::vector<LangError>* errors = nullptr)
        : t_(tokens), files_(files), errors_(errors)
    {
    }

    // file := { declaration-or-statement } { routine } ;
    // declarations before the first routine (STATIC, MEMVAR, FIELD, ANNOUNCE,
    // REQUEST) are the file's; statements there make the implicit routine.
    FileTree file(int file_number)
    {
        FileTree tree;
        tree.file = file_number;
        Routine start;
        start.is_start = true;
        start.pos = peek().pos;
        std::string base = std::filesystem::path(files_[static_cast<size_t>(file_number)]).stem().string();
        bool identifier = !base.empty() && !std::isdigit(static_cast<unsigned char>(base[0]));
        for (char c : base)
            identifier = identifier && (std::isalnum(static_cast<unsigned char>(c)) || c == '_');
        start.name = upper(identifier ? base : "MAIN");
        begin_count("");
        skip_newlines();
        // Statements before the first routine. Declarations there (STATIC,
        // MEMVAR, FIELD, ANNOUNCE, REQUEST) are the whole file's; only an
        // executable statement makes the implicit start routine.
        bool executable = false;
        while (!at_end() && !routine_start()) {
            if (!is_assignment_next() && !is_op(peek(1), "(")) {
                if (keyword("STATIC")) {
                    Stmt s = declaration(StmtKind::static_);
                    for (VarDecl& v : s.vars)
                        tree.statics.push_back(std::move(v));
                    skip_newlines();
                    continue;
                }
                if (keyword("MEMVAR") || keyword("FIELD")) {
                    Stmt s = declaration(keyword("MEMVAR") ? StmtKind::memvar : StmtKind::field);
                    for (VarDecl& v : s.vars)
                        tree.memvars.push_back(std::move(v.name));
                    skip_newlines();
                    continue;
                }
            }
            size_t before_statement = start.body.size();
            add_statement(start.body);
            if (start.body.size() > before_statement) {
                const Stmt& s = *start.body.back();
                if (s.kind != StmtKind::expr || !s.exprs.empty())
                    executable = executable || (s.kind != StmtKind::memvar && s.kind != StmtKind::field);
            }
            skip_newlines();
        }
        if (sink_ != nullptr && sink_->begin)
            sink_->begin(tree);
        if (executable)
            take(tree, std::move(start));
        while (!at_end()) {
            size_t before = i_;
            try {
                begin_count("");
                take(tree, routine());
            } catch (const LangError& e) {
                if (errors_ == nullptr)
                    throw;
                errors_->push_back(e);
                if (i_ == before)
                    next();
                while (!at_end() && !routine_start())
                    next();
            }
            skip_newlines();
        }
        return tree;
    }

    // Routines go to the sink as they are parsed, each tree counted from
    // nothing against what the sink says is left; without one they are
    // kept in the file's tree.
    void set_sink(const RoutineSink* sink, TreeCount* count)
    {
        sink_ = sink;
        count_ = count;
    }

    // lone := expression [newline] end ;  (a macro's text)
    ExprPtr lone_expression()
    {
        ExprPtr e = expression();
        if (peek().kind == TokenKind::newline)
            next();
        if (!at_end())
            fail(peek(), "unexpected " + describe(peek()));
        return e;
    }

private:
    void take(FileTree& tree, Routine&& r)
    {
        if (sink_ != nullptr && sink_->routine)
            sink_->routine(std::move(r));
        else
            tree.routines.push_back(std::move(r));
    }
    void begin_count(const std::string& routine)
    {
        if (count_ == nullptr)
            return;
        count_->bytes = 0;
        count_->routine = routine;
        if (sink_ != nullptr && sink_->tree_budget)
            count_->limit = sink_->tree_budget();
    }

    // Tokens ------------------------------------------------------------------------
    const Token& peek(size_t k = 0) const
    {
        size_t i = std::min(i_ + k, t_.size() - 1);
        return t_[i];
    }
    const Token& next()
    {
        const Token& t = peek();
        if (i_ < t_.size() - 1)
            ++i_;
        return t;
    }
    bool at_end() const { return peek().kind == TokenKind::end; }
    bool is_op(const Token& t, std::string_view op) const { return t.kind == TokenKind::op && t.text == op; }
    bool op(std::string_view o) const { return is_op(peek(), o); }
    bool accept(std::string_view o)
    {
        if (!op(o))
            return false;
        next();
        return true;
    }
    void expect(std::string_view o, const std::string& what)
    {
        if (!accept(o))
            fail(peek(), "expected " + what + ", found " + describe(peek()));
    }
    void skip_newlines()
    {
        while (peek().kind == TokenKind::newline)
            next();
    }

    static bool word_is(const Token& t, std::string_view kw)
    {
        if (t.kind != TokenKind::name)
            return false;
        std::string u = upper(t.text);
        if (u == kw)
            return true;
        return u.size() >= 4 && u.size() < kw.size() && kw.starts_with(u);
    }
    bool keyword(std::string_view kw, size_t k = 0) const { return word_is(peek(k), kw); }
    bool accept_keyword(std::string_view kw)
    {
        if (!keyword(kw))
            return false;
        next();
        return true;
    }

    // Whether the token after the leading name makes the statement an
    // expression (assignment to a variable named like a keyword).
    bool is_assignment_next() const
    {
        const Token& t = peek(1);
        if (t.kind != TokenKind::op)
            return false;
        static constexpr std::string_view ops[] = {":=", "+=", "-=", "*=", "/=", "%=", "^=", "**=", "++", "--", "[", "->", "="};
        for (std::string_view o : ops)
            if (t.text == o)
                return true;
        return false;
    }

    std::string describe(const Token& t) const
    {
        switch (t.kind) {
        case TokenKind::end:
            return "end of input";
        case TokenKind::newline:
            return "end of the statement";
        case TokenKind::name:
            return "name " + t.text;
        case TokenKind::number:
            return "number " + t.text;
        case TokenKind::string:
            return "string";
        case TokenKind::logical:
            return "." + t.text + ".";
        case TokenKind::directive:
            return "#" + t.text;
        case TokenKind::op:
            return "'" + t.text + "'";
        }
        return "?";
    }

    [[noreturn]] void fail(const Token& t, const std::string& message) const { fail(t.pos, message); }
    [[noreturn]] void fail(SourcePos pos, const std::string& message) const
    {
        throw LangError(files_[static_cast<size_t>(pos.file)], pos.line, pos.column, "syntax error: " + message);
    }

    void end_of_statement()
    {
        if (peek().kind == TokenKind::newline) {
            next();
            return;
        }
        if (at_end())
            return;
        fail(peek(), "unexpected " + describe(peek()) + " after the statement");
    }
    // Words after ENDIF, NEXT, ENDDO ... up to the line's end are ignored.
    void rest_ignored()
    {
        while (peek().kind != TokenKind::newline && !at_end())
            next();
        end_of_statement();
    }

    // Routines ------------------------------------------------------------------------
    bool routine_start() const
    {
        size_t k = 0;
        if (keyword("STATIC") || keyword("INIT") || keyword("EXIT"))
            k = 1;
        return keyword("PROCEDURE", k) || keyword("FUNCTION", k);
    }

    // routine := [STATIC | INIT | EXIT] (PROCEDURE | FUNCTION) name
    //            ['(' [name {',' name}] ')'] newline { statement } ;
    Routine routine()
    {
        Routine r;
        r.pos = peek().pos;
        if (accept_keyword("STATIC"))
            r.is_static = true;
        else if (accept_keyword("INIT"))
            r.is_init = true;
        else if (accept_keyword("EXIT"))
            r.is_exit = true;
        r.kind = keyword("FUNCTION") ? RoutineKind::function : RoutineKind::procedure;
        next();
        if (peek().kind != TokenKind::name)
            fail(peek(), "expected the routine's name, found " + describe(peek()));
        r.pos = peek().pos;
        r.name = upper(next().text);
        if (tree_count != nullptr)
            tree_count->routine = r.name;
        if (accept("(")) {
            if (!op(")")) {
                do {
                    if (peek().kind != TokenKind::name)
                        fail(peek(), "expected a parameter name, found " + describe(peek()));
                    r.params.push_back(VarDecl{upper(peek().text), peek().pos, nullptr});
                    next();
                } while (accept(","));
            }
            expect(")", "')' after the parameters");
        }
        end_of_statement();
        skip_newlines();
        while (!at_end() && !routine_start()) {
            add_statement(r.body);
            skip_newlines();
        }
        return r;
    }

    // Statements ------------------------------------------------------------------------
    using Stop = bool (Parser::*)() const;

    bool stop_if() const { return keyword("ELSEIF") || keyword("ELSE") || keyword("ENDIF") || keyword("END"); }
    bool stop_while() const { return keyword("ENDDO") || keyword("END"); }
    bool stop_for() const { return keyword("NEXT") || keyword("END"); }
    bool stop_case() const { return keyword("CASE") || keyword("OTHERWISE") || keyword("ENDCASE") || keyword("END"); }
    bool stop_sequence() const { return keyword("RECOVER") || keyword("END") || keyword("ENDSEQUENCE"); }

    // body := { statement } up to the word that `stop` knows ;
    Block body(Stop stop, const Token& opener, const char* closer)
    {
        if (++statement_depth_ > max_statement_nesting)
            fail(opener, "statements nested too deeply: this " + describe(opener).substr(5) + " is level " +
                             std::to_string(statement_depth_) + ", past the " +
                             std::to_string(max_statement_nesting) + " there may be");
        Block b;
        skip_newlines();
        while (!(this->*stop)()) {
            if (at_end() || routine_start())
                fail(opener, std::string("this ") + describe(opener).substr(5) + " has no " + closer);
            add_statement(b);
            skip_newlines();
        }
        --statement_depth_;
        return b;
    }

    // A statement into `block`; when errors are collected, a faulty one is
    // recorded and skipped to its end.
    void add_statement(Block& block)
    {
        count_tree(sizeof(Stmt) + sizeof(StmtPtr), peek().pos);
        if (errors_ == nullptr) {
            block.push_back(statement());
            return;
        }
        size_t before = i_;
        int depth = depth_;
        try {
            block.push_back(statement());
        } catch (const LangError& e) {
            errors_->push_back(e);
            depth_ = depth;
            if (i_ == before && !at_end())
                next();
            while (peek().kind != TokenKind::newline && !at_end())
                next();
        }
    }

    StmtPtr stmt(StmtKind kind, SourcePos pos)
    {
        auto s = std::make_unique<Stmt>();
        s->kind = kind;
        s->pos = pos;
        return s;
    }

    StmtPtr expr_stmt(ExprPtr e)
    {
        StmtPtr s = stmt(StmtKind::expr, e->pos);
        s->exprs.push_back(std::move(e));
        return s;
    }

    // statement := ('?' | '??') [args] | '@' command | keyword-statement
    //            | declaration | command | expression-statement ;
    StmtPtr statement()
    {
        const Token& t = peek();
        SourcePos pos = t.pos;
        if (is_op(t, "?") || is_op(t, "??")) {
            next();
            std::vector<ExprPtr> args;
            if (peek().kind != TokenKind::newline && !at_end()) {
                while (true) {
                    if (op(",")) {
                        args.push_back(nullptr);
                    } else {
                        args.push_back(expression());
                    }
                    if (peek().kind == TokenKind::newline || at_end())
                        break;
                    if (!accept(","))
                        fail(peek(), "expected ',' or the end of the statement, found " + describe(peek()));
                    if (peek().kind == TokenKind::newline || at_end()) {
                        args.push_back(nullptr);
                        break;
                    }
                }
            }
            end_of_statement();
            return expr_stmt(call(t.text == "?" ? "QOUT" : "QQOUT", pos, std::move(args)));
        }
        if (is_op(t, "@"))
            return at_command();
        if (t.kind == TokenKind::directive)
            fail(t, "a directive must start its own line");
        if (t.kind != TokenKind::name)
            return expression_statement();
        if (is_assignment_next())
            return expression_statement();
        // A name called like a function is a call, unless it is one of the
        // statements whose expression may start with '('.
        if (is_op(peek(1), "(") && !keyword("IF") && !keyword("ELSEIF") && !keyword("WHILE") &&
            !keyword("RETURN") && !keyword("CASE") && !keyword("BREAK"))
            return expression_statement();

        if (keyword("IF") && !is_iif_call())
            return if_statement();
        if (keyword("IF"))
            return expression_statement();
        if (keyword("DO") && keyword("WHILE", 1)) {
            next();
            return while_statement();
        }
        if (keyword("WHILE"))
            return while_statement();
        if (keyword("DO") && keyword("CASE", 1))
            return case_statement();
        if (keyword("FOR"))
            return for_statement();
        if (keyword("BEGIN") && keyword("SEQUENCE", 1))
            return sequence_statement();
        if (keyword("DO"))
            return do_statement();
        if (keyword("RETURN")) {
            next();
            StmtPtr s = stmt(StmtKind::return_, pos);
            if (peek().kind != TokenKind::newline && !at_end())
                s->exprs.push_back(expression());
            end_of_statement();
            return s;
        }
        if (keyword("EXIT") || keyword("LOOP")) {
            StmtPtr s = stmt(keyword("EXIT") ? StmtKind::exit : StmtKind::loop, pos);
            next();
            end_of_statement();
            return s;
        }
        if (keyword("BREAK") && !is_op(peek(1), "(")) {
            next();
            std::vector<ExprPtr> args;
            if (peek().kind != TokenKind::newline && !at_end())
                args.push_back(expression());
            end_of_statement();
            return expr_stmt(call("BREAK", pos, std::move(args)));
        }
        if (keyword("QUIT") || keyword("CANCEL")) {
            next();
            end_of_statement();
            return stmt(StmtKind::quit, pos);
        }
        if (keyword("LOCAL"))
            return std::make_unique<Stmt>(declaration(StmtKind::local));
        if (keyword("STATIC"))
            return std::make_unique<Stmt>(declaration(StmtKind::static_));
        if (keyword("PRIVATE"))
            return std::make_unique<Stmt>(declaration(StmtKind::private_));
        if (keyword("PUBLIC"))
            return std::make_unique<Stmt>(declaration(StmtKind::public_));
        if (keyword("PARAMETERS"))
            return std::make_unique<Stmt>(declaration(StmtKind::parameters));
        if (keyword("MEMVAR"))
            return std::make_unique<Stmt>(declaration(StmtKind::memvar));
        if (keyword("FIELD"))
            return std::make_unique<Stmt>(declaration(StmtKind::field));
        if (keyword("ANNOUNCE") || keyword("REQUEST") || keyword("EXTERNAL")) {
            rest_ignored();
            return stmt(StmtKind::expr, pos);
        }
        if (keyword("ELSE") || keyword("ELSEIF") || keyword("ENDIF") || keyword("ENDDO") || keyword("NEXT") ||
            keyword("ENDCASE") || keyword("CASE") || keyword("OTHERWISE") || keyword("RECOVER") || keyword("END") ||
            keyword("ENDSEQUENCE"))
            fail(t, upper(t.text) + " without its opening statement");
        if (keyword("CLS"))
            return clear_screen(pos, true);
        if (keyword("CLEAR")) {
            next();
            if (accept_keyword("TYPEAHEAD")) {
                end_of_statement();
                return expr_stmt(call("__KEYBOARD", pos, {}));
            }
            accept_keyword("SCREEN");
            return clear_screen(pos, false);
        }
        if (keyword("SET") && peek(1).kind == TokenKind::name)
            return set_command();
        if (keyword("WAIT") && !is_op(peek(1), "("))
            return wait_command();
        if (keyword("SAVE") && keyword("SCREEN", 1)) {
            next();
            next();
            expect_keyword("TO");
            ExprPtr target = variable_target();
            ExprPtr assign = make(ExprKind::assign, pos);
            assign->op = ":=";
            assign->args.push_back(std::move(target));
            assign->args.push_back(call("SAVESCREEN", pos, full_screen(pos)));
            end_of_statement();
            return expr_stmt(std::move(assign));
        }
        if (keyword("RESTORE") && keyword("SCREEN", 1)) {
            next();
            next();
            expect_keyword("FROM");
            std::vector<ExprPtr> args = full_screen(pos);
            args.push_back(expression());
            end_of_statement();
            return expr_stmt(call("RESTSCREEN", pos, std::move(args)));
        }
        if (keyword("KEYBOARD") && !is_op(peek(1), "(")) {
            next();
            ExprPtr e = expression();
            end_of_statement();
            return expr_stmt(call("__KEYBOARD", pos, list_of(std::move(e))));
        }
        if (word_is(t, "DEFAULT") && peek(1).kind == TokenKind::name)
            return default_command();
        return expression_statement();
    }

    void expect_keyword(std::string_view kw)
    {
        if (!accept_keyword(kw))
            fail(peek(), "expected " + std::string(kw) + ", found " + describe(peek()));
    }

    StmtPtr expression_statement()
    {
        ExprPtr e = statement_expression();
        end_of_statement();
        return expr_stmt(std::move(e));
    }

    // A statement made of an expression: a call, an assignment, an
    // increment; '=' at its top assigns.
    // expression-statement := expression ;  (a call, assignment, ++/--,
    // IIF or macro; '=' at the top assigns)
    ExprPtr statement_expression()
    {
        const Token& first = peek();
        ExprPtr e = expression();
        if (e->kind == ExprKind::binary && e->op == "=" && is_target(*e->args[0])) {
            if (is_send(*e->args[0])) {
                ExprPtr value = std::move(e->args[1]);
                e = send_assign(std::move(e->args[0]), ":=", std::move(value), e->pos);
            } else {
                e->kind = ExprKind::assign;
                e->op = ":=";
            }
        }
        check_statement_expr(*e, first);
        return e;
    }

    void check_statement_expr(const Expr& e, const Token& first) const
    {
        switch (e.kind) {
        case ExprKind::call:
        case ExprKind::assign:
        case ExprKind::increment:
        case ExprKind::iif:
        case ExprKind::macro:
        case ExprKind::macro_call:
            return;
        case ExprKind::list:
            return;
        default:
            fail(first.kind == TokenKind::name ? e.pos : first.pos, "expected a statement");
        }
    }

    static bool is_target(const Expr& e)
    {
        return e.kind == ExprKind::name || e.kind == ExprKind::index || e.kind == ExprKind::alias ||
               e.kind == ExprKind::macro || is_send(e);
    }

    static bool is_send(const Expr& e) { return e.kind == ExprKind::call && e.op == ":" && e.args.size() == 2; }

    // An assignment to an object's variable is the send of its name with
    // "_" before it: o:x := v is __SEND(o, "_X", v), o:x += v sends "_X"
    // with o:x + v, and ++ and -- add or take 1 (giving the new value).
    static ExprPtr send_assign(ExprPtr target, const std::string& op, ExprPtr value, SourcePos pos)
    {
        ExprPtr object = std::move(target->args[0]);
        const std::string name = target->args[1]->value.as_string();
        ExprPtr new_value;
        if (op == ":=") {
            new_value = std::move(value);
        } else {
            ExprPtr current = call("__SEND", pos, list_of(clone(*object), literal(Value::string(name), pos)));
            current->op = ":";
            ExprPtr b = make(ExprKind::binary, pos);
            b->op = op == "^=" ? "^" : std::string(1, op[0]);
            b->op_places.push_back(pos);
            b->height = std::max(current->height, value->height) + 1;
            b->args.push_back(std::move(current));
            b->args.push_back(std::move(value));
            new_value = std::move(b);
        }
        ExprPtr e = call("__SEND", pos,
                         list_of(std::move(object), literal(Value::string("_" + name), pos), std::move(new_value)));
        e->height = std::max(e->args[0]->height, e->args[2]->height) + 1;
        return e;
    }

    // target := name { '[' expression {',' expression} ']' } | alias ;
    ExprPtr variable_target()
    {
        if (peek().kind != TokenKind::name)
            fail(peek(), "expected a variable name, found " + describe(peek()));
        ExprPtr e = postfix(primary());
        if (!is_target(*e))
            fail(e->pos, "expected a variable");
        return e;
    }

    // declaration := (LOCAL | STATIC | PRIVATE | PUBLIC) item {',' item}
    //              | (PARAMETERS | MEMVAR | FIELD) name {',' name} [IN alias] ;
    // item := name ['[' dims ']' ...] [(':=' | '=') expression] ;
    Stmt declaration(StmtKind kind)
    {
        Stmt s;
        s.kind = kind;
        s.pos = peek().pos;
        next();
        do {
            if (peek().kind != TokenKind::name)
                fail(peek(), "expected a variable name, found " + describe(peek()));
            VarDecl v{upper(peek().text), peek().pos, nullptr};
            next();
            bool names_only = kind == StmtKind::parameters || kind == StmtKind::memvar || kind == StmtKind::field;
            if (!names_only && op("[")) {
                // name[n, m]: an array of that shape.
                SourcePos at = peek().pos;
                std::vector<ExprPtr> dims;
                while (accept("[")) {
                    do
                        dims.push_back(expression());
                    while (accept(","));
                    expect("]", "']'");
                }
                v.init = call("ARRAY", at, std::move(dims));
            } else if (!names_only && (op(":=") || op("="))) {
                next();
                v.init = expression();
            }
            s.vars.push_back(std::move(v));
        } while (accept(","));
        if (kind == StmtKind::field && accept_keyword("IN"))
            s.field_alias = upper(next().text);
        end_of_statement();
        return s;
    }

    // if := IF expression body {ELSEIF expression body} [ELSE body] (ENDIF | END) ;
    StmtPtr if_statement()
    {
        const Token& opener = peek();
        StmtPtr s = stmt(StmtKind::if_, opener.pos);
        next();
        s->exprs.push_back(expression());
        end_of_statement();
        s->bodies.push_back(body(&Parser::stop_if, opener, "ENDIF"));
        while (true) {
            if (!keyword("ELSE") && accept_keyword("ELSEIF")) {
                s->exprs.push_back(expression());
                end_of_statement();
                s->bodies.push_back(body(&Parser::stop_if, opener, "ENDIF"));
                continue;
            }
            if (accept_keyword("ELSE")) {
                end_of_statement();
                s->bodies.push_back(body(&Parser::stop_if, opener, "ENDIF"));
                if (keyword("ELSE") || keyword("ELSEIF"))
                    fail(peek(), "ELSE must be the last branch");
                continue;
            }
            break;
        }
        next();  // ENDIF or END
        rest_ignored();
        return s;
    }

    // while := [DO] WHILE expression body (ENDDO | END) ;
    StmtPtr while_statement()
    {
        const Token& opener = peek();
        StmtPtr s = stmt(StmtKind::while_, opener.pos);
        next();
        s->exprs.push_back(expression());
        end_of_statement();
        s->bodies.push_back(body(&Parser::stop_while, opener, "ENDDO"));
        next();
        rest_ignored();
        return s;
    }

    // for := FOR target (':=' | '=') expression TO expression [STEP expression]
    //        body (NEXT | END) ;
    StmtPtr for_statement()
    {
        const Token& opener = peek();
        StmtPtr s = stmt(StmtKind::for_, opener.pos);
        next();
        ExprPtr var = variable_target();
        if (!accept(":=") && !accept("="))
            fail(peek(), "expected := after the FOR variable, found " + describe(peek()));
        s->exprs.push_back(std::move(var));
        s->exprs.push_back(expression());
        expect_keyword("TO");
        s->exprs.push_back(expression());
        if (accept_keyword("STEP"))
            s->exprs.push_back(expression());
        else
            s->exprs.push_back(nullptr);
        end_of_statement();
        s->bodies.push_back(body(&Parser::stop_for, opener, "NEXT"));
        next();
        rest_ignored();
        return s;
    }

    // case := DO CASE {CASE expression body} [OTHERWISE body] (ENDCASE | END) ;
    StmtPtr case_statement()
    {
        const Token& opener = peek();
        StmtPtr s = stmt(StmtKind::case_, opener.pos);
        next();
        next();
        end_of_statement();
        skip_newlines();
        bool otherwise = false;
        while (true) {
            if (keyword("CASE") && !otherwise) {
                next();
                s->exprs.push_back(expression());
                end_of_statement();
                s->bodies.push_back(body(&Parser::stop_case, opener, "ENDCASE"));
                continue;
            }
            if (keyword("OTHERWISE") && !otherwise) {
                next();
                end_of_statement();
                otherwise = true;
                s->bodies.push_back(body(&Parser::stop_case, opener, "ENDCASE"));
                continue;
            }
            if (keyword("ENDCASE") || keyword("END"))
                break;
            if (at_end() || routine_start())
                fail(opener, "this DO CASE has no ENDCASE");
            fail(peek(), "expected CASE, OTHERWISE or ENDCASE, found " + describe(peek()));
        }
        next();
        rest_ignored();
        return s;
    }

    // sequence := BEGIN SEQUENCE body [RECOVER [USING target] body] (END | ENDSEQUENCE) ;
    StmtPtr sequence_statement()
    {
        const Token& opener = peek();
        StmtPtr s = stmt(StmtKind::sequence, opener.pos);
        next();
        next();
        end_of_statement();
        s->bodies.push_back(body(&Parser::stop_sequence, opener, "END"));
        s->exprs.push_back(nullptr);
        if (accept_keyword("RECOVER")) {
            s->has_recover = true;
            if (accept_keyword("USING"))
                s->exprs[0] = variable_target();
            end_of_statement();
            s->bodies.push_back(body(&Parser::stop_sequence, opener, "END"));
            if (keyword("RECOVER"))
                fail(peek(), "a sequence has one RECOVER");
        }
        next();
        rest_ignored();
        return s;
    }

    // do := DO (name | macro) [WITH [argument] {',' [argument]}] ;
    // plain variables among the arguments go by reference.
    StmtPtr do_statement()
    {
        SourcePos pos = next().pos;
        ExprPtr by_macro;
        if (op("&") && peek(1).kind == TokenKind::name) {
            by_macro = macro();
            if (by_macro->kind != ExprKind::macro)
                fail(by_macro->pos, "expected a procedure's name after DO");
        } else if (peek().kind != TokenKind::name) {
            fail(peek(), "expected a procedure name after DO, found " + describe(peek()));
        }
        const Token& name = by_macro ? peek() : next();
        std::vector<ExprPtr> args;
        if (accept_keyword("WITH")) {
            do {
                if (op(",") || peek().kind == TokenKind::newline) {
                    args.push_back(nullptr);
                    continue;
                }
                ExprPtr a = argument();
                if (a->kind == ExprKind::name) {
                    ExprPtr ref = make(ExprKind::reference, a->pos);
                    ref->args.push_back(std::move(a));
                    a = std::move(ref);
                }
                args.push_back(std::move(a));
            } while (accept(","));
        }
        end_of_statement();
        if (by_macro) {
            ExprPtr e = make(ExprKind::macro_call, pos);
            e->args.push_back(std::move(by_macro->args[0]));
            for (ExprPtr& a : args)
                e->args.push_back(std::move(a));
            return expr_stmt(std::move(e));
        }
        return expr_stmt(call(upper(name.text), name.pos, std::move(args)));
    }

    // Commands ------------------------------------------------------------------------
    std::vector<ExprPtr> full_screen(SourcePos pos)
    {
        return list_of(integer(0, pos), integer(0, pos), call("MAXROW", pos, {}), call("MAXCOL", pos, {}));
    }

    ExprPtr sequence_of(SourcePos pos, std::vector<ExprPtr> items)
    {
        ExprPtr e = make(ExprKind::list, pos);
        e->args = std::move(items);
        return e;
    }

    StmtPtr clear_screen(SourcePos pos, bool cls)
    {
        if (cls)
            next();
        end_of_statement();
        return expr_stmt(sequence_of(pos, list_of(call("SCROLL", pos, {}),
                                                  call("SETPOS", pos, list_of(integer(0, pos), integer(0, pos))))));
    }

    // The words of a SET command up to the line's end as text (SET COLOR TO
    // W+/B, N/W).
    ExprPtr raw_text()
    {
        SourcePos pos = peek().pos;
        std::string text;
        while (peek().kind != TokenKind::newline && !at_end()) {
            const Token& t = next();
            if (t.kind == TokenKind::string)
                text += t.text;
            else if (t.kind == TokenKind::logical)
                text += "." + t.text + ".";
            else
                text += t.text;
        }
        return literal(Value::string(text), pos);
    }

    bool on_off(bool* value)
    {
        if (peek().kind == TokenKind::name && (upper(peek().text) == "ON" || upper(peek().text) == "OFF")) {
            *value = upper(next().text) == "ON";
            return true;
        }
        return false;
    }

    StmtPtr set_command()
    {
        SourcePos pos = next().pos;
        const Token& what = next();
        if (word_is(what, "COLOR") || word_is(what, "COLOUR")) {
            expect_keyword("TO");
            ExprPtr colour;
            if (peek().kind == TokenKind::newline || at_end())
                colour = literal(Value::string(""), pos);
            else if (op("(") || peek().kind == TokenKind::string)
                colour = expression();
            else
                colour = raw_text();
            end_of_statement();
            return expr_stmt(call("SETCOLOR", pos, list_of(std::move(colour))));
        }
        if (word_is(what, "CURSOR")) {
            bool on = false;
            ExprPtr value;
            if (on_off(&on))
                value = integer(on ? 1 : 0, pos);
            else
                value = call("IIF", pos, list_of(expression(), integer(1, pos), integer(0, pos)));
            end_of_statement();
            if (value->kind == ExprKind::call) {
                ExprPtr e = make(ExprKind::iif, pos);
                e->args = std::move(value->args);
                value = std::move(e);
            }
            return expr_stmt(call("SETCURSOR", pos, list_of(std::move(value))));
        }
        if (word_is(what, "EXACT")) {
            bool on = false;
            ExprPtr value;
            if (on_off(&on))
                value = literal(Value::logical(on), pos);
            else
                value = expression();
            end_of_statement();
            return expr_stmt(call("SET", pos, list_of(integer(1, pos), std::move(value))));
        }
        fail(what, "SET " + upper(what.text) + " is not supported");
    }

    StmtPtr wait_command()
    {
        SourcePos pos = next().pos;
        std::vector<ExprPtr> args;
        if (peek().kind != TokenKind::newline && !at_end() && !keyword("TO"))
            args.push_back(expression());
        ExprPtr wait = call("__WAIT", pos, std::move(args));
        if (accept_keyword("TO")) {
            ExprPtr assign = make(ExprKind::assign, pos);
            assign->op = ":=";
            assign->args.push_back(variable_target());
            assign->args.push_back(std::move(wait));
            wait = std::move(assign);
        }
        end_of_statement();
        return expr_stmt(std::move(wait));
    }

    StmtPtr default_command()
    {
        SourcePos pos = next().pos;
        StmtPtr s = stmt(StmtKind::if_, pos);
        // DEFAULT a TO x, b TO y: one IF for each.
        std::vector<ExprPtr> steps;
        do {
            ExprPtr target = variable_target();
            expect_keyword("TO");
            ExprPtr value = expression();
            ExprPtr test = make(ExprKind::binary, target->pos);
            test->op = "==";
            test->args.push_back(clone(*target));
            test->args.push_back(literal(Value(), target->pos));
            ExprPtr assign = make(ExprKind::assign, target->pos);
            assign->op = ":=";
            assign->args.push_back(std::move(target));
            assign->args.push_back(std::move(value));
            ExprPtr e = make(ExprKind::iif, pos);
            e->args = list_of(std::move(test), std::move(assign), literal(Value(), pos));
            steps.push_back(std::move(e));
        } while (accept(","));
        end_of_statement();
        return expr_stmt(sequence_of(pos, std::move(steps)));
    }

    static ExprPtr clone(const Expr& e)
    {
        auto c = std::make_unique<Expr>();
        c->kind = e.kind;
        c->pos = e.pos;
        c->name = e.name;
        c->op = e.op;
        c->prefix = e.prefix;
        c->value = e.value;
        c->params = e.params;
        for (const ExprPtr& a : e.args)
            c->args.push_back(a ? clone(*a) : nullptr);
        return c;
    }

    // @ r, c SAY/CLEAR/TO/BOX ...
    StmtPtr at_command()
    {
        SourcePos pos = next().pos;
        std::vector<ExprPtr> coords;
        coords.push_back(expression());
        while (accept(","))
            coords.push_back(expression());
        auto colour = [&](std::vector<ExprPtr>& args) {
            if (accept_keyword("COLOR") || accept_keyword("COLOUR")) {
                if (op("(") || peek().kind == TokenKind::string || peek().kind == TokenKind::name)
                    args.push_back(peek().kind == TokenKind::name && !is_op(peek(1), "(") && !is_op(peek(1), "[")
                                       ? expression()
                                       : expression());
                else
                    args.push_back(raw_text());
            }
        };
        if (coords.size() == 4) {
            expect_keyword("BOX");
            std::vector<ExprPtr> args = std::move(coords);
            args.push_back(expression());
            colour(args);
            end_of_statement();
            return expr_stmt(call("DISPBOX", pos, std::move(args)));
        }
        if (coords.size() != 2)
            fail(pos, "@ needs a row and a column");
        if (accept_keyword("SAY")) {
            ExprPtr value = expression();
            ExprPtr picture;
            if (accept_keyword("PICTURE"))
                picture = expression();
            std::vector<ExprPtr> out;
            if (picture)
                out.push_back(call("TRANSFORM", pos, list_of(std::move(value), std::move(picture))));
            else
                out.push_back(std::move(value));
            colour(out);
            if (keyword("GET"))
                fail(peek(), "GET is not supported");
            end_of_statement();
            return expr_stmt(sequence_of(pos, list_of(call("DEVPOS", pos, std::move(coords)),
                                                      call("DEVOUT", pos, std::move(out)))));
        }
        if (accept_keyword("CLEAR")) {
            std::vector<ExprPtr> scroll;
            std::vector<ExprPtr> setpos;
            setpos.push_back(clone(*coords[0]));
            setpos.push_back(clone(*coords[1]));
            scroll = std::move(coords);
            if (accept_keyword("TO")) {
                scroll.push_back(expression());
                expect(",", "',' between the row and the column");
                scroll.push_back(expression());
            }
            end_of_statement();
            return expr_stmt(sequence_of(pos, list_of(call("SCROLL", pos, std::move(scroll)),
                                                      call("SETPOS", pos, std::move(setpos)))));
        }
        if (accept_keyword("TO")) {
            std::vector<ExprPtr> args = std::move(coords);
            args.push_back(expression());
            expect(",", "',' between the row and the column");
            args.push_back(expression());
            bool dbl = accept_keyword("DOUBLE");
            args.push_back(integer(dbl ? 2 : 1, pos));
            colour(args);
            end_of_statement();
            return expr_stmt(call("DISPBOX", pos, std::move(args)));
        }
        if (peek().kind == TokenKind::newline || at_end()) {
            // @ r, c alone clears the rest of the row.
            ExprPtr row = clone(*coords[0]);
            std::vector<ExprPtr> setpos = list_of(clone(*coords[0]), clone(*coords[1]));
            std::vector<ExprPtr> scroll = std::move(coords);
            scroll.push_back(std::move(row));
            scroll.push_back(call("MAXCOL", pos, {}));
            end_of_statement();
            return expr_stmt(sequence_of(pos, list_of(call("SCROLL", pos, std::move(scroll)),
                                                      call("SETPOS", pos, std::move(setpos)))));
        }
        fail(peek(), "expected SAY, CLEAR, TO or BOX after @ row, column, found " + describe(peek()));
    }

    // Expressions ------------------------------------------------------------------------
    struct Nest {
        Parser& p;
        explicit Nest(Parser& parser, SourcePos pos) : p(parser)
        {
            if (++p.depth_ > max_nesting)
                p.fail(pos, "expression nested too deeply: more than " + std::to_string(max_nesting) +
                                " parentheses, calls, arrays, blocks or operators inside each other");
        }
        ~Nest() { --p.depth_; }
    };

    int infix_power(const Token& t) const
    {
        if (t.kind != TokenKind::op)
            return p_none;
        const std::string& o = t.text;
        if (o == ":=" || o == "+=" || o == "-=" || o == "*=" || o == "/=" || o == "%=" || o == "^=" || o == "**=")
            return p_assign;
        if (o == ".OR.")
            return p_or;
        if (o == ".AND.")
            return p_and;
        const BinaryOperator* b = find_binary(o);
        return b == nullptr ? p_none : b->power;
    }

    // Whether `left op ...` continues left's chain: + - at one level,
    // * / % at the next (a chain's op holds one character per operator,
    // its operands are args), or the same .AND./.OR. again.
    static bool joins_chain(const Expr& left, int power, const std::string& o)
    {
        if (power == p_and || power == p_or)
            return left.kind == ExprKind::logic && left.op == o;
        if (power != p_add && power != p_multiply)
            return false;
        if (left.kind != ExprKind::binary || left.op.empty() || left.args.size() != left.op.size() + 1)
            return false;
        std::string_view level = power == p_add ? "+-" : "*/%";
        return level.find(left.op[0]) != std::string_view::npos;
    }

    // expression := prefix { infix-operator expression } ; each operator
    // binds by its power (infix_power), assignments right to left, the
    // others left to right.
    ExprPtr expression(int min_power = p_assign)
    {
        Nest nest(*this, peek().pos);
        ExprPtr left = prefix();
        while (true) {
            const Token& t = peek();
            int power = infix_power(t);
            if (power == p_none || power < min_power)
                break;
            SourcePos pos = t.pos;
            std::string o = t.text;
            next();
            if (power == p_assign) {
                if (!is_target(*left))
                    fail(pos, "only a variable can be assigned");
                if (peek().kind == TokenKind::newline || at_end())
                    fail(peek(), "expected a value after the assignment");
                if (is_send(*left)) {
                    left = send_assign(std::move(left), o == "**=" ? "^=" : o, expression(p_assign), pos);
                    continue;
                }
                ExprPtr e = make(ExprKind::assign, pos);
                e->op = o == "**=" ? "^=" : o;
                e->args.push_back(std::move(left));
                e->args.push_back(expression(p_assign));  // right to left
                left = std::move(e);
                continue;
            }
            ExprPtr right = expression(power + 1);
            if (o == "<>" || o == "#")
                o = "!=";
            if (o == "**")
                o = "^";
            if (joins_chain(*left, power, o)) {
                // One more operand of the same level: the chain stays flat.
                if (left->kind == ExprKind::binary)
                    left->op += o;
                left->op_places.push_back(pos);
                left->height = std::max(left->height, right->height + 1);
                left->args.push_back(std::move(right));
                continue;
            }
            ExprPtr e = make(power == p_or || power == p_and ? ExprKind::logic : ExprKind::binary, pos);
            e->height = std::max(left->height, right->height) + 1;
            if (e->height > max_height)
                fail(pos, too_deep_message());
            e->op = o;
            e->args.push_back(std::move(left));
            e->args.push_back(std::move(right));
            left = std::move(e);
        }
        // Every node's height from its children, so that no chain through
        // calls, arrays or blocks grows past the limit either.
        int height = 0;
        for (const ExprPtr& a : left->args)
            if (a)
                height = std::max(height, a->height);
        left->height = std::max(left->height, height + 1);
        if (left->height > max_height)
            fail(left->pos, too_deep_message());
        return left;
    }

    // prefix := ('.NOT.' | '!') expression | ('-' | '+') expression
    //         | ('++' | '--') target | postfix ;
    ExprPtr prefix()
    {
        const Token& t = peek();
        SourcePos pos = t.pos;
        if (t.kind == TokenKind::op) {
            if (t.text == ".NOT." || t.text == "!") {
                next();
                ExprPtr e = make(ExprKind::unary, pos);
                e->op = ".NOT.";
                e->args.push_back(expression(p_not));
                return e;
            }
            if (t.text == "-" || t.text == "+") {
                next();
                ExprPtr operand = expression(p_unary);
                // A negative literal is a literal.
                if (t.text == "-" && operand->kind == ExprKind::literal && operand->value.is_number()) {
                    Number n = operand->value.as_number();
                    n.value = -n.value;
                    n.width = 0;  // as the minus computes it: the width of its size
                    operand->value = Value::number(n);
                    operand->pos = pos;
                    return operand;
                }
                ExprPtr e = make(ExprKind::unary, pos);
                e->op = t.text;
                e->args.push_back(std::move(operand));
                return e;
            }
            if (t.text == "++" || t.text == "--") {
                next();
                ExprPtr e = make(ExprKind::increment, pos);
                e->op = t.text;
                e->prefix = true;
                ExprPtr target = expression(p_unary);
                if (!is_target(*target))
                    fail(pos, t.text + " needs a variable");
                if (is_send(*target))
                    return send_assign(std::move(target), t.text == "++" ? "+=" : "-=", integer(1, pos), pos);
                e->args.push_back(std::move(target));
                return e;
            }
            if (t.text == "@")
                fail(t, "@ passes a variable by reference only as an argument");
        }
        return postfix(primary());
    }

    // postfix := primary { '[' expression {',' expression} ']' | '++' | '--' } ;
    ExprPtr postfix(ExprPtr e)
    {
        while (true) {
            const Token& t = peek();
            if (is_op(t, "[")) {
                SourcePos pos = t.pos;
                next();
                do {
                    ExprPtr index = make(ExprKind::index, pos);
                    index->args.push_back(std::move(e));
                    index->args.push_back(expression());
                    index->height = std::max(index->args[0]->height, index->args[1]->height) + 1;
                    if (index->height > max_height)
                        fail(pos, too_deep_message());
                    e = std::move(index);
                } while (accept(","));
                expect("]", "']'");
                continue;
            }
            if (is_op(t, "++") || is_op(t, "--")) {
                if (!is_target(*e))
                    return e;
                if (is_send(*e)) {
                    const std::string o = t.text == "++" ? "+=" : "-=";
                    SourcePos at = next().pos;
                    e = send_assign(std::move(e), o, integer(1, at), at);
                    continue;
                }
                ExprPtr inc = make(ExprKind::increment, t.pos);
                inc->op = t.text;
                next();
                inc->args.push_back(std::move(e));
                e = std::move(inc);
                continue;
            }
            if (is_op(t, ":") && peek(1).kind == TokenKind::name) {
                // obj:message [(args)]: a send, which the host's __SEND
                // carries out (the classes are the runtime's).
                SourcePos pos = next().pos;
                const Token& name = next();
                std::vector<ExprPtr> args = list_of(std::move(e), literal(Value::string(upper(name.text)), name.pos));
                if (accept("(")) {
                    if (!op(")")) {
                        do {
                            if (op(",") || op(")"))
                                args.push_back(nullptr);
                            else
                                args.push_back(argument());
                        } while (accept(","));
                    }
                    expect(")", "')'");
                }
                e = call("__SEND", pos, std::move(args));
                e->op = ":";
                continue;
            }
            if (is_op(t, ":") || is_op(t, "::"))
                fail(t, "expected a message's name after ':'");
            return e;
        }
    }

    // argument := '@' name | expression ;
    ExprPtr argument()
    {
        if (op("@")) {
            SourcePos pos = next().pos;
            if (peek().kind != TokenKind::name)
                fail(peek(), "expected a variable after @");
            ExprPtr e = make(ExprKind::reference, pos);
            ExprPtr name = make(ExprKind::name, peek().pos);
            name->name = upper(next().text);
            if (op("(")) {
                // @func(): a function pointer; not supported.
                fail(pos, "function references (@name()) are not supported");
            }
            e->args.push_back(std::move(name));
            return e;
        }
        return expression();
    }

    // arguments := [argument] {',' [argument]} close ;  (an empty one is skipped: NIL)
    std::vector<ExprPtr> arguments(const std::string& close, const std::string& what)
    {
        std::vector<ExprPtr> args;
        if (accept(close))
            return args;
        while (true) {
            if (op(",")) {
                args.push_back(nullptr);
                next();
                if (accept(close)) {
                    args.push_back(nullptr);
                    return args;
                }
                continue;
            }
            args.push_back(argument());
            if (accept(close))
                return args;
            if (!accept(","))
                fail(peek(), "expected ',' or '" + close + "' " + what + ", found " + describe(peek()));
            if (accept(close)) {
                args.push_back(nullptr);
                return args;
            }
        }
    }

    // Whether the IF here starts `IF(cond, a, b)` standing as a statement
    // (the function, its value dropped) rather than an IF ... ENDIF: a
    // parenthesis right after IF holding commas at its own level and
    // closing the statement.
    bool is_iif_call() const
    {
        if (!is_op(peek(1), "("))
            return false;
        int depth = 0;
        bool comma = false;
        for (size_t k = 1;; ++k) {
            const Token& t = peek(k);
            if (t.kind == TokenKind::newline || t.kind == TokenKind::end)
                return false;
            if (t.kind != TokenKind::op)
                continue;
            if (t.text == "(" || t.text == "[" || t.text == "{")
                ++depth;
            else if (t.text == ")" || t.text == "]" || t.text == "}") {
                if (--depth == 0) {
                    const Token& after = peek(k + 1);
                    return comma && (after.kind == TokenKind::newline || after.kind == TokenKind::end);
                }
            } else if (t.text == "," && depth == 1)
                comma = true;
        }
    }

    // primary := number | string | logical | NIL | name ['->' (name | aliased)]
    //          | name '(' arguments | '(' expression {',' expression} ')'
    //          | '{' arguments | '{' '|' block | macro ;
    ExprPtr primary()
    {
        const Token& t = peek();
        SourcePos pos = t.pos;
        switch (t.kind) {
        case TokenKind::number:
            next();
            return literal(Value::number(t.number), pos);
        case TokenKind::string:
            next();
            return literal(Value::string(t.text), pos);
        case TokenKind::logical:
            next();
            return literal(Value::logical(t.text == "T"), pos);
        case TokenKind::name: {
            next();
            std::string name = upper(t.text);
            // name&var[.suffix]: a macro whose text starts with the name
            // (nTotal&cMonth is the variable named "NTOTAL" + cMonth).
            if (is_op(peek(), "&") && !peek().spaced && peek(1).kind == TokenKind::name && !peek(1).spaced) {
                ExprPtr m = macro();
                if (m->kind != ExprKind::macro)
                    fail(pos, "expected a variable's name after " + t.text + "&");
                ExprPtr join = make(ExprKind::binary, pos);
                join->op = "+";
                join->args.push_back(literal(Value::string(name), pos));
                join->args.push_back(std::move(m->args[0]));
                m->args[0] = std::move(join);
                m->pos = pos;
                return m;
            }
            if (name == "NIL")
                return literal(Value(), pos);
            if (is_op(peek(), "->")) {
                next();
                // FIELD->alias->name and FIELD->(area)->name (what REPLACE
                // makes of an aliased field) are that alias's field.
                if ((name == "FIELD" || name == "_FIELD") &&
                    ((peek().kind == TokenKind::name && is_op(peek(1), "->")) || is_op(peek(), "("))) {
                    ExprPtr inner = primary();
                    if (inner->kind != ExprKind::alias)
                        fail(pos, "expected a field after " + name + "->");
                    return inner;
                }
                // alias->(expressions): their value with that area selected.
                if (is_op(peek(), "(") && name != "M" && name != "MEMVAR" && name != "FIELD" && name != "_FIELD")
                    return aliased_expression(literal(Value::string(name), pos), pos);
                // FIELD->&name (REPLACE &name WITH ... makes it): the
                // field the macro's text names, in the selected area.
                if ((name == "FIELD" || name == "_FIELD") && is_op(peek(), "&")) {
                    ExprPtr m = macro();
                    if (m->kind != ExprKind::macro)
                        fail(m->pos, "expected a field's name after ->");
                    ExprPtr e = make(ExprKind::alias, pos);
                    e->op = name;
                    e->args.push_back(nullptr);
                    e->args.push_back(std::move(m->args[0]));
                    return e;
                }
                if (peek().kind != TokenKind::name)
                    fail(peek(), "expected a name or '(' after ->");
                ExprPtr e = make(ExprKind::alias, pos);
                e->op = name;
                e->name = upper(next().text);
                return e;
            }
            if (is_op(peek(), "(")) {
                next();
                std::vector<ExprPtr> args = arguments(")", "between arguments");
                if (name == "IIF" || name == "IF") {
                    if (args.size() != 3 || !args[0] || !args[1] || !args[2])
                        fail(pos, name + "() takes a condition and two values");
                    for (const ExprPtr& a : args)
                        if (a->kind == ExprKind::reference)
                            fail(a->pos, "@ passes a variable by reference only to a routine");
                    ExprPtr e = make(ExprKind::iif, pos);
                    e->args = std::move(args);
                    return e;
                }
                return call(name, pos, std::move(args));
            }
            ExprPtr e = make(ExprKind::name, pos);
            e->name = name;
            return e;
        }
        case TokenKind::op:
            if (t.text == "(") {
                next();
                if (op(")"))
                    fail(peek(), "expected a value, found ')'");
                ExprPtr first = expression();
                ExprPtr e;
                if (accept(")")) {
                    e = std::move(first);
                } else {
                    e = make(ExprKind::list, pos);
                    e->args.push_back(std::move(first));
                    while (accept(","))
                        e->args.push_back(expression());
                    expect(")", "')'");
                }
                if (is_op(peek(), "->")) {
                    // (area)->field: the work area a value names.
                    next();
                    if (is_op(peek(), "("))
                        return aliased_expression(std::move(e), pos);
                    if (peek().kind != TokenKind::name)
                        fail(peek(), "expected a name or '(' after ->");
                    ExprPtr alias = make(ExprKind::alias, pos);
                    alias->op = "(";
                    alias->name = upper(next().text);
                    alias->args.push_back(std::move(e));
                    return alias;
                }
                return e;
            }
            if (t.text == "{") {
                next();
                if (op("|"))
                    return block(pos);
                ExprPtr e = make(ExprKind::array, pos);
                e->args = arguments("}", "between elements");
                for (const ExprPtr& a : e->args)
                    if (a && a->kind == ExprKind::reference)
                        fail(a->pos, "@ passes a variable by reference only to a routine");
                return e;
            }
            if (t.text == "&") {
                ExprPtr m = macro();
                // &cAlias->field: the field of the area the text names.
                if (m->kind == ExprKind::macro && is_op(peek(), "->")) {
                    next();
                    if (peek().kind != TokenKind::name)
                        fail(peek(), "expected a field's name after ->");
                    ExprPtr alias = make(ExprKind::alias, pos);
                    alias->op = "(";
                    alias->name = upper(next().text);
                    alias->args.push_back(std::move(m->args[0]));
                    return alias;
                }
                return m;
            }
            if (t.text == "[")
                return bracket_string();
            fail(t, "unexpected '" + t.text + "'");
        case TokenKind::newline:
        case TokenKind::end:
            fail(t, "expected a value, found " + describe(t));
        case TokenKind::directive:
            fail(t, "unexpected #" + t.text);
        }
        fail(t, "expected a value");
    }

    // macro := '&' name ['.' [suffix]] | '&' '(' expression ')' ;
    // followed at once by '(' arguments ')' it is a call of the function
    // the text names.
    ExprPtr macro()
    {
        SourcePos pos = next().pos;  // &
        ExprPtr text;
        if (peek().kind == TokenKind::name && !peek().spaced) {
            text = make(ExprKind::name, peek().pos);
            text->name = upper(next().text);
            if (op(".") && !peek().spaced) {
                next();
                if (peek().kind == TokenKind::name && !peek().spaced) {
                    ExprPtr join = make(ExprKind::binary, peek().pos);
                    join->op = "+";
                    join->args.push_back(std::move(text));
                    join->args.push_back(literal(Value::string(next().text), join->pos));
                    text = std::move(join);
                }
            }
        } else if (op("(")) {
            next();
            text = expression();
            expect(")", "')' after the macro's expression");
        } else {
            fail(peek(), "expected a name or '(' after &, found " + describe(peek()));
        }
        if (op("(") && !peek().spaced) {
            next();
            ExprPtr e = make(ExprKind::macro_call, pos);
            e->args.push_back(std::move(text));
            for (ExprPtr& a : arguments(")", "between arguments"))
                e->args.push_back(std::move(a));
            return e;
        }
        ExprPtr e = make(ExprKind::macro, pos);
        e->args.push_back(std::move(text));
        return e;
    }

    // [text] where a value stands after a word (@ 1, 2 SAY [Name:]): the
    // lexer took the bracket for an index; its tokens up to the closing one
    // are the string, spelled again.
    ExprPtr bracket_string()
    {
        SourcePos pos = next().pos;
        size_t from = i_;
        while (!op("]")) {
            if (peek().kind == TokenKind::newline || at_end())
                fail(pos, "unterminated string");
            next();
        }
        std::string text = spell(t_, from, i_);
        next();
        return literal(Value::string(text), pos);
    }

    // block := '{' '|' [name {',' name}] '|' [expression {',' expression}] '}' ;
    // (expressions) after area->: a call that runs them as a block with the
    // area selected, the selection given back after.
    ExprPtr aliased_expression(ExprPtr area, SourcePos pos)
    {
        next();  // (
        ExprPtr b = make(ExprKind::block, pos);
        b->args.push_back(expression());
        while (accept(","))
            b->args.push_back(expression());
        expect(")", "')' after the aliased expression");
        std::vector<ExprPtr> args;
        args.push_back(std::move(area));
        args.push_back(std::move(b));
        return call("__DBALIASEVAL", pos, std::move(args));
    }

    ExprPtr block(SourcePos pos)
    {
        ExprPtr e = make(ExprKind::block, pos);
        next();  // |
        if (!op("|")) {
            do {
                if (peek().kind != TokenKind::name)
                    fail(peek(), "expected a block parameter, found " + describe(peek()));
                e->params.push_back(upper(next().text));
            } while (accept(","));
        }
        expect("|", "'|' after the block's parameters");
        if (op("}"))
            e->args.push_back(literal(Value(), peek().pos));
        else {
            e->args.push_back(expression());
            while (accept(","))
                e->args.push_back(expression());
        }
        expect("}", "'}' at the end of the block");
        return e;
    }

    const std::vector<Token>& t_;
    const std::vector<std::string>& files_;
    std::vector<LangError>* errors_ = nullptr;
    const RoutineSink* sink_ = nullptr;
    TreeCount* count_ = nullptr;
    size_t i_ = 0;
    int depth_ = 0;            // expressions inside expressions
    int statement_depth_ = 0;  // statements inside statements
};

}  // namespace

FileTree parse_file(const std::vector<Token>& tokens, int file, const std::vector<std::string>& files,
                    std::vector<LangError>* errors)
{
    Parser p(tokens, files, errors);
    return p.file(file);
}

FileTree parse_file_routines(const std::vector<Token>& tokens, int file, const std::vector<std::string>& files,
                             const RoutineSink& sink)
{
    TreeCount count;
    count.files = &files;
    TreeCount* outer = tree_count;
    tree_count = &count;
    struct Restore {
        TreeCount* outer;
        ~Restore() { tree_count = outer; }
    } restore{outer};
    Parser p(tokens, files);
    p.set_sink(&sink, &count);
    return p.file(file);
}

void note_by_ref_calls(const std::vector<Token>& tokens, std::set<std::string>& targets)
{
    auto is = [](const Token& t, std::string_view text) { return t.kind == TokenKind::op && t.text == text; };
    // The brackets open: for a call's '(' the key of the routine it calls
    // ("*" when a macro names it), else empty.
    std::vector<std::string> open;
    bool statement_start = true;
    for (size_t i = 0; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        if (t.kind == TokenKind::newline || t.kind == TokenKind::end) {
            open.clear();
            statement_start = true;
            continue;
        }
        const bool at_start = statement_start;
        statement_start = false;
        if (at_start && t.kind == TokenKind::name && upper(t.text) == "DO" && i + 1 < tokens.size()) {
            // DO name WITH ...: its plain variables go by reference.
            const Token& callee = tokens[i + 1];
            if (callee.kind == TokenKind::name)
                targets.insert(routine_key(callee.text));
            else if (is(callee, "&"))
                targets.insert("*");
            continue;
        }
        if (t.kind != TokenKind::op)
            continue;
        if (t.text == "(" || t.text == "[" || t.text == "{") {
            std::string callee;
            if (t.text == "(" && i > 0) {
                const Token& before = tokens[i - 1];
                if (before.kind == TokenKind::name)
                    callee = i >= 2 && is(tokens[i - 2], "&") ? "*" : routine_key(before.text);
                else if (is(before, ".") || is(before, ")"))
                    callee = "*";
            }
            open.push_back(std::move(callee));
        } else if (t.text == ")" || t.text == "]" || t.text == "}") {
            if (!open.empty())
                open.pop_back();
        } else if (t.text == "@" && i > 0 && !open.empty() && !open.back().empty() &&
                   (is(tokens[i - 1], "(") || is(tokens[i - 1], ","))) {
            targets.insert(open.back());
        }
    }
}

ExprPtr parse_expression(const std::vector<Token>& tokens, const std::vector<std::string>& files)
{
    Parser p(tokens, files);
    return p.lone_expression();
}

}  // namespace dosgfx::lang
