// The rules of #command, #xcommand, #translate and #xtranslate: a match
// pattern of keywords, match markers and optional clauses, and a result
// pattern of tokens, result markers and optional repeats. A #command's
// pattern matches a whole statement, a #translate's any run of tokens in one.
//
// Match markers: <x> an expression, <x,...> a list of them, <x: A, B> one of
// the words, <*x*> the rest of the statement, <(x)> an expression in
// parentheses or a run of tokens with no blank between (a file name).
// Result markers: <x> as matched, #<x> the whole as one string, <"x"> each
// element a string, <(x)> each element a string unless in parentheses or a
// string already (or a macro: its variable), <{x}> each element a block,
// <.x.> .T. when matched. An optional clause of the result is written once
// for each match of the markers in it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "lang/lexer.h"

namespace dosgfx::lang {

enum class MarkerKind : uint8_t {
    // Match markers.
    regular,
    list,
    restricted,
    wild,
    extended,
    // Result markers (regular too).
    dumb_string,
    normal_string,
    smart_string,
    block,
    logical,
};

struct RuleItem {
    enum class Kind : uint8_t { token, marker, optional } kind = Kind::token;
    Token token;                               // a literal
    MarkerKind marker = MarkerKind::regular;
    int slot = -1;                             // the marker's number in the rule
    std::vector<std::vector<Token>> words;     // a restricted marker's choices
    std::vector<RuleItem> group;               // an optional clause
};

struct Rule {
    bool command = false;   // #command / #xcommand: the whole statement
    bool abbreviate = true; // #command / #translate: keywords of 4 letters or more may be shortened
    std::vector<RuleItem> match;
    std::vector<RuleItem> result;
    int slots = 0;
    std::vector<bool> optional_slots;  // by slot: whether the marker is in an optional clause
    std::vector<Token> keywords;        // the pattern's words, at every level
    SourcePos pos;
};

// Reading rules and building results is pp_rules.cpp's; matching,
// pp_match.cpp's.

// Parses a rule's text ("pattern => result"). `fail` raises the error with
// its message.
Rule parse_rule(const std::string& text, bool command, bool abbreviate, SourcePos pos,
                const std::function<void(const std::string&)>& fail);

// What finds a rule by the token a statement (or a run of tokens) starts
// with: a name's first four letters in upper case (an abbreviation finds
// it too), any other token's kind and text.
std::string rule_key(const Token& t);
// The key of the rule whose text is `text` (as parse_rule takes it): that of
// its pattern's first item, empty when that is a marker. Reads no more of
// the rule than that item.
std::string rule_key_text(const std::string& text, SourcePos pos,
                          const std::function<void(const std::string&)>& fail);

// What a rule matched: for each marker, one entry per match, each entry the
// matched tokens split into its list elements (one element for markers that
// are not lists).
struct Match {
    std::vector<std::vector<std::vector<std::vector<Token>>>> slots;
    size_t end = 0;  // the index after the last matched token
};

// Tries `rule` on tokens[from, end): a command from the statement's start to
// its end, a translate from `from` as far as it matches. `steps` counts the
// work done (each token looked at), so a pathological rule is bounded.
bool match_rule(const Rule& rule, const std::vector<Token>& tokens, size_t from, size_t end, Match& match,
                uint64_t& steps);

// The result's tokens for `match`, placed at `at` (markers keep their
// tokens' own places).
std::vector<Token> build_result(const Rule& rule, const Match& match, SourcePos at);

// The tokens as source text, one blank where the source had blanks
// (strings quoted again, statements separated by " ; ").
std::string spell(const std::vector<Token>& tokens, size_t from, size_t to);
std::string spell(const std::vector<Token>& tokens);

// Where the expression starting at tokens[i] ends (i when there is none).
size_t skip_expression(const std::vector<Token>& tokens, size_t i, size_t end);

// The index after the bracket closing the one at tokens[i], or `unbalanced`.
inline constexpr size_t unbalanced = static_cast<size_t>(-1);
size_t skip_balanced(const std::vector<Token>& tokens, size_t i, size_t end);

}  // namespace dosgfx::lang
