#include "lang/preprocessor.h"

#include <map>
#include <set>

#include "host/ascii.h"

namespace dosgfx::lang {

namespace {

// Bounds that keep a macro that expands itself, or into ever more copies,
// from growing without end.
constexpr size_t max_expansion_depth = 64;
constexpr size_t max_output_tokens = size_t{1} << 22;
constexpr size_t max_include_depth = 16;

struct Macro {
    bool function_like = false;
    std::vector<std::string> params;
    std::vector<Token> body;
};

class Preprocessor {
public:
    Preprocessor(std::vector<std::string>& files, const HeaderReader& read_header)
        : files_(files), read_header_(read_header)
    {
    }

    void run(const std::vector<Token>& tokens, size_t depth)
    {
        // Conditional state: for each open #if, whether its branch is taken
        // and whether any enclosing one is off.
        struct Cond {
            bool active;
            bool parent_active;
            bool seen_else;
            SourcePos pos;
        };
        std::vector<Cond> conds;
        auto active = [&] { return conds.empty() || conds.back().active; };

        read_ += tokens.size();
        size_t i = 0;
        while (i < tokens.size()) {
            const Token& t = tokens[i];
            if (t.kind == TokenKind::end)
                break;
            if (t.kind == TokenKind::directive) {
                size_t line_end = i + 1;
                while (line_end < tokens.size() && tokens[line_end].kind != TokenKind::newline &&
                       tokens[line_end].kind != TokenKind::end)
                    ++line_end;
                std::vector<Token> args(tokens.begin() + static_cast<long>(i + 1), tokens.begin() + static_cast<long>(line_end));
                const std::string& name = t.text;
                if (name == "ifdef" || name == "ifndef") {
                    bool defined = !args.empty() && macros_.contains(args[0].text);
                    if (args.empty() || args[0].kind != TokenKind::name)
                        fail(t, "#" + name + " needs a name");
                    bool on = name == "ifdef" ? defined : !defined;
                    conds.push_back(Cond{active() && on, active(), false, t.pos});
                } else if (name == "else") {
                    if (conds.empty() || conds.back().seen_else)
                        fail(t, "#else without #ifdef");
                    conds.back().seen_else = true;
                    conds.back().active = conds.back().parent_active && !conds.back().active;
                } else if (name == "endif") {
                    if (conds.empty())
                        fail(t, "#endif without #ifdef");
                    conds.pop_back();
                } else if (!active()) {
                    // Skipped with its branch.
                } else if (name == "define") {
                    define(t, args);
                } else if (name == "undef") {
                    if (args.empty() || args[0].kind != TokenKind::name)
                        fail(t, "#undef needs a name");
                    macros_.erase(args[0].text);
                } else if (name == "include") {
                    include(t, args, depth);
                } else if (name == "error") {
                    std::string text;
                    for (const Token& a : args)
                        text += (text.empty() ? "" : " ") + a.text;
                    fail(t, "#error " + text);
                } else if (name == "stdout" || name == "pragma") {
                    // Nothing to do.
                } else {
                    fail(t, "the directive #" + name + " is not supported");
                }
                i = line_end;
                continue;
            }
            if (!active()) {
                ++i;
                continue;
            }
            i = emit(tokens, i, 0, {});
        }
        if (!conds.empty()) {
            Token at;
            at.pos = conds.back().pos;
            fail(at, "#ifdef without #endif");
        }
    }

    std::vector<Token> take() { return std::move(out_); }

private:
    [[noreturn]] void fail(const Token& t, const std::string& message)
    {
        const std::string& file = t.pos.file < static_cast<int>(files_.size()) ? files_[static_cast<size_t>(t.pos.file)] : files_.front();
        throw LangError(file, t.pos.line, t.pos.column, "syntax error: " + message);
    }

    void define(const Token& t, const std::vector<Token>& args)
    {
        if (args.empty() || args[0].kind != TokenKind::name)
            fail(t, "#define needs a name");
        Macro m;
        size_t k = 1;
        if (args.size() > 1 && args[1].kind == TokenKind::op && args[1].text == "(" && !args[1].spaced) {
            m.function_like = true;
            k = 2;
            while (k < args.size() && !(args[k].kind == TokenKind::op && args[k].text == ")")) {
                if (args[k].kind != TokenKind::name)
                    fail(args[k], "a macro's parameter must be a name");
                m.params.push_back(args[k].text);
                ++k;
                if (k < args.size() && args[k].kind == TokenKind::op && args[k].text == ",")
                    ++k;
            }
            if (k >= args.size())
                fail(t, "expected ')' after the macro's parameters");
            ++k;
        }
        m.body.assign(args.begin() + static_cast<long>(k), args.end());
        macros_[args[0].text] = std::move(m);
    }

    void include(const Token& t, const std::vector<Token>& args, size_t depth)
    {
        if (args.empty() || args[0].kind != TokenKind::string)
            fail(t, "#include needs a file name");
        if (depth >= max_include_depth)
            fail(t, "#include nested too deeply");
        const std::string& name = args[0].text;
        const std::string& from = files_[static_cast<size_t>(t.pos.file)];
        std::optional<std::string> text;
        if (read_header_)
            text = read_header_(name, from);
        if (!text) {
            const char* builtin = standard_header(name);
            if (builtin == nullptr)
                fail(args[0], "cannot open the header " + name);
            text = builtin;
        }
        int file = static_cast<int>(files_.size());
        files_.push_back(name);
        std::vector<Token> tokens = lex(*text, file, name);
        run(tokens, depth + 1);
    }

    void push(Token t)
    {
        // The program's own tokens are not the macros' growth: only what
        // expansions add past them is bounded.
        if (out_.size() >= read_ + max_output_tokens)
            fail(t, "the macros' expansions add more than " + std::to_string(max_output_tokens) +
                        " tokens to the program's own " + std::to_string(read_));
        if (t.kind == TokenKind::newline && (out_.empty() || out_.back().kind == TokenKind::newline))
            return;
        out_.push_back(std::move(t));
    }

    // Emits tokens[i] (expanding a macro there) and returns the index of the
    // next token to look at. `at` is the place a macro's expansion takes.
    size_t emit(const std::vector<Token>& tokens, size_t i, size_t depth, const std::set<std::string>& expanding,
                const SourcePos* at = nullptr)
    {
        const Token& t = tokens[i];
        if (t.kind != TokenKind::name || expanding.contains(t.text)) {
            Token copy = t;
            if (at != nullptr)
                copy.pos = *at;
            push(std::move(copy));
            return i + 1;
        }
        auto it = macros_.find(t.text);
        if (it == macros_.end()) {
            Token copy = t;
            if (at != nullptr)
                copy.pos = *at;
            push(std::move(copy));
            return i + 1;
        }
        if (depth >= max_expansion_depth)
            fail(t, "macro " + t.text + " expands too deeply");
        const Macro& m = it->second;
        SourcePos pos = at != nullptr ? *at : t.pos;
        std::set<std::string> inner = expanding;
        inner.insert(t.text);
        if (!m.function_like) {
            std::vector<Token> body = m.body;
            for (size_t k = 0; k < body.size();)
                k = emit(body, k, depth + 1, inner, &pos);
            return i + 1;
        }
        // A function-like macro without arguments is a plain name.
        size_t k = i + 1;
        if (k >= tokens.size() || tokens[k].kind != TokenKind::op || tokens[k].text != "(") {
            Token copy = t;
            copy.pos = pos;
            push(std::move(copy));
            return i + 1;
        }
        std::vector<std::vector<Token>> args(1);
        int nesting = 0;
        ++k;
        for (;; ++k) {
            if (k >= tokens.size() || tokens[k].kind == TokenKind::newline || tokens[k].kind == TokenKind::end)
                fail(t, "expected ')' after the arguments of macro " + t.text);
            const Token& a = tokens[k];
            if (a.kind == TokenKind::op && (a.text == "(" || a.text == "[" || a.text == "{"))
                ++nesting;
            if (a.kind == TokenKind::op && (a.text == ")" || a.text == "]" || a.text == "}")) {
                if (nesting == 0)
                    break;
                --nesting;
            }
            if (nesting == 0 && a.kind == TokenKind::op && a.text == ",") {
                args.emplace_back();
                continue;
            }
            args.back().push_back(a);
        }
        if (m.params.empty() && args.size() == 1 && args[0].empty())
            args.clear();
        if (args.size() != m.params.size())
            fail(t, "macro " + t.text + " takes " + std::to_string(m.params.size()) + " arguments, not " +
                        std::to_string(args.size()));
        std::vector<Token> body;
        for (const Token& b : m.body) {
            size_t p = 0;
            while (p < m.params.size() && !(b.kind == TokenKind::name && b.text == m.params[p]))
                ++p;
            if (p < m.params.size()) {
                for (const Token& a : args[p])
                    body.push_back(a);
            } else {
                body.push_back(b);
            }
            if (body.size() > max_output_tokens)
                fail(t, "the program grows too large when its macros are expanded");
        }
        for (size_t b = 0; b < body.size();)
            b = emit(body, b, depth + 1, inner, &pos);
        return k + 1;
    }

    std::vector<std::string>& files_;
    const HeaderReader& read_header_;
    std::map<std::string, Macro> macros_;
    std::vector<Token> out_;
    size_t read_ = 0;  // tokens of the files and headers read
};

}  // namespace

std::vector<Token> preprocess(const std::vector<Token>& tokens, std::vector<std::string>& files,
                              const HeaderReader& read_header)
{
    Preprocessor p(files, read_header);
    p.run(tokens, 0);
    std::vector<Token> out = p.take();
    Token end;
    end.kind = TokenKind::end;
    if (!tokens.empty())
        end.pos = tokens.back().pos;
    if (!out.empty() && out.back().kind != TokenKind::newline) {
        Token nl = end;
        nl.kind = TokenKind::newline;
        out.push_back(nl);
    }
    out.push_back(end);
    return out;
}

}  // namespace dosgfx::lang
