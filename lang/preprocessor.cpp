#include "lang/preprocessor.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <set>

#include "host/ascii.h"
#include "lang/pp_rules.h"
#include "lang/source_text.h"

namespace dosgfx::lang {

namespace {

// Bounds that keep a macro that expands itself, or into ever more copies,
// from growing without end.
constexpr size_t max_expansion_depth = 64;
// How many tokens the expansions may add to a file's own (a long file is
// no fault; one that grows by millions when expanded is).
constexpr size_t max_added_tokens = size_t{1} << 22;
constexpr size_t max_include_depth = 16;
constexpr size_t max_statement_tokens = size_t{1} << 20;

// function_like is kept apart from params because a macro written with empty parentheses has no
// parameters yet still needs them at its use.
struct Macro {
    bool function_like = false;
    std::vector<std::string> params;
    std::vector<Token> body;
};

// A #command's or #translate's rules, the later first, found by their
// first word (rule_key). A rule may be held as its text, read the first time
// it is a candidate (the standard commands: a statement reads only the few
// its first word names).
class RuleTable {
public:
    void add(Rule rule)
    {
        std::string k = key_of_pattern(rule);
        auto entry = std::make_unique<Entry>();
        entry->rule = std::move(rule);
        entry->read = true;
        index_[k].push_back(entries_.size());
        entries_.push_back(std::move(entry));
    }

    // A rule kept as its text (parse_rule's), read when first needed.
    void add_text(std::string text, bool command, bool abbreviate, SourcePos pos, const std::string& file,
                  const std::string& key)
    {
        auto entry = std::make_unique<Entry>();
        entry->text = std::move(text);
        entry->file = file;
        entry->command = command;
        entry->abbreviate = abbreviate;
        entry->pos = pos;
        index_[key].push_back(entries_.size());
        entries_.push_back(std::move(entry));
    }

    // The rules that may match at `t`, the last defined first.
    void candidates(const Token& t, std::vector<size_t>& out) const
    {
        out.clear();
        if (auto it = index_.find(rule_key(t)); it != index_.end())
            out.insert(out.end(), it->second.begin(), it->second.end());
        if (auto it = index_.find(std::string()); it != index_.end())
            out.insert(out.end(), it->second.begin(), it->second.end());
        std::sort(out.begin(), out.end(), std::greater<>());
    }

    const Rule& operator[](size_t i) const
    {
        Entry& e = *entries_[i];
        if (!e.read)
            std::call_once(e.once, [&e] {
                e.rule = parse_rule(e.text, e.command, e.abbreviate, e.pos, [&e](const std::string& message) {
                    throw LangError(e.file, e.pos.line, e.pos.column, "syntax error: " + message);
                });
                e.text.clear();
            });
        return e.rule;
    }
    bool empty() const { return entries_.empty(); }

private:
    struct Entry {
        Rule rule;
        bool read = false;  // `rule` is there from the start (not read from `text`)
        std::once_flag once;
        std::string text;
        bool command = false;
        bool abbreviate = true;
        SourcePos pos;
        std::string file;  // the name of the file the rule is in
    };

    static std::string key_of_pattern(const Rule& r)
    {
        const RuleItem& first = r.match.front();
        return first.kind == RuleItem::Kind::token ? rule_key(first.token) : std::string();
    }

    std::vector<std::unique_ptr<Entry>> entries_;
    std::map<std::string, std::vector<size_t>> index_;
};

struct Rules {
    RuleTable commands;
    RuleTable translates;
};

class Preprocessor {
public:
    Preprocessor(std::vector<std::string>& files, const PreprocessOptions& options)
        : files_(files), options_(options)
    {
    }

    // Rules every file starts with (std.ch), shared: the file's own come first.
    void use_base_rules(const Rules* rules) { base_ = rules; }
    Rules take_rules() { return std::move(rules_); }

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
            size_t line_end = i + 1;
            while (line_end < tokens.size() && tokens[line_end].kind != TokenKind::newline &&
                   tokens[line_end].kind != TokenKind::end)
                ++line_end;
            if (t.kind == TokenKind::newline) {
                ++i;
                continue;
            }
            if (t.kind == TokenKind::directive) {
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
                    fail(t, "#error " + raw(args));
                } else if (name == "stdout") {
                    if (options_.write_stdout)
                        options_.write_stdout(raw(args));
                } else if (name == "command" || name == "xcommand" || name == "translate" || name == "xtranslate" ||
                           name == "ycommand" || name == "ytranslate") {
                    bool command = name.ends_with("command");
                    bool abbreviate = name == "command" || name == "translate";
                    RuleTable& table = command ? rules_.commands : rules_.translates;
                    auto rule_fail = [&](const std::string& message) { fail(t, "#" + name + ": " + message); };
                    if (defer_rules_) {
                        std::string key = rule_key_text(raw(args), t.pos, rule_fail);
                        table.add_text(raw(args), command, abbreviate, t.pos, file_name(t.pos), key);
                    } else {
                        table.add(parse_rule(raw(args), command, abbreviate, t.pos, rule_fail));
                    }
                } else if (name == "pragma") {
                    // Nothing to do.
                } else {
                    fail(t, "the directive #" + name + " is not supported");
                }
                i = line_end;
                continue;
            }
            if (active()) {
                std::vector<Token> statement(tokens.begin() + static_cast<long>(i), tokens.begin() + static_cast<long>(line_end));
                process(std::move(statement), tokens[line_end < tokens.size() ? line_end : tokens.size() - 1].pos, 0);
            }
            i = line_end;
        }
        if (!conds.empty()) {
            Token at;
            at.pos = conds.back().pos;
            fail(at, "#ifdef without #endif");
        }
    }

    std::vector<Token> take() { return std::move(out_); }
    void reserve(size_t tokens) { out_.reserve(tokens); }

private:
    [[noreturn]] void fail(const Token& t, const std::string& message) const { fail(t.pos, message); }
    const std::string& file_name(SourcePos pos) const
    {
        return pos.file >= 0 && pos.file < static_cast<int>(files_.size()) ? files_[static_cast<size_t>(pos.file)]
                                                                           : files_.front();
    }
    [[noreturn]] void fail(SourcePos pos, const std::string& message) const
    {
        throw LangError(file_name(pos), pos.line, pos.column, "syntax error: " + message);
    }

    static std::string raw(const std::vector<Token>& args)
    {
        std::string text = args.empty() ? std::string() : args[0].text;
        while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
            text.pop_back();
        return text;
    }

    // Counts work; past the bound the preprocessing stops with an error at
    // the place being worked on, naming what passed it (`what` and the token).
    void charge(uint64_t steps, SourcePos at, const char* what, const Token& t)
    {
        steps_ += steps;
        if (steps_ > step_limit_)
            fail(at, "preprocessing passes its limit of " + std::to_string(step_limit_) +
                         " steps of expansion and matching (" + std::to_string(max_preprocess_steps) + " and " +
                         std::to_string(preprocess_steps_per_token) +
                         " for each token of the file; macros or rules that expand without end?); " + what +
                         spell({t}) + " passed it");
    }

    // The rules that may match at `t`: the file's own, the last defined
    // first, then the shared ones.
    void rules_at(bool commands, const Token& t, std::vector<const Rule*>& out) const
    {
        out.clear();
        const RuleTable& own = commands ? rules_.commands : rules_.translates;
        own.candidates(t, index_);
        for (size_t r : index_)
            out.push_back(&own[r]);
        if (base_ != nullptr) {
            const RuleTable& shared = commands ? base_->commands : base_->translates;
            shared.candidates(t, index_);
            for (size_t r : index_)
                out.push_back(&shared[r]);
        }
    }
    bool any_rules(bool commands) const
    {
        return !(commands ? rules_.commands : rules_.translates).empty() ||
               (base_ != nullptr && !(commands ? base_->commands : base_->translates).empty());
    }

    // One statement: #defines, #translates and a #command until none
    // applies; a command's result may be several statements.
    void process(std::vector<Token> statement, SourcePos end_pos, int depth)
    {
        if (statement.empty())
            return;
        SourcePos at = statement.front().pos;
        if (depth > 256)
            fail(at, "a command's result is a command again, more than 256 times over");
        std::vector<const Rule*> candidates;
        Match match;
        while (true) {
            if (!macros_.empty())
                statement = expand_defines(statement);
            if (statement.empty())
                return;
            if (translate(statement, candidates, match))
                continue;
            if (any_rules(true)) {
                rules_at(true, statement.front(), candidates);
                bool done = false;
                for (const Rule* r : candidates) {
                    const Rule& rule = *r;
                    uint64_t steps = 0;
                    bool ok = match_rule(rule, statement, 0, statement.size(), match, steps);
                    charge(steps + 1, at, "the #command for ", statement.front());
                    if (!ok)
                        continue;
                    std::vector<Token> result = build_result(rule, match, at);
                    charge(result.size() + 1, at, "the #command for ", statement.front());
                    if (!result.empty())
                        result.front().spaced = statement.front().spaced;
                    // Each statement of the result on its own.
                    std::vector<Token> part;
                    for (Token& t : result) {
                        if (t.kind == TokenKind::newline) {
                            process(std::move(part), end_pos, depth + 1);
                            part.clear();
                        } else {
                            part.push_back(std::move(t));
                        }
                    }
                    process(std::move(part), end_pos, depth + 1);
                    done = true;
                    break;
                }
                if (done)
                    return;
            }
            break;
        }
        for (Token& t : statement)
            push(std::move(t));
        Token nl;
        nl.kind = TokenKind::newline;
        nl.pos = end_pos;
        push(std::move(nl));
    }

    // The first #translate that matches anywhere in the statement, applied.
    bool translate(std::vector<Token>& statement, std::vector<const Rule*>& candidates, Match& match)
    {
        if (!any_rules(false))
            return false;
        for (size_t i = 0; i < statement.size(); ++i) {
            rules_at(false, statement[i], candidates);
            for (const Rule* r : candidates) {
                const Rule& rule = *r;
                uint64_t steps = 0;
                bool ok = match_rule(rule, statement, i, statement.size(), match, steps);
                charge(steps + 1, statement[i].pos, "the #translate for ", statement[i]);
                if (!ok || match.end == i)
                    continue;
                std::vector<Token> result = build_result(rule, match, statement[i].pos);
                charge(result.size() + 1, statement[i].pos, "the #translate for ", statement[i]);
                if (!result.empty())
                    result.front().spaced = statement[i].spaced;
                std::vector<Token> out(statement.begin(), statement.begin() + static_cast<long>(i));
                out.insert(out.end(), result.begin(), result.end());
                out.insert(out.end(), statement.begin() + static_cast<long>(match.end), statement.end());
                if (out.size() > max_statement_tokens)
                    fail(statement[i].pos, "a statement grows past " + std::to_string(max_statement_tokens) +
                                               " tokens when its #translate rules are applied");
                // The statement is made anew: that is work too, or a rule
                // that adds a token at a time to a long statement copies
                // it over and over without end.
                charge(out.size(), statement[i].pos, "the #translate for ", statement[i]);
                statement = std::move(out);
                return true;
            }
        }
        return false;
    }

    void define(const Token& t, const std::vector<Token>& args)
    {
        if (args.empty() || args[0].kind != TokenKind::name)
            fail(t, "#define needs a name");
        Macro m;
        size_t k = 1;
        // Spacing decides the kind: F(x) directly joined declares a parameter, while F (x) defines
        // a plain macro whose body is (x).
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
        // The body may be empty, in which case the macro expands to nothing. A later definition of
        // the same name replaces the earlier one.
        m.body.assign(args.begin() + static_cast<long>(k), args.end());
        macros_[args[0].text] = std::move(m);
    }

    void include(const Token& t, const std::vector<Token>& args, size_t depth)
    {
        if (args.empty() || args[0].kind != TokenKind::string)
            fail(t, "#include needs a file name");
        if (depth >= max_include_depth)
            fail(t, "#include nested too deeply: more than " + std::to_string(max_include_depth) + " headers deep");
        const std::string& name = args[0].text;
        const std::string& from = files_[static_cast<size_t>(t.pos.file)];
        std::optional<std::string> text;
        if (options_.read_header)
            text = options_.read_header(name, from);
        if (!text) {
            const char* builtin = standard_header(name);
            if (builtin == nullptr)
                fail(args[0], "cannot open the header " + name);
            text = builtin;
        }
        included_lines_ += static_cast<uint64_t>(std::count(text->begin(), text->end(), '\n')) + 1;
        if (included_lines_ > max_included_lines)
            fail(t, "the included headers pass the limit of " + std::to_string(max_included_lines) +
                        " lines in all (headers included again and again?); including " + name + " passed it");
        int file = static_cast<int>(files_.size());
        files_.push_back(name);
        std::string decoded = source_to_cp437(*text, SourceEncoding::guess, name);
        std::vector<Token> tokens = lex(decoded, file, name);
        run(tokens, depth + 1);
    }

    void push(Token t)
    {
        // The program's own tokens are not the growth: only what macros
        // and commands add past them is bounded.
        if (out_.size() >= read_ + max_added_tokens)
            fail(t, "the macros and commands add more than " + std::to_string(max_added_tokens) +
                        " tokens to the program's own " + std::to_string(read_));
        if (t.kind == TokenKind::newline && (out_.empty() || out_.back().kind == TokenKind::newline))
            return;
        out_.push_back(std::move(t));
    }

    std::vector<Token> expand_defines(const std::vector<Token>& in)
    {
        std::vector<Token> out;
        out.reserve(in.size());
        std::vector<const std::string*> expanding;
        for (size_t i = 0; i < in.size();)
            i = emit(in, i, 0, expanding, out);
        return out;
    }

    // Emits tokens[i] (expanding a macro there) into `out` and returns the
    // index of the next token to look at. `at` is the place a macro's
    // expansion takes.
    size_t emit(const std::vector<Token>& tokens, size_t i, size_t depth, std::vector<const std::string*>& expanding,
                std::vector<Token>& out, const SourcePos* at = nullptr)
    {
        const Token& t = tokens[i];
        auto copy_out = [&](bool painted) {
            Token copy = t;
            if (at != nullptr)
                copy.pos = *at;
            copy.painted = copy.painted || painted;
            out.push_back(std::move(copy));
            if (out.size() > max_statement_tokens)
                fail(t, "a statement grows past " + std::to_string(max_statement_tokens) +
                            " tokens when its macros are expanded");
        };
        if (t.kind != TokenKind::name || t.painted) {
            copy_out(false);
            return i + 1;
        }
        bool inside = false;
        for (const std::string* e : expanding)
            inside = inside || *e == t.text;
        if (inside) {
            copy_out(true);
            return i + 1;
        }
        auto it = macros_.find(t.text);
        if (it == macros_.end()) {
            copy_out(false);
            return i + 1;
        }
        if (depth >= max_expansion_depth)
            fail(t, "macro " + t.text + " expands too deeply: more than " + std::to_string(max_expansion_depth) +
                        " macros within each other");
        charge(1, at != nullptr ? *at : t.pos, "macro ", t);
        const Macro& m = it->second;
        SourcePos pos = at != nullptr ? *at : t.pos;
        if (!m.function_like) {
            expanding.push_back(&it->first);
            bool spaced = t.spaced;
            size_t first = out.size();
            for (size_t k = 0; k < m.body.size();)
                k = emit(m.body, k, depth + 1, expanding, out, &pos);
            if (out.size() > first)
                out[first].spaced = spaced;
            expanding.pop_back();
            return i + 1;
        }
        // A function-like macro without arguments is a plain name.
        size_t k = i + 1;
        if (k >= tokens.size() || tokens[k].kind != TokenKind::op || tokens[k].text != "(") {
            copy_out(false);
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
            if (body.size() > max_statement_tokens)
                fail(t, "a statement grows past " + std::to_string(max_statement_tokens) +
                            " tokens when its macros are expanded");
        }
        if (!body.empty())
            body.front().spaced = t.spaced;
        expanding.push_back(&it->first);
        for (size_t b = 0; b < body.size();)
            b = emit(body, b, depth + 1, expanding, out, &pos);
        expanding.pop_back();
        return k + 1;
    }

    std::vector<std::string>& files_;
    const PreprocessOptions& options_;
    std::map<std::string, Macro> macros_;
    Rules rules_;
    const Rules* base_ = nullptr;
    mutable std::vector<size_t> index_;
    std::vector<Token> out_;
    size_t read_ = 0;  // tokens of the files and headers read
    uint64_t steps_ = 0;
    uint64_t included_lines_ = 0;
public:
    uint64_t step_limit_ = max_preprocess_steps;
    // Rules are kept as their text, each read the first time it is a
    // candidate (the standard commands', shared by every file).
    bool defer_rules_ = false;
};

// The rules of std.ch, read once.
const Rules& standard_rules()
{
    static const Rules rules = [] {
        std::vector<std::string> files = {"std.ch"};
        PreprocessOptions options;
        options.standard_commands = false;
        Preprocessor p(files, options);
        p.defer_rules_ = true;
        p.run(lex(standard_header("std.ch"), 0, files[0]), 0);
        return p.take_rules();
    }();
    return rules;
}

}  // namespace

std::vector<Token> preprocess(const std::vector<Token>& tokens, std::vector<std::string>& files,
                              const PreprocessOptions& options)
{
    Preprocessor p(files, options);
    if (options.standard_commands)
        p.use_base_rules(&standard_rules());
    p.step_limit_ = max_preprocess_steps + preprocess_steps_per_token * tokens.size();
    // The statements come out about as many tokens as they went in.
    p.reserve(tokens.size() + tokens.size() / 8 + 16);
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

std::vector<Token> preprocess(const std::vector<Token>& tokens, std::vector<std::string>& files,
                              const HeaderReader& read_header)
{
    PreprocessOptions options;
    options.read_header = read_header;
    return preprocess(tokens, files, options);
}

std::string preprocessed_text(const std::vector<Token>& tokens)
{
    std::string text;
    size_t start = 0;
    for (size_t i = 0; i <= tokens.size(); ++i) {
        if (i == tokens.size() || tokens[i].kind == TokenKind::newline || tokens[i].kind == TokenKind::end) {
            if (i > start) {
                std::string line = spell(tokens, start, i);
                text += line;
                text += '\n';
            }
            start = i + 1;
            if (i < tokens.size() && tokens[i].kind == TokenKind::end)
                break;
        }
    }
    return text;
}

}  // namespace dosgfx::lang
