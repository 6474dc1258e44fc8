// The parser: a file's preprocessed tokens as a FileTree. Expressions are
// parsed by one table of operators (prefix and infix routines with their
// binding power); statements and the standard commands by their leading
// keyword, which may be shortened to four letters.
#pragma once

#include <string>
#include <vector>

#include "lang/ast.h"
#include "lang/lexer.h"

namespace dosgfx::lang {

// Raises LangError at the first fault. `files` gives the names for errors.
// With `errors`, a faulty statement is recorded there instead and parsing
// goes on at the next statement (check: every error of the file).
FileTree parse_file(const std::vector<Token>& tokens, int file, const std::vector<std::string>& files,
                    std::vector<LangError>* errors = nullptr);

// One expression and nothing after it (TYPE's text); raises LangError.
ExprPtr parse_expression(const std::vector<Token>& tokens, const std::vector<std::string>& files);

}  // namespace dosgfx::lang
