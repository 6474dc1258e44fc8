#include "lang/pp_rules.h"

#include <algorithm>
#include <map>

#include "host/ascii.h"

namespace dosgfx::lang {

namespace {

bool is_op(const Token& t, std::string_view o)
{
    return t.kind == TokenKind::op && t.text == o;
}

bool is_name_char(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool is_blank(char c)
{
    return c == ' ' || c == '\t';
}

// Rule text ------------------------------------------------------------------------

class RuleReader {
public:
    RuleReader(const std::string& text, bool result, SourcePos pos, std::map<std::string, int>& slots,
               const std::function<void(const std::string&)>& fail)
        : s_(text), result_(result), pos_(pos), slots_(slots), fail_(fail)
    {
    }

    // The items of the text; with `first_only`, as soon as the first is
    // read (it and maybe a few more after it).
    std::vector<RuleItem> read(bool first_only = false)
    {
        std::vector<std::vector<RuleItem>> stack(1);
        while (i_ < s_.size()) {
            if (first_only && !stack.front().empty())
                return std::move(stack.front());
            char c = s_[i_];
            if (c == '"' || c == '\'') {
                size_t close = s_.find(c, i_ + 1);
                if (close == std::string::npos)
                    fail_("unterminated string in the rule");
                plain_ += s_.substr(i_, close + 1 - i_);
                i_ = close + 1;
                continue;
            }
            if (c == '\\' && i_ + 1 < s_.size()) {
                flush(stack.back());
                RuleItem item;
                item.token = Token{TokenKind::op, std::string(1, s_[i_ + 1]), {}, pos_, spaced_before(i_)};
                stack.back().push_back(std::move(item));
                i_ += 2;
                continue;
            }
            if (c == '[') {
                flush(stack.back());
                open_spaced_.push_back(spaced_before(i_));
                stack.emplace_back();
                ++i_;
                continue;
            }
            if (c == ']') {
                flush(stack.back());
                if (stack.size() == 1)
                    fail_("']' without its '[' in the rule");
                RuleItem item;
                item.kind = RuleItem::Kind::optional;
                item.group = std::move(stack.back());
                item.token.spaced = open_spaced_.back();
                open_spaced_.pop_back();
                stack.pop_back();
                stack.back().push_back(std::move(item));
                ++i_;
                continue;
            }
            if (c == '#' && result_ && i_ + 1 < s_.size() && s_[i_ + 1] == '<') {
                size_t save = i_;
                bool spaced = spaced_before(i_);
                ++i_;
                RuleItem item;
                if (marker(item) && item.marker == MarkerKind::regular) {
                    flush_before(stack.back(), save);
                    item.marker = MarkerKind::dumb_string;
                    item.token.spaced = spaced;
                    stack.back().push_back(std::move(item));
                    continue;
                }
                i_ = save;
            }
            if (c == '<') {
                size_t save = i_;
                RuleItem item;
                if (marker(item)) {
                    flush_before(stack.back(), save);
                    item.token.spaced = spaced_before(save);
                    stack.back().push_back(std::move(item));
                    continue;
                }
                i_ = save;
            }
            plain_ += c;
            if (plain_.size() == 1)
                plain_start_ = i_;
            ++i_;
        }
        flush(stack.back());
        if (stack.size() != 1)
            fail_("'[' without its ']' in the rule");
        return std::move(stack.front());
    }

private:
    bool spaced_before(size_t at) const { return at == 0 || is_blank(s_[at - 1]); }

    // The plain text gathered so far as tokens.
    void flush(std::vector<RuleItem>& into)
    {
        if (plain_.empty())
            return;
        std::string text = plain_;
        size_t start = plain_start_;
        plain_.clear();
        std::vector<Token> tokens;
        static const std::string name = "rule";
        try {
            tokens = lex(text, pos_.file, name, LexMode::fragment);
        } catch (const LangError& e) {
            fail_(std::string(e.what()).substr(std::string("syntax error: ").size()) + " in the rule");
        }
        bool first = true;
        for (Token& t : tokens) {
            if (t.kind == TokenKind::end)
                break;
            if (first) {
                t.spaced = spaced_before(start + text.find_first_not_of(" \t"));
                first = false;
            }
            t.pos = pos_;
            RuleItem item;
            item.token = std::move(t);
            into.push_back(std::move(item));
        }
    }
    void flush_before(std::vector<RuleItem>& into, size_t at)
    {
        (void)at;
        flush(into);
    }

    void skip_blanks()
    {
        while (i_ < s_.size() && is_blank(s_[i_]))
            ++i_;
    }
    bool expect(char c)
    {
        skip_blanks();
        if (i_ < s_.size() && s_[i_] == c) {
            ++i_;
            return true;
        }
        return false;
    }
    std::string name()
    {
        skip_blanks();
        size_t start = i_;
        while (i_ < s_.size() && is_name_char(s_[i_]))
            ++i_;
        return s_.substr(start, i_ - start);
    }

    // A marker at '<': fills `item` and moves past it, or returns false.
    bool marker(RuleItem& item)
    {
        ++i_;  // <
        skip_blanks();
        if (i_ >= s_.size())
            return false;
        item.kind = RuleItem::Kind::marker;
        char c = s_[i_];
        std::string id;
        auto closed = [&](char close, MarkerKind kind) {
            ++i_;
            id = name();
            if (id.empty() || !expect(close) || !expect('>'))
                return false;
            item.marker = kind;
            return true;
        };
        bool ok = false;
        if (c == '*')
            ok = closed('*', result_ ? MarkerKind::regular : MarkerKind::wild);
        else if (c == '(')
            ok = closed(')', result_ ? MarkerKind::smart_string : MarkerKind::extended);
        else if (c == '"' && result_)
            ok = closed('"', MarkerKind::normal_string);
        else if (c == '{' && result_)
            ok = closed('}', MarkerKind::block);
        else if (c == '.' && result_)
            ok = closed('.', MarkerKind::logical);
        else if (is_name_char(c)) {
            id = name();
            skip_blanks();
            if (expect('>')) {
                item.marker = MarkerKind::regular;
                ok = true;
            } else if (!result_ && i_ < s_.size() && s_[i_] == ',') {
                ++i_;
                skip_blanks();
                if (s_.compare(i_, 3, "...") == 0) {
                    i_ += 3;
                    ok = expect('>');
                    item.marker = MarkerKind::list;
                }
            } else if (!result_ && i_ < s_.size() && s_[i_] == ':') {
                ++i_;
                size_t close = s_.find('>', i_);
                if (close == std::string::npos)
                    fail_("a restricted marker <" + id + ": ...> needs its '>'");
                std::string words = s_.substr(i_, close - i_);
                i_ = close + 1;
                item.marker = MarkerKind::restricted;
                size_t p = 0;
                while (p <= words.size()) {
                    size_t comma = words.find(',', p);
                    if (comma == std::string::npos)
                        comma = words.size();
                    std::string word = words.substr(p, comma - p);
                    static const std::string rule_name = "rule";
                    std::vector<Token> tokens;
                    try {
                        tokens = lex(word, pos_.file, rule_name, LexMode::fragment);
                    } catch (const LangError&) {
                        fail_("a restricted marker's word cannot be read: " + word);
                    }
                    if (!tokens.empty() && tokens.back().kind == TokenKind::end)
                        tokens.pop_back();
                    if (tokens.empty())
                        fail_("a restricted marker <" + id + ": ...> has an empty choice");
                    item.words.push_back(std::move(tokens));
                    p = comma + 1;
                }
                ok = true;
            }
        }
        if (!ok)
            return false;
        std::string key = ascii_upper(id);
        auto it = slots_.find(key);
        if (result_) {
            if (it == slots_.end())
                fail_("the result uses <" + id + ">, which the match pattern does not have");
            item.slot = it->second;
        } else {
            if (it != slots_.end())
                fail_("the match pattern has <" + id + "> twice");
            item.slot = static_cast<int>(slots_.size());
            slots_[key] = item.slot;
        }
        return true;
    }

    const std::string& s_;
    bool result_;
    SourcePos pos_;
    std::map<std::string, int>& slots_;
    const std::function<void(const std::string&)>& fail_;
    size_t i_ = 0;
    std::string plain_;
    size_t plain_start_ = 0;
    std::vector<bool> open_spaced_;
};

// Finds "=>" outside strings.
size_t find_arrow(const std::string& text)
{
    char quote = 0;
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        char c = text[i];
        if (quote != 0) {
            if (c == quote)
                quote = 0;
            continue;
        }
        if (c == '"' || c == '\'') {
            quote = c;
            continue;
        }
        if (c == '\\') {
            ++i;
            continue;
        }
        if (c == '=' && text[i + 1] == '>')
            return i;
    }
    return std::string::npos;
}

// Results ------------------------------------------------------------------------

std::string quoted(const std::string& text)
{
    if (text.find('"') == std::string::npos)
        return "\"" + text + "\"";
    if (text.find('\'') == std::string::npos)
        return "'" + text + "'";
    if (text.find(']') == std::string::npos)
        return "[" + text + "]";
    return "\"" + text + "\"";
}

void describe_pattern(const std::vector<RuleItem>& items, bool optional, Rule& rule)
{
    for (const RuleItem& item : items) {
        if (item.kind == RuleItem::Kind::token && item.token.kind == TokenKind::name)
            rule.keywords.push_back(item.token);
        else if (item.kind == RuleItem::Kind::marker)
            rule.optional_slots[static_cast<size_t>(item.slot)] = optional;
        else if (item.kind == RuleItem::Kind::optional)
            describe_pattern(item.group, true, rule);
    }
}

void slots_of(const std::vector<RuleItem>& items, std::vector<int>& out)
{
    for (const RuleItem& item : items) {
        if (item.kind == RuleItem::Kind::marker)
            out.push_back(item.slot);
        else if (item.kind == RuleItem::Kind::optional)
            slots_of(item.group, out);
    }
}

class Builder {
public:
    Builder(const Rule& rule, const Match& m, SourcePos at) : rule_(rule), m_(m), at_(at) {}

    void items(const std::vector<RuleItem>& list, int index, std::vector<Token>& out)
    {
        for (const RuleItem& item : list) {
            switch (item.kind) {
            case RuleItem::Kind::token: {
                // A word of the result stands where the input before it was.
                Token t = item.token;
                t.pos = out.empty() ? at_ : out.back().pos;
                out.push_back(std::move(t));
                break;
            }
            case RuleItem::Kind::marker:
                marker(item, index, out);
                break;
            case RuleItem::Kind::optional: {
                std::vector<int> slots;
                slots_of(item.group, slots);
                if (index >= 0) {
                    bool any = false;
                    for (int s : slots)
                        any = any || static_cast<int>(m_.slots[static_cast<size_t>(s)].size()) > index;
                    if (any)
                        items(item.group, index, out);
                    break;
                }
                // As often as its markers matched; markers of the pattern's
                // optional clauses count, those always there only when the
                // clause has no other.
                bool any_optional = false;
                for (int s : slots)
                    any_optional = any_optional || rule_.optional_slots[static_cast<size_t>(s)];
                size_t count = 0;
                for (int s : slots)
                    if (!any_optional || rule_.optional_slots[static_cast<size_t>(s)])
                        count = std::max(count, m_.slots[static_cast<size_t>(s)].size());
                for (size_t i = 0; i < count; ++i)
                    items(item.group, static_cast<int>(i), out);
                break;
            }
            }
        }
    }

private:
    const std::vector<std::vector<Token>>* value(const RuleItem& item, int index) const
    {
        const auto& entries = m_.slots[static_cast<size_t>(item.slot)];
        size_t i = index < 0 ? 0 : static_cast<size_t>(index);
        return i < entries.size() ? &entries[i] : nullptr;
    }

    Token make(TokenKind kind, std::string text, bool spaced, const std::vector<Token>* near = nullptr) const
    {
        Token t;
        t.kind = kind;
        t.text = std::move(text);
        t.pos = near != nullptr && !near->empty() ? near->front().pos : at_;
        t.spaced = spaced;
        return t;
    }

    void append(const std::vector<Token>& tokens, bool spaced, std::vector<Token>& out) const
    {
        bool first = true;
        for (const Token& t : tokens) {
            out.push_back(t);
            if (first)
                out.back().spaced = spaced;
            first = false;
        }
    }

    static bool in_parentheses(const std::vector<Token>& e)
    {
        return !e.empty() && is_op(e.front(), "(") && skip_balanced(e, 0, e.size()) == e.size();
    }

    // One element under a stringify marker.
    void stringify(const std::vector<Token>& e, bool smart, bool spaced, std::vector<Token>& out) const
    {
        if (e.size() == 2 && is_op(e[0], "&") && e[1].kind == TokenKind::name) {
            out.push_back(e[1]);
            out.back().spaced = spaced;
            return;
        }
        if (e.size() >= 2 && is_op(e[0], "&") && is_op(e[1], "(") && skip_balanced(e, 1, e.size()) == e.size()) {
            append(std::vector<Token>(e.begin() + 1, e.end()), spaced, out);
            return;
        }
        if (smart && ((e.size() == 1 && e[0].kind == TokenKind::string) || in_parentheses(e))) {
            append(e, spaced, out);
            return;
        }
        out.push_back(make(TokenKind::string, spell(e), spaced, &e));
    }

    void marker(const RuleItem& item, int index, std::vector<Token>& out) const
    {
        const std::vector<std::vector<Token>>* v = value(item, index);
        bool spaced = item.token.spaced;
        if (item.marker == MarkerKind::logical) {
            out.push_back(make(TokenKind::logical, v != nullptr ? "T" : "F", spaced));
            return;
        }
        if (item.marker == MarkerKind::dumb_string) {
            std::vector<Token> all;
            if (v != nullptr)
                all = joined(*v);
            out.push_back(make(TokenKind::string, spell(all), spaced));
            return;
        }
        if (v == nullptr)
            return;
        if (item.marker == MarkerKind::regular) {
            append(joined(*v), spaced, out);
            return;
        }
        bool first = true;
        for (const std::vector<Token>& e : *v) {
            if (!first)
                out.push_back(make(TokenKind::op, ",", false));
            bool s = first ? spaced : !e.empty() && e.front().spaced;
            first = false;
            if (e.empty())
                continue;
            switch (item.marker) {
            case MarkerKind::normal_string:
                stringify(e, false, s, out);
                break;
            case MarkerKind::smart_string:
                stringify(e, true, s, out);
                break;
            case MarkerKind::block:
                out.push_back(make(TokenKind::op, "{", s));
                out.push_back(make(TokenKind::op, "|", false));
                out.push_back(make(TokenKind::op, "|", false));
                append(e, true, out);
                out.push_back(make(TokenKind::op, "}", true));
                break;
            default:
                append(e, s, out);
                break;
            }
        }
    }

    // A list's elements with their commas again.
    std::vector<Token> joined(const std::vector<std::vector<Token>>& elements) const
    {
        std::vector<Token> all;
        for (size_t i = 0; i < elements.size(); ++i) {
            if (i > 0)
                all.push_back(make(TokenKind::op, ",", false));
            all.insert(all.end(), elements[i].begin(), elements[i].end());
        }
        return all;
    }

    const Rule& rule_;
    const Match& m_;
    SourcePos at_;
};

}  // namespace

Rule parse_rule(const std::string& text, bool command, bool abbreviate, SourcePos pos,
                const std::function<void(const std::string&)>& fail)
{
    Rule rule;
    rule.command = command;
    rule.abbreviate = abbreviate;
    rule.pos = pos;
    size_t arrow = find_arrow(text);
    if (arrow == std::string::npos)
        fail("a rule needs '=>' between its match pattern and its result");
    std::map<std::string, int> slots;
    std::string pattern = text.substr(0, arrow);
    std::string result = text.substr(arrow + 2);
    rule.match = RuleReader(pattern, false, pos, slots, fail).read();
    rule.result = RuleReader(result, true, pos, slots, fail).read();
    rule.slots = static_cast<int>(slots.size());
    rule.optional_slots.assign(slots.size(), false);
    describe_pattern(rule.match, false, rule);
    if (rule.match.empty())
        fail("a rule's match pattern is empty");
    if (rule.match.front().kind == RuleItem::Kind::optional)
        fail("a rule's match pattern cannot start with an optional clause");
    return rule;
}

std::string rule_key_text(const std::string& text, SourcePos pos, const std::function<void(const std::string&)>& fail)
{
    size_t arrow = find_arrow(text);
    if (arrow == std::string::npos)
        fail("a rule needs '=>' between its match pattern and its result");
    // Most patterns open with a plain word, which is their first token
    // whatever follows it: its key is read without reading the pattern.
    auto word_char = [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    };
    size_t start = text.find_first_not_of(" \t");
    if (start < arrow && word_char(text[start]) && !(text[start] >= '0' && text[start] <= '9')) {
        size_t end = start;
        while (end < arrow && word_char(text[end]))
            ++end;
        return ascii_upper(text.substr(start, std::min<size_t>(end - start, 4)));
    }
    std::map<std::string, int> slots;
    std::vector<RuleItem> first = RuleReader(text.substr(0, arrow), false, pos, slots, fail).read(true);
    if (first.empty() || first.front().kind != RuleItem::Kind::token)
        return std::string();
    return rule_key(first.front().token);
}

std::string rule_key(const Token& t)
{
    if (t.kind == TokenKind::name)
        return ascii_upper(t.text.substr(0, 4));
    return std::to_string(static_cast<int>(t.kind)) + t.text;
}

std::vector<Token> build_result(const Rule& rule, const Match& match, SourcePos at)
{
    std::vector<Token> out;
    Builder(rule, match, at).items(rule.result, -1, out);
    return out;
}

std::string spell(const std::vector<Token>& tokens, size_t from, size_t to)
{
    std::string text;
    for (size_t i = from; i < to; ++i) {
        const Token& t = tokens[i];
        if (i > from && (t.spaced || t.kind == TokenKind::newline))
            text += ' ';
        switch (t.kind) {
        case TokenKind::string:
            text += quoted(t.text);
            break;
        case TokenKind::logical:
            text += "." + t.text + ".";
            break;
        case TokenKind::newline:
            text += ";";
            break;
        case TokenKind::directive:
            text += "#" + t.text;
            break;
        case TokenKind::end:
            break;
        default:
            text += t.text;
            break;
        }
    }
    return text;
}

std::string spell(const std::vector<Token>& tokens)
{
    return spell(tokens, 0, tokens.size());
}

}  // namespace dosgfx::lang
