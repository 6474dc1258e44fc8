// Matching a rule's pattern against a statement's tokens (pp_rules.h).
#include <algorithm>

#include "host/ascii.h"
#include "lang/pp_rules.h"

namespace dosgfx::lang {

namespace {

bool is_op(const Token& t, std::string_view o)
{
    return t.kind == TokenKind::op && t.text == o;
}

}  // namespace

size_t skip_balanced(const std::vector<Token>& t, size_t i, size_t end)
{
    int depth = 0;
    for (; i < end; ++i) {
        if (t[i].kind != TokenKind::op)
            continue;
        const std::string& o = t[i].text;
        if (o == "(" || o == "[" || o == "{")
            ++depth;
        else if (o == ")" || o == "]" || o == "}") {
            if (--depth == 0)
                return i + 1;
        }
    }
    return unbalanced;
}

namespace {

bool is_binary(const Token& t)
{
    if (t.kind != TokenKind::op)
        return false;
    static constexpr std::string_view ops[] = {"+",  "-",  "*",  "/",  "%",  "^",  "**", "=",     "==",    "!=",
                                               "<>", "#",  "<",  "<=", ">",  ">=", "$",  ".AND.", ".OR.",  ":=",
                                               "+=", "-=", "*=", "/=", "%=", "^=", "**="};
    for (std::string_view o : ops)
        if (t.text == o)
            return true;
    return false;
}

bool is_prefix(const Token& t)
{
    if (t.kind != TokenKind::op)
        return false;
    static constexpr std::string_view ops[] = {"-", "+", "!", ".NOT.", "@", "++", "--"};
    for (std::string_view o : ops)
        if (t.text == o)
            return true;
    return false;
}

class Matcher {
public:
    Matcher(const Rule& rule, const std::vector<Token>& t, size_t end, uint64_t& steps)
        : rule_(rule), t_(t), end_(end), steps_(steps)
    {
    }

    bool sequence(const std::vector<RuleItem>& items, size_t& pos, Match& m, bool clause = false)
    {
        for (size_t k = 0; k < items.size();) {
            const RuleItem& item = items[k];
            if (item.kind == RuleItem::Kind::optional) {
                size_t run_end = k;
                while (run_end < items.size() && items[run_end].kind == RuleItem::Kind::optional)
                    ++run_end;
                // The clauses of a run, in any order, each as often as it matches.
                // Clauses that open with a word, or with a restricted marker
                // (which takes only its words: [<off: OFF>]), are tried
                // before those that open with another marker, so that a
                // word of the rule is not taken for an expression.
                while (pos < end_) {
                    bool progress = false;
                    for (int pass = 0; pass < 2 && !progress; ++pass) {
                        for (size_t o = k; o < run_end && !progress; ++o) {
                            const std::vector<RuleItem>& group = items[o].group;
                            bool word_first = !group.empty() && (group.front().kind == RuleItem::Kind::token ||
                                                                 (group.front().kind == RuleItem::Kind::marker &&
                                                                  group.front().marker == MarkerKind::restricted));
                            if (word_first != (pass == 0))
                                continue;
                            ++steps_;
                            // A failed clause takes back what it recorded.
                            std::vector<size_t> marks(m.slots.size());
                            for (size_t s = 0; s < marks.size(); ++s)
                                marks[s] = m.slots[s].size();
                            size_t p = pos;
                            if (sequence(group, p, m, true) && p > pos) {
                                pos = p;
                                progress = true;
                            } else {
                                for (size_t s = 0; s < marks.size(); ++s)
                                    m.slots[s].resize(marks[s]);
                            }
                        }
                    }
                    if (!progress)
                        break;
                }
                k = run_end;
                continue;
            }
            const RuleItem* next = k + 1 < items.size() ? &items[k + 1] : nullptr;
            // A marker opening an optional clause does not start at a word of
            // the rule (WAIT [<prompt>] [TO <var>]).
            if (clause && k == 0 && item.kind == RuleItem::Kind::marker && item.marker != MarkerKind::restricted &&
                pos < end_ && is_keyword(t_[pos]))
                return false;
            if (!one(item, next, pos, m, !clause && next == nullptr))
                return false;
            ++k;
        }
        return true;
    }

private:
    bool is_keyword(const Token& t) const
    {
        if (t.kind != TokenKind::name)
            return false;
        for (const Token& k : rule_.keywords)
            if (same_word(k, t))
                return true;
        return false;
    }

    // Where an expression at pos ends for a marker: as its syntax ends it,
    // or, when that leaves tokens before the word that follows the marker
    // (or before the statement's end, for the last marker of a command), up
    // to there: the words of a command need not be an expression (ALL LIKE a*).
    size_t expression_end(size_t pos, const RuleItem* next, bool last) const
    {
        size_t e = skip_expression(t_, pos, end_);
        steps_ += e - pos + 1;
        // A file's name with its extension written close (REPORT FORM
        // sales.frm): the point and what follows it unspaced go with it.
        while (e > pos && e + 1 < end_ && is_op(t_[e], ".") && !t_[e].spaced && !t_[e + 1].spaced &&
               (t_[e + 1].kind == TokenKind::name || t_[e + 1].kind == TokenKind::number))
            e += 2;
        if (next != nullptr && next->kind == RuleItem::Kind::token && next->token.kind == TokenKind::name) {
            // The word taken for an operand after a trailing operator (a* TO x).
            for (size_t q = pos + 1; q < e; ++q)
                if (same_word(next->token, t_[q]) && is_loose(t_[q - 1]) && !is_loose(t_[pos]))
                    return q;
        }
        // A name the rule's '(' follows (SET KEY <n> TO <f>( [<list,...>] )):
        // the name alone, its parenthesis the rule's.
        if (next != nullptr && next->kind == RuleItem::Kind::token && is_op(next->token, "(") && pos + 1 < end_ &&
            t_[pos].kind == TokenKind::name && is_op(t_[pos + 1], "("))
            return pos + 1;
        if (e == end_)
            return e;
        if (next != nullptr && next->kind == RuleItem::Kind::token) {
            if (same_word(next->token, t_[e]))
                return e;
            if (next->token.kind != TokenKind::name)
                return e;
            for (size_t q = e; q < end_; ++q) {
                ++steps_;
                if (same_word(next->token, t_[q]))
                    return q;
                if (!is_loose(t_[q]))
                    return e;
            }
            return e;
        }
        if (last && rule_.command && next == nullptr) {
            for (size_t q = e; q < end_; ++q)
                if (!is_loose(t_[q]))
                    return e;
            return end_;
        }
        return e;
    }

    // What may trail an expression in a command's words: operators and
    // points, not names, values or commas (a*, *.prg).
    static bool is_loose(const Token& t)
    {
        return t.kind == TokenKind::op && t.text != "," && t.text != "(" && t.text != ")" && t.text != "[" &&
               t.text != "]" && t.text != "{" && t.text != "}";
    }

    bool same_word(const Token& pattern, const Token& input) const
    {
        ++steps_;
        if (pattern.kind == TokenKind::name) {
            if (input.kind != TokenKind::name)
                return false;
            std::string p = ascii_upper(pattern.text);
            std::string in = ascii_upper(input.text);
            if (p == in)
                return true;
            return rule_.abbreviate && in.size() >= 4 && in.size() < p.size() && p.starts_with(in);
        }
        return pattern.kind == input.kind && pattern.text == input.text;
    }

    void record(const RuleItem& item, Match& m, std::vector<std::vector<Token>> elements)
    {
        m.slots[static_cast<size_t>(item.slot)].push_back(std::move(elements));
    }

    std::vector<Token> slice(size_t from, size_t to) const
    {
        return std::vector<Token>(t_.begin() + static_cast<long>(from), t_.begin() + static_cast<long>(to));
    }

    bool one(const RuleItem& item, const RuleItem* next, size_t& pos, Match& m, bool last)
    {
        if (item.kind == RuleItem::Kind::token) {
            if (pos >= end_ || !same_word(item.token, t_[pos]))
                return false;
            ++pos;
            return true;
        }
        switch (item.marker) {
        case MarkerKind::regular: {
            size_t e = expression_end(pos, next, last);
            if (e == pos)
                return false;
            record(item, m, {slice(pos, e)});
            pos = e;
            return true;
        }
        case MarkerKind::list: {
            std::vector<std::vector<Token>> elements;
            size_t p = pos;
            while (true) {
                size_t e = skip_expression(t_, p, end_);
                steps_ += e - p + 1;
                elements.push_back(slice(p, e));
                p = e;
                if (p < end_ && is_op(t_[p], ",")) {
                    ++p;
                    continue;
                }
                break;
            }
            if (p == pos)
                return false;
            record(item, m, std::move(elements));
            pos = p;
            return true;
        }
        case MarkerKind::restricted:
            for (const std::vector<Token>& word : item.words) {
                // '&' stands for a macro: &name, &name.suffix or &(text).
                if (word.size() == 1 && is_op(word[0], "&")) {
                    if (pos < end_ && is_op(t_[pos], "&")) {
                        size_t e = skip_expression(t_, pos, end_);
                        if (e > pos + 1) {
                            record(item, m, {slice(pos, e)});
                            pos = e;
                            return true;
                        }
                    }
                    continue;
                }
                if (pos + word.size() > end_)
                    continue;
                bool same = true;
                for (size_t w = 0; w < word.size() && same; ++w)
                    same = same_word(word[w], t_[pos + w]);
                if (same) {
                    record(item, m, {slice(pos, pos + word.size())});
                    pos += word.size();
                    return true;
                }
            }
            return false;
        case MarkerKind::wild: {
            size_t e = pos;
            while (e < end_ && !(next != nullptr && next->kind == RuleItem::Kind::token && same_word(next->token, t_[e])))
                ++e;
            record(item, m, {slice(pos, e)});
            pos = e;
            return true;
        }
        case MarkerKind::extended: {
            if (pos >= end_)
                return false;
            size_t e;
            if (is_op(t_[pos], "(")) {
                e = skip_expression(t_, pos, end_);
            } else if (is_op(t_[pos], ",") || is_op(t_[pos], ")")) {
                return false;
            } else {
                e = pos + 1;
                while (e < end_ && !t_[e].spaced && !is_op(t_[e], ",") && !is_op(t_[e], ")") &&
                       !(t_[e - 1].kind == TokenKind::string && t_[e].kind != TokenKind::op))
                    ++e;
            }
            steps_ += e - pos + 1;
            record(item, m, {slice(pos, e)});
            pos = e;
            return true;
        }
        default:
            return false;
        }
    }

    const Rule& rule_;
    const std::vector<Token>& t_;
    size_t end_;
    uint64_t& steps_;
};

}  // namespace

bool match_rule(const Rule& rule, const std::vector<Token>& tokens, size_t from, size_t end, Match& match,
                uint64_t& steps)
{
    match.slots.assign(static_cast<size_t>(rule.slots), {});
    Matcher m(rule, tokens, end, steps);
    size_t pos = from;
    if (!m.sequence(rule.match, pos, match))
        return false;
    if (rule.command && pos != end)
        return false;
    match.end = pos;
    return true;
}

size_t skip_expression(const std::vector<Token>& t, size_t i, size_t end)
{
    size_t good = i;
    while (true) {
        while (i < end && is_prefix(t[i]))
            ++i;
        if (i >= end)
            return good;
        const Token& o = t[i];
        if (o.kind == TokenKind::name || o.kind == TokenKind::number || o.kind == TokenKind::string ||
            o.kind == TokenKind::logical) {
            ++i;
            // name&var[.suffix]: one macro, the name its text's start.
            while (o.kind == TokenKind::name && i + 1 < end && is_op(t[i], "&") && !t[i].spaced &&
                   t[i + 1].kind == TokenKind::name && !t[i + 1].spaced) {
                i += 2;
                if (i + 1 < end && is_op(t[i], ".") && !t[i].spaced && t[i + 1].kind == TokenKind::name &&
                    !t[i + 1].spaced)
                    i += 2;
            }
        } else if (is_op(o, "(") || is_op(o, "{") || is_op(o, "[")) {
            i = skip_balanced(t, i, end);
            if (i == unbalanced)
                return good;
        } else if (is_op(o, "&")) {
            ++i;
            if (i < end && is_op(t[i], "(")) {
                i = skip_balanced(t, i, end);
                if (i == unbalanced)
                    return good;
            } else if (i < end && t[i].kind == TokenKind::name)
                ++i;
            else
                return good;
            // &name.suffix
            while (i + 1 < end && is_op(t[i], ".") && !t[i].spaced && t[i + 1].kind == TokenKind::name &&
                   !t[i + 1].spaced)
                i += 2;
        } else {
            return good;
        }
        // Calls, indexes, messages, aliases, increments.
        while (i < end) {
            const Token& p = t[i];
            if (is_op(p, "(") || is_op(p, "[")) {
                size_t after = skip_balanced(t, i, end);
                if (after == unbalanced)
                    return good;
                i = after;
            } else if ((is_op(p, ":") || is_op(p, "::")) && i + 1 < end && t[i + 1].kind == TokenKind::name) {
                i += 2;
            } else if (is_op(p, "->") && i + 1 < end) {
                ++i;
                if (is_op(t[i], "(")) {
                    size_t after = skip_balanced(t, i, end);
                    if (after == unbalanced)
                        return good;
                    i = after;
                } else {
                    ++i;
                }
            } else if (is_op(p, "++") || is_op(p, "--")) {
                ++i;
            } else {
                break;
            }
        }
        good = i;
        if (i < end && is_binary(t[i])) {
            ++i;
            continue;
        }
        return good;
    }
}

}  // namespace dosgfx::lang

