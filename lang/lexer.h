// The lexer: a file's bytes as tokens. A statement ends at a line's end or
// at a ';' inside a line; a ';' that ends a line continues the statement on
// the next one. Comments (// && /* */, and * or NOTE opening a statement)
// are dropped. A '#' opening a line starts a preprocessor directive: a
// `directive` token with its name, then the line's tokens (an #include's
// file name as one string token; a rule's (#command, #translate and the
// like), #error's and #stdout's text as one string token of the raw line,
// its continuation lines joined). TEXT alone on a line makes each line up to
// ENDTEXT a QOUT of that line's text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "host/value.h"
#include "lang/diagnostics.h"

namespace dosgfx::lang {

enum class TokenKind : uint8_t {
    end,        // end of the file
    newline,    // end of a statement
    name,       // identifier as written
    number,
    string,     // text: its bytes
    op,         // operator or punctuation, as text (.AND. .OR. .NOT. upper case)
    logical,    // .T. / .F. (text "T" or "F")
    directive,  // # name (text lower case)
};

struct Token {
    TokenKind kind = TokenKind::end;
    std::string text;
    Number number;
    SourcePos pos;
    // The token follows blanks (or opens its line): a function-like macro's
    // name is followed by '(' with no blank between.
    bool spaced = false;
    // A name that came out of its own #define's expansion: never expanded
    // again (a macro that names itself ends there).
    bool painted = false;
};

enum class LexMode : uint8_t {
    program,  // a program's or header's text
    // A piece of a #command or #translate rule: no comments or directives at
    // a line's start, '[' is never a string, and every ';' ends a statement.
    fragment,
    // A macro's text: one expression, so NOTE and TEXT at its start are
    // names, not a comment and a text block.
    expression,
};

// Raises LangError (with `file_name` as its file) at the first fault.
std::vector<Token> lex(std::string_view source, int file, const std::string& file_name,
                       LexMode mode = LexMode::program);

// Upper case of an ASCII name.
std::string upper(std::string_view text);

}  // namespace dosgfx::lang
