#include "lang/lexer.h"

#include <cmath>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "host/ascii.h"
#include "lang/operators.h"

namespace dosgfx::lang {

namespace {

bool is_name_start(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

bool is_name_char(char c)
{
    return is_name_start(c) || is_digit(c);
}

// The columns a number literal's integer part is shown in, as the
// language keeps them with the literal: an integer of ten or more digits
// (leading zeros not counted) takes its digits and one more, a literal with
// decimals as many as it has digits before its point when they are more
// than ten; 0 (the width of the number's size) otherwise.
int literal_width(std::string_view text, int decimals)
{
    constexpr size_t usual = 10;
    if (decimals < 0) {
        size_t first = text.find_first_not_of('0');
        size_t digits = first == std::string_view::npos ? 0 : text.size() - first;
        return digits >= usual ? static_cast<int>(digits + 1) : 0;
    }
    size_t whole = text.find('.');
    return whole != std::string_view::npos && whole > usual ? static_cast<int>(whole) : 0;
}

// Operators, longest first within each leading character.
constexpr std::string_view operators[] = {
    "**=", "??", ":=", "+=", "-=", "*=", "/=", "%=", "^=", "==", "!=", "<>", "<=", ">=", "++", "--", "->", "**", "::",
    "+", "-", "*", "/", "%", "^", "=", "<", ">", "#", "$", "!", "(", ")", "[", "]", "{", "}", ",", "|", "@",
    ":", "&", "??", "?",
};

class Lexer {
public:
    Lexer(std::string_view source, int file, const std::string& file_name, LexMode mode)
        : src_(source), file_(file), file_name_(file_name), fragment_(mode == LexMode::fragment),
          expression_(mode == LexMode::expression)
    {
        // A byte-order mark in front; a Ctrl-Z ends a DOS text file.
        if (src_.starts_with("\xEF\xBB\xBF"))
            i_ = 3;
        if (size_t z = src_.find('\x1A'); z != std::string_view::npos)
            src_ = src_.substr(0, z);
    }

    std::vector<Token> run()
    {
        // A program's text makes a token for every three or four bytes:
        // room for one every two, so that a large file's tokens are never
        // copied as they grow (the room not used is never touched).
        tokens_.reserve(src_.size() / 2 + 16);
        bool line_start = true;  // nothing but blanks since the statement began
        bool physical_start = true;
        while (true) {
            bool spaced = skip_blanks();
            if (i_ >= src_.size())
                break;
            char c = src_[i_];
            SourcePos pos = here();
            if (c == '\n' || c == '\r') {
                newline();
                end_statement(pos);
                line_start = physical_start = true;
                continue;
            }
            if (c == '/' && peek(1) == '/') {
                skip_to_line_end();
                continue;
            }
            if (c == '&' && peek(1) == '&') {
                skip_to_line_end();
                continue;
            }
            if (c == '/' && peek(1) == '*') {
                block_comment(pos);
                continue;
            }
            if (c == ';' && fragment_) {
                ++i_;
                ++col_;
                tokens_.push_back(Token{TokenKind::newline, "", {}, pos, false});
                continue;
            }
            if (fragment_)
                line_start = physical_start = false;
            if (c == ';') {
                ++i_;
                ++col_;
                if (rest_of_line_is_blank()) {
                    // Continued on the next line.
                    skip_to_line_end();
                    if (i_ < src_.size())
                        newline();
                    continue;
                }
                end_statement(pos);
                line_start = true;
                continue;
            }
            if (line_start && c == '*') {
                skip_to_line_end();
                continue;
            }
            if (line_start && physical_start && c == '#') {
                directive(pos);
                line_start = physical_start = true;
                continue;
            }
            if (line_start && is_name_start(c)) {
                size_t j = i_;
                while (j < src_.size() && is_name_char(src_[j]))
                    ++j;
                if (!expression_ && j - i_ == 4 && ascii_iequals(src_.substr(i_, 4), "NOTE")) {
                    skip_to_line_end();
                    continue;
                }
                if (!expression_ && physical_start && j - i_ == 4 && ascii_iequals(src_.substr(i_, 4), "TEXT")) {
                    if (std::optional<std::string> target = text_target(j)) {
                        text_block(pos, j, *target);
                        continue;
                    }
                }
            }
            line_start = physical_start = false;
            token(pos, spaced);
        }
        if (!fragment_)
            end_statement(here());
        tokens_.push_back(Token{TokenKind::end, "", {}, here(), true});
        return std::move(tokens_);
    }

private:
    [[noreturn]] void fail(SourcePos pos, const std::string& message)
    {
        throw LangError(file_name_, pos.line, pos.column, "syntax error: " + message);
    }

    bool rest_is_blank_from(size_t j) const
    {
        while (j < src_.size() && (src_[j] == ' ' || src_[j] == '\t'))
            ++j;
        return j >= src_.size() || src_[j] == '\n' || src_[j] == '\r' ||
               (j + 1 < src_.size() && ((src_[j] == '/' && src_[j + 1] == '/') || (src_[j] == '&' && src_[j + 1] == '&')));
    }

    // What follows TEXT on its line: nothing (""), TO PRINTER ("PRINTER")
    // or TO FILE and a name, bare or quoted (the name); anything else is no
    // TEXT statement (nullopt: `text := 1`).
    std::optional<std::string> text_target(size_t j) const
    {
        if (rest_is_blank_from(j))
            return std::string();
        auto word = [&](size_t& at) {
            while (at < src_.size() && (src_[at] == ' ' || src_[at] == '\t'))
                ++at;
            size_t start = at;
            if (at < src_.size() && (src_[at] == '"' || src_[at] == '\'')) {
                const char quote = src_[at];
                size_t close = src_.find(quote, at + 1);
                if (close == std::string_view::npos || src_.substr(at, close - at).find('\n') != std::string_view::npos)
                    return std::string_view();
                at = close + 1;
                return src_.substr(start + 1, close - start - 1);
            }
            while (at < src_.size() && src_[at] != ' ' && src_[at] != '\t' && src_[at] != '\n' && src_[at] != '\r')
                ++at;
            return src_.substr(start, at - start);
        };
        size_t at = j;
        if (!ascii_iequals(word(at), "TO"))
            return std::nullopt;
        std::string_view what = word(at);
        std::optional<std::string> target;
        if (ascii_iequals(what, "PRINTER"))
            target = "PRINTER";
        else if (ascii_iequals(what, "FILE")) {
            std::string_view name = word(at);
            if (!name.empty())
                target = std::string(name);
        }
        if (!target || !rest_is_blank_from(at))
            return std::nullopt;
        return target;
    }

    // A statement NAME("argument") or NAME() at `at`.
    void call_statement(SourcePos at, const char* name, const std::optional<std::string>& argument)
    {
        tokens_.push_back(Token{TokenKind::name, name, {}, at, true});
        tokens_.push_back(Token{TokenKind::op, "(", {}, at, false});
        if (argument)
            tokens_.push_back(Token{TokenKind::string, *argument, {}, at, false});
        tokens_.push_back(Token{TokenKind::op, ")", {}, at, false});
        end_statement(at);
    }

    // TEXT [TO PRINTER | TO FILE name], its lines as they are, ENDTEXT (its
    // first four letters at least, alone on its line): each line is a
    // statement QOUT("line"). With TO, __TEXTSAVE(target) before the lines
    // sends them also to the printer or the file, and __TEXTRESTORE() after
    // them puts the settings back.
    void text_block(SourcePos pos, size_t after_word, const std::string& target)
    {
        col_ += static_cast<int>(after_word - i_);
        i_ = after_word;
        skip_to_line_end();
        if (!target.empty()) {
            end_statement(pos);
            call_statement(pos, "__TEXTSAVE", target);
        }
        end_statement(pos);
        if (i_ < src_.size())
            newline();
        while (true) {
            if (i_ >= src_.size())
                fail(pos, "this TEXT has no ENDTEXT");
            size_t start = i_;
            size_t end = start;
            while (end < src_.size() && src_[end] != '\n' && src_[end] != '\r')
                ++end;
            std::string_view line = src_.substr(start, end - start);
            size_t a = line.find_first_not_of(" \t");
            size_t b = line.find_last_not_of(" \t");
            std::string_view word = a == std::string_view::npos ? std::string_view() : line.substr(a, b - a + 1);
            SourcePos at = here();
            col_ += static_cast<int>(end - start);
            i_ = end;
            if (word.size() >= 4 && word.size() <= 7 && ascii_iequals(word, std::string_view("ENDTEXT").substr(0, word.size()))) {
                end_statement(at);
                if (!target.empty())
                    call_statement(at, "__TEXTRESTORE", std::nullopt);
                return;
            }
            tokens_.push_back(Token{TokenKind::name, "QOUT", {}, at, true});
            tokens_.push_back(Token{TokenKind::op, "(", {}, at, false});
            tokens_.push_back(Token{TokenKind::string, std::string(line), {}, at, false});
            tokens_.push_back(Token{TokenKind::op, ")", {}, at, false});
            end_statement(at);
            if (i_ < src_.size())
                newline();
        }
    }

    // The rest of a directive's line as it is written, with a ';' that ends
    // a line joining the next one and comments dropped (outside strings).
    std::string raw_line()
    {
        std::string text;
        char quote = 0;
        while (i_ < src_.size()) {
            // The characters up to the next that may matter, at once.
            auto stops = [quote](char c) {
                if (c == '\n' || c == '\r')
                    return true;
                if (quote != 0)
                    return c == quote;
                return c == '"' || c == '\'' || c == '/' || c == '&' || c == ';';
            };
            size_t end = i_;
            while (end < src_.size() && !stops(src_[end]))
                ++end;
            size_t run = end - i_;
            text.append(src_.substr(i_, run));
            i_ += run;
            col_ += static_cast<int>(run);
            if (i_ >= src_.size())
                break;
            char c = src_[i_];
            if (c == '\n' || c == '\r')
                break;
            if (quote != 0) {
                if (c == quote)
                    quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if ((c == '/' && peek(1) == '/') || (c == '&' && peek(1) == '&')) {
                skip_to_line_end();
                break;
            } else if (c == '/' && peek(1) == '*') {
                block_comment(here());
                text += ' ';
                continue;
            } else if (c == ';' && continues_line()) {
                ++i_;
                skip_to_line_end();
                if (i_ < src_.size())
                    newline();
                text += ' ';
                continue;
            }
            text += c;
            ++i_;
            ++col_;
        }
        return text;
    }

    SourcePos here() const { return SourcePos{file_, line_, col_}; }
    // Past the end this gives '\0', which none of the lookahead tests match, so callers need no
    // bound check of their own.
    char peek(size_t k) const { return i_ + k < src_.size() ? src_[i_ + k] : '\0'; }

    bool skip_blanks()
    {
        bool any = false;
        while (i_ < src_.size() && (src_[i_] == ' ' || src_[i_] == '\t' || src_[i_] == '\f' || src_[i_] == '\v')) {
            ++i_;
            ++col_;
            any = true;
        }
        // A token in column 1 counts as spaced although no blank was skipped, because a line end
        // came before it.
        return any || col_ == 1;
    }

    void newline()
    {
        // The cursor must stand on a CR or LF. CR LF counts as one line end, and so does either
        // one alone, which keeps line numbers right for all three styles.
        if (src_[i_] == '\r' && peek(1) == '\n')
            ++i_;
        ++i_;
        ++line_;
        col_ = 1;
    }

    void skip_to_line_end()
    {
        while (i_ < src_.size() && src_[i_] != '\n' && src_[i_] != '\r') {
            ++i_;
            ++col_;
        }
    }

    // Whether the ';' at i_ ends its line (the statement goes on below).
    bool continues_line()
    {
        ++i_;
        bool blank = rest_of_line_is_blank();
        --i_;
        return blank;
    }

    bool rest_of_line_is_blank() const
    {
        // Looks ahead without moving the cursor, which run() has already put behind the ';'. `x +
        // ; // more` continues the statement, `a() ; b()` does not, and the end of the source
        // counts as blank.
        for (size_t j = i_; j < src_.size(); ++j) {
            char c = src_[j];
            if (c == '\n' || c == '\r')
                return true;
            if (c == ' ' || c == '\t')
                continue;
            if ((c == '/' && j + 1 < src_.size() && src_[j + 1] == '/') ||
                (c == '&' && j + 1 < src_.size() && src_[j + 1] == '&'))
                return true;
            return false;
        }
        return true;
    }

    void block_comment(SourcePos pos)
    {
        i_ += 2;
        col_ += 2;
        while (i_ < src_.size()) {
            if (src_[i_] == '*' && peek(1) == '/') {
                i_ += 2;
                col_ += 2;
                return;
            }
            if (src_[i_] == '\n' || src_[i_] == '\r') {
                newline();
            } else {
                ++i_;
                ++col_;
            }
        }
        fail(pos, "unterminated comment");
    }

    void end_statement(SourcePos pos)
    {
        if (!tokens_.empty() && tokens_.back().kind != TokenKind::newline)
            tokens_.push_back(Token{TokenKind::newline, "", {}, pos, false});
    }

    void directive(SourcePos pos)
    {
        ++i_;
        ++col_;
        skip_blanks();
        size_t start = i_;
        while (i_ < src_.size() && is_name_char(src_[i_])) {
            ++i_;
            ++col_;
        }
        std::string name = ascii_lower(src_.substr(start, i_ - start));
        end_statement(pos);
        tokens_.push_back(Token{TokenKind::directive, name, {}, pos, true});
        static constexpr std::string_view raw_directives[] = {
            "command", "xcommand", "translate", "xtranslate", "ycommand", "ytranslate", "error", "stdout"};
        bool raw = false;
        for (std::string_view r : raw_directives)
            raw = raw || name == r;
        if (raw) {
            skip_blanks();
            SourcePos at = here();
            tokens_.push_back(Token{TokenKind::string, raw_line(), {}, at, true});
            end_statement(here());
            return;
        }
        if (name == "include") {
            skip_blanks();
            SourcePos at = here();
            char open = peek(0);
            char close = open == '<' ? '>' : open;
            if (open != '"' && open != '\'' && open != '<')
                fail(at, "#include needs a file name in quotes");
            size_t j = i_ + 1;
            while (j < src_.size() && src_[j] != close && src_[j] != '\n' && src_[j] != '\r')
                ++j;
            if (j >= src_.size() || src_[j] != close)
                fail(at, "unterminated file name");
            tokens_.push_back(Token{TokenKind::string, std::string(src_.substr(i_ + 1, j - i_ - 1)), {}, at, true});
            col_ += static_cast<int>(j + 1 - i_);
            i_ = j + 1;
        }
        // The rest of the line is lexed as usual; its end ends the directive.
        while (true) {
            bool spaced = skip_blanks();
            if (i_ >= src_.size() || src_[i_] == '\n' || src_[i_] == '\r')
                break;
            if ((src_[i_] == '/' && peek(1) == '/') || (src_[i_] == '&' && peek(1) == '&')) {
                skip_to_line_end();
                break;
            }
            if (src_[i_] == '/' && peek(1) == '*') {
                block_comment(here());
                continue;
            }
            if (src_[i_] == ';' && continues_line()) {
                ++i_;
                skip_to_line_end();
                if (i_ < src_.size())
                    newline();
                continue;
            }
            token(here(), spaced);
        }
        end_statement(here());
    }

    // Whether a '[' here opens a string: not after a value it could index.
    bool bracket_is_string() const
    {
        if (fragment_)
            return false;
        if (tokens_.empty())
            return true;
        const Token& t = tokens_.back();
        if (t.kind == TokenKind::name || t.kind == TokenKind::number || t.kind == TokenKind::string ||
            t.kind == TokenKind::logical)
            return false;
        if (t.kind == TokenKind::op && (t.text == ")" || t.text == "]" || t.text == "}"))
            return false;
        return true;
    }

    void token(SourcePos pos, bool spaced)
    {
        char c = src_[i_];
        if (c == '&' && is_name_start(peek(1))) {
            // A macro: &name, with a '.' that ends the name when one follows
            // at once (&name.suffix); the parser joins the pieces.
            ++i_;
            ++col_;
            push(TokenKind::op, "&", pos, spaced);
            size_t start = i_;
            while (i_ < src_.size() && is_name_char(src_[i_]))
                ++i_;
            push(TokenKind::name, std::string(src_.substr(start, i_ - start)), here(), false);
            col_ += static_cast<int>(i_ - start);
            if (i_ < src_.size() && src_[i_] == '.') {
                push(TokenKind::op, ".", here(), false);
                ++i_;
                ++col_;
                // A suffix that opens with a digit (&cVar.1, &cVar.2nd) is
                // the rest of the name, not a number.
                if (i_ < src_.size() && is_digit(src_[i_])) {
                    size_t suffix = i_;
                    while (i_ < src_.size() && is_name_char(src_[i_]))
                        ++i_;
                    push(TokenKind::name, std::string(src_.substr(suffix, i_ - suffix)), here(), false);
                    col_ += static_cast<int>(i_ - suffix);
                }
            }
            return;
        }
        if (is_name_start(c)) {
            size_t start = i_;
            while (i_ < src_.size() && is_name_char(src_[i_]))
                ++i_;
            // A name may end in '$' when a call's parenthesis follows at once
            // (the host's start-up procedure INIT$); anywhere else '$' is
            // the substring operator.
            if (i_ + 1 < src_.size() && src_[i_] == '$' && src_[i_ + 1] == '(')
                ++i_;
            col_ += static_cast<int>(i_ - start);
            push(TokenKind::name, std::string(src_.substr(start, i_ - start)), pos, spaced);
            return;
        }
        if (is_digit(c) || (c == '.' && is_digit(peek(1)))) {
            number(pos, spaced);
            return;
        }
        if (c == '"' || c == '\'' || (c == '[' && bracket_is_string())) {
            char close = c == '[' ? ']' : c;
            size_t j = i_ + 1;
            while (j < src_.size() && src_[j] != close && src_[j] != '\n' && src_[j] != '\r')
                ++j;
            if (j >= src_.size() || src_[j] != close)
                fail(pos, "unterminated string");
            push(TokenKind::string, std::string(src_.substr(i_ + 1, j - i_ - 1)), pos, spaced);
            col_ += static_cast<int>(j + 1 - i_);
            i_ = j + 1;
            return;
        }
        if (c == '.') {
            // .T. .F. .Y. .N. .AND. .OR. .NOT.
            size_t j = i_ + 1;
            while (j < src_.size() && (is_name_start(src_[j])))
                ++j;
            if (j < src_.size() && src_[j] == '.' && j > i_ + 1) {
                std::string word = upper(src_.substr(i_ + 1, j - i_ - 1));
                bool known = word == "T" || word == "Y" || word == "F" || word == "N" || word == "AND" ||
                             word == "OR" || word == "NOT";
                if (known) {
                    col_ += static_cast<int>(j + 1 - i_);
                    i_ = j + 1;
                    if (word == "T" || word == "Y")
                        return push(TokenKind::logical, "T", pos, spaced);
                    if (word == "F" || word == "N")
                        return push(TokenKind::logical, "F", pos, spaced);
                    return push(TokenKind::op, "." + word + ".", pos, spaced);
                }
            }
            // A lone point (a file name's in a command: USE data.dbf); the
            // parser refuses it in an expression.
            ++i_;
            ++col_;
            return push(TokenKind::op, ".", pos, spaced);
        }
        if (c == '\\') {
            ++i_;
            ++col_;
            return push(TokenKind::op, "\\", pos, spaced);
        }
        for (std::string_view op : operators) {
            if (src_.substr(i_, op.size()) == op) {
                i_ += op.size();
                col_ += static_cast<int>(op.size());
                push(TokenKind::op, std::string(op), pos, spaced);
                return;
            }
        }
        char buffer[64];
        auto u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u < 0x7F)
            std::snprintf(buffer, sizeof buffer, "unexpected '%c'", c);
        else
            std::snprintf(buffer, sizeof buffer, "unexpected character %02Xh", u);
        fail(pos, buffer);
    }

    void number(SourcePos pos, bool spaced)
    {
        size_t start = i_;
        Number n;
        if (src_[i_] == '0' && (peek(1) == 'x' || peek(1) == 'X')) {
            size_t j = i_ + 2;
            double value = 0;
            while (j < src_.size() && std::isxdigit(static_cast<unsigned char>(src_[j]))) {
                char d = src_[j];
                int digit = is_digit(d) ? d - '0' : (d | 0x20) - 'a' + 10;
                value = value * 16 + digit;
                ++j;
            }
            if (j == i_ + 2)
                fail(pos, "0x needs hexadecimal digits");
            if (j < src_.size() && is_name_char(src_[j]))
                fail(pos, "malformed number");
            if (value >= exact_integer_limit)
                fail(pos, "number too large");
            n = Number{value, true, 0};
            i_ = j;
        } else {
            size_t j = i_;
            while (j < src_.size() && is_digit(src_[j]))
                ++j;
            int decimals = -1;
            if (j < src_.size() && src_[j] == '.' && j + 1 < src_.size() && is_digit(src_[j + 1])) {
                ++j;
                decimals = 0;
                while (j < src_.size() && is_digit(src_[j])) {
                    ++j;
                    ++decimals;
                }
            }
            if (j < src_.size() && (is_name_start(src_[j]) || (src_[j] == '.' && j + 1 < src_.size() && is_digit(src_[j + 1]))))
                fail(pos, "malformed number");
            double value = std::strtod(std::string(src_.substr(i_, j - i_)).c_str(), nullptr);
            if (decimals < 0 && value < exact_integer_limit)
                n = Number{value, true, 0};
            else
                n = Number{value, false, decimals < 0 ? 0 : decimals};
            n.width = literal_width(src_.substr(i_, j - i_), decimals);
            i_ = j;
        }
        col_ += static_cast<int>(i_ - start);
        Token t{TokenKind::number, std::string(src_.substr(start, i_ - start)), n, pos, spaced};
        tokens_.push_back(std::move(t));
    }

    void push(TokenKind kind, std::string text, SourcePos pos, bool spaced)
    {
        tokens_.push_back(Token{kind, std::move(text), {}, pos, spaced});
    }

    std::string_view src_;
    size_t i_ = 0;
    int file_;
    const std::string& file_name_;
    bool fragment_ = false;
    bool expression_ = false;
    int line_ = 1;
    int col_ = 1;
    std::vector<Token> tokens_;
};

}  // namespace

std::string upper(std::string_view text)
{
    return ascii_upper(text);
}

std::vector<Token> lex(std::string_view source, int file, const std::string& file_name, LexMode mode)
{
    return Lexer(source, file, file_name, mode).run();
}

}  // namespace dosgfx::lang
