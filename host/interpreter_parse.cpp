// Lexer and parser of the statement interpreter (see interpreter.h).
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>

#include "host/interpreter.h"

namespace dosgfx {

namespace {

// Deeper nesting than this (parentheses, calls, arrays, unary operators) is
// refused instead of running the parser's stack out.
constexpr int max_nesting = 200;

// A tree taller than this is refused: running it (and taking it apart)
// recurses once a level, and a long chain like 1+1+...+1 grows the tree by
// one level an operator without nesting anything.
constexpr int max_height = 1000;

// '=' has one kind for both of its uses: statement() reads it as an assignment right after a
// leading name, and relational_op() reads it as a comparison elsewhere. The three spellings of
// "not equal" share the kind ne, and the token's text keeps which one was written.
enum class Tok : uint8_t {
    end,         // end of the source
    end_stmt,    // newline or ';'
    number,
    string,
    ident,
    kw_true, kw_false, kw_nil,
    kw_and, kw_or, kw_not,
    question, double_question,
    assign,      // :=
    exact_eq,    // ==
    eq,          // =
    ne,          // != <> #
    lt, le, gt, ge,
    plus, minus, star, slash,
    bang,        // !
    lparen, rparen, lbrace, rbrace, lbracket, rbracket, comma,
};

// pos is the place of the token's first character. The number is filled in for number tokens and
// stays at its default for the rest. A newline token carries no text, which is how describe()
// tells it from ';'.
struct Token {
    Tok kind = Tok::end;
    SourcePos pos;
    std::string text;  // as written (string: its bytes without quotes)
    Number number;
};

bool is_ident_start(char c)
{
    // The cast is needed because the character functions of the C library are undefined for
    // negative values, which a plain char above 7Fh can be.
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}

bool is_ident_char(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

std::string upper(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

std::string describe_char(char c)
{
    unsigned char u = static_cast<unsigned char>(c);
    // 21h to 7Eh are the visible ASCII characters and are quoted as they are. The rest is shown in
    // hex, so byte 80h gives "character 80h" instead of an unreadable message.
    if (u >= 0x21 && u < 0x7F)
        return std::string("'") + c + "'";
    char buf[16];
    std::snprintf(buf, sizeof buf, "character %02Xh", u);
    return buf;
}

// Cuts the source into tokens in one pass from front to back. i_, line_ and column_ move together
// through advance(), so a position taken before a token is read names its first character. Each
// token copies its text out of the source.
class Lexer {
public:
    explicit Lexer(std::string_view src) : src_(src) {}

    // Drops blanks and comments, keeps newlines as end_stmt tokens, and closes the list with one
    // end token even for an empty source. The parser relies on that last token to stop.
    std::vector<Token> run()
    {
        std::vector<Token> out;
        bool line_start = true;
        while (true) {
            skip_blanks();
            if (at_end()) {
                out.push_back(make(Tok::end, pos()));
                return out;
            }
            char c = peek();
            // A '*' as the first thing on a line makes the line a comment.
            if (line_start && c == '*') {
                skip_to_line_end();
                continue;
            }
            // Blanks were skipped before the '*' test, so an indented '*' still starts a comment
            // line. After a ';' this flag stays false, so a '*' there is the multiply sign.
            line_start = false;
            if (c == '\n') {
                out.push_back(make(Tok::end_stmt, pos()));
                advance();
                line_start = true;
                continue;
            }
            // Must be tested before next_token(), which would take the first '/' as a division.
            // The newline itself is left in place, so a comment after a statement does not join it
            // to the next line. Inside quotes these marks mean nothing, since string() reads a
            // literal whole.
            if ((c == '/' && peek(1) == '/') || (c == '&' && peek(1) == '&')) {
                skip_to_line_end();
                continue;
            }
            out.push_back(next_token());
        }
    }

private:
    bool at_end() const { return i_ >= src_.size(); }
    // Past the end this gives a zero byte, so looking ahead needs no bounds check. That byte
    // matches no digit, letter or operator, and loops that accept other characters ask at_end() as
    // well.
    char peek(size_t ahead = 0) const { return i_ + ahead < src_.size() ? src_[i_ + ahead] : '\0'; }
    SourcePos pos() const { return {line_, column_}; }

    // Must not be called at the end of the source, as it reads the current character. Lines and
    // columns count from 1, and a column is one byte, so a tab counts as one.
    void advance()
    {
        if (src_[i_] == '\n') {
            ++line_;
            column_ = 1;
        } else {
            ++column_;
        }
        ++i_;
    }

    void skip_blanks()
    {
        while (!at_end()) {
            char c = peek();
            if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v')
                advance();
            else
                break;
        }
    }

    void skip_to_line_end()
    {
        while (!at_end() && peek() != '\n')
            advance();
    }

    static Token make(Tok kind, SourcePos at, std::string text = {})
    {
        Token t;
        t.kind = kind;
        t.pos = at;
        t.text = std::move(text);
        return t;
    }

    // Being noreturn, it lets the functions that end in a call to it do without a return value.
    [[noreturn]] static void fail(SourcePos at, const std::string& message)
    {
        throw ScriptError(at, message);
    }

    Token next_token()
    {
        SourcePos at = pos();
        char c = peek();
        // A point counts as the start of a number when a digit follows, so .5 goes to number()
        // while .T. falls through to dot_word().
        if (is_digit(c) || (c == '.' && is_digit(peek(1))))
            return number();
        if (c == '"' || c == '\'')
            return string();
        if (is_ident_start(c)) {
            size_t start = i_;
            while (!at_end() && is_ident_char(peek()))
                advance();
            std::string word(src_.substr(start, i_ - start));
            // NIL is the one bare word with a kind of its own, in upper or lower case. T or AND
            // without the points is an ordinary name.
            if (upper(word) == "NIL")
                return make(Tok::kw_nil, at, word);
            return make(Tok::ident, at, word);
        }
        if (c == '.')
            return dot_word();

        // Takes two characters without checking them; each caller has already seen the second one
        // in d. The longer operator is tried first, otherwise ":=" or "<=" would fall apart into
        // two tokens.
        auto two = [&](Tok kind) {
            std::string text(src_.substr(i_, 2));
            advance();
            advance();
            return make(kind, at, text);
        };
        auto one = [&](Tok kind) {
            std::string text(1, c);
            advance();
            return make(kind, at, text);
        };
        char d = peek(1);
        switch (c) {
        case ';': return one(Tok::end_stmt);
        case '?': return d == '?' ? two(Tok::double_question) : one(Tok::question);
        case ':':
            if (d == '=')
                return two(Tok::assign);
            // A lone ':' is no token, so it goes on to the error below the switch.
            break;
        case '=': return d == '=' ? two(Tok::exact_eq) : one(Tok::eq);
        case '!': return d == '=' ? two(Tok::ne) : one(Tok::bang);
        case '#': return one(Tok::ne);
        case '<':
            if (d == '=')
                return two(Tok::le);
            if (d == '>')
                return two(Tok::ne);
            return one(Tok::lt);
        case '>': return d == '=' ? two(Tok::ge) : one(Tok::gt);
        case '+': return one(Tok::plus);
        case '-': return one(Tok::minus);
        case '*': return one(Tok::star);
        case '/': return one(Tok::slash);
        case '(': return one(Tok::lparen);
        case ')': return one(Tok::rparen);
        case '{': return one(Tok::lbrace);
        case '}': return one(Tok::rbrace);
        case '[': return one(Tok::lbracket);
        case ']': return one(Tok::rbracket);
        case ',': return one(Tok::comma);
        default: break;
        }
        fail(at, "unexpected " + describe_char(c));
    }

    // .T. .F. .Y. .N. .AND. .OR. .NOT.
    Token dot_word()
    {
        // Kept from before the first advance(), so errors point at the opening '.' and not at the
        // place where reading stopped.
        SourcePos at = pos();
        size_t start = i_;
        advance();  // '.'
        while (!at_end() && std::isalpha(static_cast<unsigned char>(peek())))
            advance();
        // Both points are required and at least one letter between them, so ".T" and ".." are
        // refused here. A complete word that is not in the list below, such as ".XOR.", gets the
        // other message.
        if (peek() != '.' || i_ == start + 1)
            fail(at, "unexpected '.'");
        advance();  // closing '.'
        std::string text(src_.substr(start, i_ - start));
        std::string word = upper(text);
        if (word == ".T." || word == ".Y.")
            return make(Tok::kw_true, at, text);
        if (word == ".F." || word == ".N.")
            return make(Tok::kw_false, at, text);
        if (word == ".AND.")
            return make(Tok::kw_and, at, text);
        if (word == ".OR.")
            return make(Tok::kw_or, at, text);
        if (word == ".NOT.")
            return make(Tok::kw_not, at, text);
        fail(at, "unknown operator " + text);
    }

    // Reads 0x numbers and decimal ones; a sign is not part of the number but a unary operator for
    // the parser. Hex numbers are integers, and decimal ones remember how many digits stood after
    // the point so that they can be written back alike.
    Token number()
    {
        SourcePos at = pos();
        size_t start = i_;
        Token t = make(Tok::number, at);
        if (peek() == '0' && (peek(1) == 'x' || peek(1) == 'X')) {
            advance();
            advance();
            uint64_t value = 0;
            int digits = 0;
            while (std::isxdigit(static_cast<unsigned char>(peek()))) {
                char h = peek();
                int v = is_digit(h) ? h - '0' : (std::toupper(static_cast<unsigned char>(h)) - 'A' + 10);
                // Digits are counted as written, leading zeros included, so a fourteenth digit is
                // refused even if the value is small.
                if (digits == 13)  // 52 bits: a double still holds it exactly
                    fail(at, "hexadecimal number too large");
                // Each digit shifts the earlier ones up by four bits: 0x1F gives 1, then 1 * 16 +
                // 15 = 31.
                value = value * 16 + static_cast<uint64_t>(v);
                ++digits;
                advance();
            }
            if (digits == 0)
                fail(at, "malformed number: 0x needs hexadecimal digits");
            // Here any '.' is refused, whereas a decimal number may be followed directly by .AND.
            // and the like.
            if (is_ident_char(peek()) || peek() == '.')
                fail(at, "malformed number");
            t.number = Number{static_cast<double>(value), true, 0};
            t.text = std::string(src_.substr(start, i_ - start));
            return t;
        }
        while (is_digit(peek()))
            advance();
        int decimals = 0;
        bool has_point = false;
        // The point belongs to the number when a digit follows. In 1.AND.2 the number ends after
        // the 1, and the '.' is left to open .AND.
        if (peek() == '.' && is_digit(peek(1))) {
            has_point = true;
            advance();
            while (is_digit(peek())) {
                ++decimals;
                advance();
            }
        }
        // Catches 12abc and 1.2.3, which would otherwise split silently into two tokens.
        if (is_ident_char(peek()) || (peek() == '.' && is_digit(peek(1))))
            fail(at, "malformed number");
        t.text = std::string(src_.substr(start, i_ - start));
        double value = std::strtod(t.text.c_str(), nullptr);
        // Integers stay integers while a double holds them exactly.
        bool integer = !has_point && value <= 9007199254740992.0;
        // 1.50 is kept as value 1.5 with 2 decimals. A whole number above 2^53 is marked as not an
        // integer and has 0 decimals.
        t.number = Number{value, integer, integer ? 0 : decimals};
        return t;
    }

    // There are no escapes: the literal runs to the next quote of the same kind, so "it's" holds
    // an apostrophe. A newline before that quote is an error, reported at the opening quote.
    Token string()
    {
        SourcePos at = pos();
        char quote = peek();
        advance();
        size_t start = i_;
        while (!at_end() && peek() != quote && peek() != '\n')
            advance();
        if (at_end() || peek() != quote)
            fail(at, "unterminated string");
        Token t = make(Tok::string, at, std::string(src_.substr(start, i_ - start)));
        advance();
        return t;
    }

    std::string_view src_;
    size_t i_ = 0;
    int line_ = 1;
    int column_ = 1;
};

std::string describe(const Token& t)
{
    switch (t.kind) {
    case Tok::end: return "end of input";
    case Tok::end_stmt: return t.text == ";" ? "';'" : "end of line";
    case Tok::string: return "string \"" + t.text + "\"";
    case Tok::number: return "number " + t.text;
    case Tok::ident: return "name " + t.text;
    default: return "'" + t.text + "'";
    }
}

// Recursive descent over the token list, one method for each level of precedence, from or_expr()
// (loosest) down to primary(). A method returns with i_ on the first token it did not use. The
// first error throws and ends the parse. The list must end with a Tok::end token, which no method
// steps over, so cur() stays within it.
class Parser {
public:
    explicit Parser(std::vector<Token> tokens) : toks_(std::move(tokens)) {}

    Program program()
    {
        Program prog;
        while (true) {
            // Skips empty statements, such as blank lines, comment lines and repeated ';'.
            while (at(Tok::end_stmt))
                ++i_;
            if (at(Tok::end))
                return prog;
            prog.statements.push_back(statement());
            // A statement must be followed by a separator, so "f() g()" is refused at g.
            if (!at(Tok::end_stmt) && !at(Tok::end))
                fail(cur(), "unexpected " + describe(cur()) + " after the statement");
        }
    }

private:
    const Token& cur() const { return toks_[i_]; }
    // Clamped to the last token, so looking beyond the end finds Tok::end.
    const Token& ahead(size_t n) const { return toks_[std::min(i_ + n, toks_.size() - 1)]; }
    bool at(Tok kind) const { return cur().kind == kind; }
    bool at_statement_end() const { return at(Tok::end_stmt) || at(Tok::end); }

    [[noreturn]] static void fail(const Token& t, const std::string& message)
    {
        throw ScriptError(t.pos, message);
    }

    // Steps over the token when it has the wanted kind; otherwise throws, naming what was found.
    // Must not be asked for Tok::end, since i_ would leave the list.
    const Token& expect(Tok kind, const char* what)
    {
        if (!at(kind))
            fail(cur(), std::string("expected ") + what + ", found " + describe(cur()));
        return toks_[i_++];
    }

    // Counts a level of nesting for as long as the guard lives. A parenthesis takes one level and
    // the expression() inside it another, so 99 nested pairs use 2 * 99 + 1 = 199 of the 200
    // levels and a hundredth pair is refused.
    struct Depth {
        explicit Depth(Parser& p) : p_(p)
        {
            if (++p_.depth_ > max_nesting)
                fail(p_.cur(), "expression nested too deeply");
        }
        ~Depth() { --p_.depth_; }
        Depth(const Depth&) = delete;
        Depth& operator=(const Depth&) = delete;
        Parser& p_;
    };

    Statement statement()
    {
        Statement s;
        s.pos = cur().pos;
        if (at(Tok::question) || at(Tok::double_question)) {
            s.kind = at(Tok::question) ? Statement::Kind::print : Statement::Kind::print_more;
            ++i_;
            if (!at_statement_end())
                s.args = list(Tok::end, "");
            return s;
        }
        // A name followed by '=' at the start of a statement is an assignment, so "x = 5" sets x
        // while "? x = 5" prints a comparison. This must come before expression(), which would
        // take the '=' as a comparison.
        if (at(Tok::ident) && (ahead(1).kind == Tok::assign || ahead(1).kind == Tok::eq)) {
            s.kind = Statement::Kind::assign;
            s.name = cur().text;
            i_ += 2;
            if (at_statement_end())
                fail(cur(), "expected a value after the assignment, found " + describe(cur()));
            s.args.push_back(expression());
            return s;
        }
        if (at(Tok::assign))
            fail(cur(), "expected a variable name before ':='");
        ExprPtr e = expression();
        // Reached by a target that is more than a name, such as a[1] := 2. The check stands before
        // the one for a call to give the clearer message.
        if (at(Tok::assign))
            fail(cur(), "only a variable can be assigned to");
        // Parentheses leave no node, so (f()) still counts as a call, while f()[1] is an index and
        // is refused.
        if (e->kind != Expr::Kind::call) {
            throw ScriptError(e->pos, "expected a statement: ?, ??, an assignment or a call");
        }
        s.kind = Statement::Kind::call;
        s.args.push_back(std::move(e));
        return s;
    }

    // Comma-separated values up to `close` (or the end of the statement when
    // close is Tok::end); an empty place is a null entry. "()" is no values,
    // "(,)" two skipped ones, "(1,)" a 1 and a skipped one.
    std::vector<ExprPtr> list(Tok close, const char* close_text)
    {
        std::vector<ExprPtr> out;
        auto at_close = [&] { return close == Tok::end ? at_statement_end() : at(close); };
        if (close != Tok::end && at_close())
            return out;
        while (true) {
            // For "(1,)" the first round adds the 1 and steps over the comma; the second finds the
            // close, adds a null and returns two entries.
            if (at(Tok::comma) || at_close())
                out.push_back(nullptr);
            else
                out.push_back(expression());
            if (at(Tok::comma)) {
                ++i_;
                continue;
            }
            if (at_close())
                return out;
            if (close == Tok::end)
                fail(cur(), "expected ',' or the end of the statement, found " + describe(cur()));
            fail(cur(), std::string("expected ',' or '") + close_text + "', found " + describe(cur()));
        }
    }

    ExprPtr node(Expr::Kind kind, SourcePos pos)
    {
        auto e = std::make_unique<Expr>();
        e->kind = kind;
        e->pos = pos;
        return e;
    }

    // The node's position is that of the operator, not of its left operand. Operands must be
    // complete before this call, since the height is computed here.
    ExprPtr binary_node(const Token& op, BinaryOp kind, ExprPtr left, ExprPtr right)
    {
        ExprPtr e = node(Expr::Kind::binary, op.pos);
        e->binary_op = kind;
        e->text = op.text;
        e->operands.push_back(std::move(left));
        e->operands.push_back(std::move(right));
        measure(*e, op);
        return e;
    }

    // Sets the height of a node from its operands; refuses one too tall.
    static void measure(Expr& e, const Token& at)
    {
        int below = 0;
        for (const ExprPtr& operand : e.operands)
            if (operand)
                below = std::max(below, operand->height);
        e.height = below + 1;
        if (e.height > max_height)
            fail(at, "expression too long: more than " + std::to_string(max_height) + " operations deep");
    }

    ExprPtr expression()
    {
        // Entered again for each parenthesis, argument, element and index, so the guard here
        // bounds all of that recursion.
        Depth guard(*this);
        return or_expr();
    }

    ExprPtr or_expr()
    {
        ExprPtr left = and_expr();
        while (at(Tok::kw_or)) {
            // The reference stays good while the right side is parsed, because the token list does
            // not change after construction.
            const Token& op = toks_[i_++];
            // The result becomes the left side of the next round, so operators of one level group
            // from the left. In additive() the same loop turns 1 - 2 - 3 into (- (- 1 2) 3), which
            // is -4.
            left = binary_node(op, BinaryOp::logical_or, std::move(left), and_expr());
        }
        return left;
    }

    ExprPtr and_expr()
    {
        ExprPtr left = not_expr();
        while (at(Tok::kw_and)) {
            const Token& op = toks_[i_++];
            left = binary_node(op, BinaryOp::logical_and, std::move(left), not_expr());
        }
        return left;
    }

    // Binds looser than the comparisons: .NOT. a = b negates the whole comparison. It calls itself
    // for its operand, so repeated operators nest, and each takes a level of depth.
    ExprPtr not_expr()
    {
        if (at(Tok::kw_not) || at(Tok::bang)) {
            Depth guard(*this);
            const Token& op = toks_[i_++];
            ExprPtr e = node(Expr::Kind::unary, op.pos);
            e->unary_op = UnaryOp::logical_not;
            e->text = op.text;
            e->operands.push_back(not_expr());
            measure(*e, op);
            return e;
        }
        return relational();
    }

    static std::optional<BinaryOp> relational_op(Tok kind)
    {
        switch (kind) {
        case Tok::exact_eq: return BinaryOp::exact_equal;
        case Tok::eq: return BinaryOp::equal;
        case Tok::ne: return BinaryOp::not_equal;
        case Tok::lt: return BinaryOp::less;
        case Tok::le: return BinaryOp::less_equal;
        case Tok::gt: return BinaryOp::greater;
        case Tok::ge: return BinaryOp::greater_equal;
        default: return std::nullopt;
        }
    }

    ExprPtr relational()
    {
        ExprPtr left = additive();
        // Comparisons can be chained and group from the left: a = b = c compares the result of a =
        // b with c.
        while (auto op = relational_op(cur().kind)) {
            const Token& t = toks_[i_++];
            left = binary_node(t, *op, std::move(left), additive());
        }
        return left;
    }

    ExprPtr additive()
    {
        ExprPtr left = multiplicative();
        while (at(Tok::plus) || at(Tok::minus)) {
            const Token& t = toks_[i_++];
            BinaryOp op = t.kind == Tok::plus ? BinaryOp::add : BinaryOp::subtract;
            left = binary_node(t, op, std::move(left), multiplicative());
        }
        return left;
    }

    ExprPtr multiplicative()
    {
        ExprPtr left = unary();
        while (at(Tok::star) || at(Tok::slash)) {
            const Token& t = toks_[i_++];
            BinaryOp op = t.kind == Tok::star ? BinaryOp::multiply : BinaryOp::divide;
            left = binary_node(t, op, std::move(left), unary());
        }
        return left;
    }

    // Binds tighter than '*' and looser than an index: -a * b is (* (neg A) B), and -a[1] negates
    // the element.
    ExprPtr unary()
    {
        if (at(Tok::minus) || at(Tok::plus)) {
            Depth guard(*this);
            const Token& t = toks_[i_++];
            ExprPtr e = node(Expr::Kind::unary, t.pos);
            e->unary_op = t.kind == Tok::minus ? UnaryOp::negate : UnaryOp::plus;
            e->text = t.text;
            e->operands.push_back(unary());
            measure(*e, t);
            return e;
        }
        return postfix();
    }

    ExprPtr postfix()
    {
        ExprPtr e = primary();
        // Each further index wraps the node built so far, so a[1][2] becomes ([] ([] A 1) 2). This
        // works after any primary, including a call or an array in braces.
        while (at(Tok::lbracket)) {
            const Token& t = toks_[i_++];
            ExprPtr index = node(Expr::Kind::index, t.pos);
            index->operands.push_back(std::move(e));
            index->operands.push_back(expression());
            expect(Tok::rbracket, "']'");
            measure(*index, t);
            e = std::move(index);
        }
        return e;
    }

    ExprPtr primary()
    {
        // t still refers to the first token after i_ has moved on, so the nodes below take their
        // position and text from it.
        const Token& t = cur();
        switch (t.kind) {
        case Tok::number: {
            ++i_;
            ExprPtr e = node(Expr::Kind::number, t.pos);
            e->number = t.number;
            e->text = t.text;
            return e;
        }
        case Tok::string: {
            ++i_;
            ExprPtr e = node(Expr::Kind::string, t.pos);
            e->text = t.text;
            return e;
        }
        case Tok::kw_true:
        case Tok::kw_false: {
            ++i_;
            ExprPtr e = node(Expr::Kind::logical, t.pos);
            e->logical = t.kind == Tok::kw_true;
            return e;
        }
        case Tok::kw_nil:
            ++i_;
            return node(Expr::Kind::nil, t.pos);
        case Tok::ident: {
            ++i_;
            // A name directly followed by '(' is a call. Blanks are gone by now, so "f (1)" is a
            // call as well.
            if (!at(Tok::lparen)) {
                ExprPtr e = node(Expr::Kind::variable, t.pos);
                e->text = t.text;
                return e;
            }
            Depth guard(*this);
            ++i_;  // '('
            ExprPtr e = node(Expr::Kind::call, t.pos);
            e->text = t.text;
            e->operands = list(Tok::rparen, ")");
            ++i_;  // ')'
            measure(*e, t);
            return e;
        }
        case Tok::lparen: {
            Depth guard(*this);
            ++i_;
            // Returns the inner expression itself. The grouping survives in the shape of the tree,
            // and the node keeps its own position.
            ExprPtr e = expression();
            expect(Tok::rparen, "')'");
            return e;
        }
        case Tok::lbrace: {
            Depth guard(*this);
            ++i_;
            ExprPtr e = node(Expr::Kind::array, t.pos);
            e->operands = list(Tok::rbrace, "}");
            ++i_;  // '}'
            measure(*e, t);
            return e;
        }
        case Tok::end:
        case Tok::end_stmt:
            fail(t, "expected a value, found " + describe(t));
        default:
            fail(t, "unexpected " + describe(t));
        }
    }

    std::vector<Token> toks_;
    size_t i_ = 0;
    int depth_ = 0;
};


// Gives back the decimals that were written: 1.50 stays "1.50". A hex number comes out in decimal,
// 0x1F as "31".
std::string number_text(const Number& n)
{
    char buf[64];
    if (n.integer)
        std::snprintf(buf, sizeof buf, "%.0f", n.value);
    else
        std::snprintf(buf, sizeof buf, "%.*f", n.decimals, n.value);
    return buf;
}

// Puts a blank before each entry, and "_" for a skipped one, so that f(1,) is told from f(1).
void append_list(std::string& out, const std::vector<ExprPtr>& list)
{
    for (const ExprPtr& e : list) {
        out += ' ';
        out += e ? to_string(*e) : "_";
    }
}

}  // namespace

// One fixed spelling for each operator, however the source wrote it: <> and # both come out as
// "!=".
const char* op_text(BinaryOp op)
{
    switch (op) {
    case BinaryOp::add: return "+";
    case BinaryOp::subtract: return "-";
    case BinaryOp::multiply: return "*";
    case BinaryOp::divide: return "/";
    case BinaryOp::exact_equal: return "==";
    case BinaryOp::equal: return "=";
    case BinaryOp::not_equal: return "!=";
    case BinaryOp::less: return "<";
    case BinaryOp::less_equal: return "<=";
    case BinaryOp::greater: return ">";
    case BinaryOp::greater_equal: return ">=";
    case BinaryOp::logical_and: return ".AND.";
    case BinaryOp::logical_or: return ".OR.";
    }
    return "?";
}

// Gives "file:line:column: message"; the file name comes from the caller because the error holds
// only the position.
std::string ScriptError::format(std::string_view file) const
{
    return std::string(file) + ":" + std::to_string(pos_.line) + ":" + std::to_string(pos_.column) + ": " + what();
}

Program parse_program(std::string_view source)
{
    // A byte-order mark that an editor put in front is no part of the
    // program; a DOS end-of-file mark (Ctrl-Z) ends it.
    if (source.starts_with("\xEF\xBB\xBF"))
        source.remove_prefix(3);
    if (size_t eof = source.find('\x1A'); eof != std::string_view::npos)
        source = source.substr(0, eof);
    return Parser(Lexer(source).run()).program();
}

// Writes the tree in prefix form with each operation in parentheses, which makes the grouping
// visible: 1 + 2 * 3 gives (+ 1 (* 2 3)). Names are put in upper case.
std::string to_string(const Expr& e)
{
    std::string out;
    switch (e.kind) {
    case Expr::Kind::nil: return "NIL";
    case Expr::Kind::logical: return e.logical ? ".T." : ".F.";
    case Expr::Kind::number: return number_text(e.number);
    case Expr::Kind::string: return "\"" + e.text + "\"";
    case Expr::Kind::variable: return upper(e.text);
    case Expr::Kind::call:
        out = "(" + upper(e.text);
        append_list(out, e.operands);
        return out + ")";
    case Expr::Kind::array:
        out = "{";
        append_list(out, e.operands);
        // append_list() makes "{ 1 2", and taking out the character at 1 leaves "{1 2". An empty
        // array has nothing to take out and gives "{}".
        if (out.size() > 1)
            out.erase(1, 1);  // no blank after the brace
        return out + "}";
    case Expr::Kind::unary: {
        const char* op = e.unary_op == UnaryOp::negate ? "neg" : e.unary_op == UnaryOp::plus ? "pos" : "not";
        // Operands of unary, binary and index nodes are dereferenced without a test. The parser
        // puts nulls only into the lists of calls, arrays and the print statements.
        return std::string("(") + op + " " + to_string(*e.operands[0]) + ")";
    }
    case Expr::Kind::binary:
        return std::string("(") + op_text(e.binary_op) + " " + to_string(*e.operands[0]) + " " +
               to_string(*e.operands[1]) + ")";
    case Expr::Kind::index:
        return "([] " + to_string(*e.operands[0]) + " " + to_string(*e.operands[1]) + ")";
    }
    return out;
}

// One statement a line, with no newline after the last. For example, "? 1,,x" gives (QOUT 1 _ X)
// and "x = 1 + 2" gives (:= X (+ 1 2)).
std::string to_string(const Program& program)
{
    std::string out;
    for (const Statement& s : program.statements) {
        if (!out.empty())
            out += '\n';
        switch (s.kind) {
        case Statement::Kind::print:
        case Statement::Kind::print_more:
            out += s.kind == Statement::Kind::print ? "(QOUT" : "(QQOUT";
            append_list(out, s.args);
            out += ")";
            break;
        case Statement::Kind::assign:
            // Relies on statement() having stored exactly one value, which is not null, for an
            // assignment; the same holds for a call below.
            out += "(:= " + upper(s.name) + " " + to_string(*s.args[0]) + ")";
            break;
        case Statement::Kind::call:
            out += to_string(*s.args[0]);
            break;
        }
    }
    return out;
}

}  // namespace dosgfx
