// The preprocessor: #define of constants and of function-like macros,
// #undef, #ifdef/#ifndef/#else/#endif and #include, on a file's tokens.
// Names of macros are case-sensitive, as the language's preprocessor has
// them. The standard headers inkey.ch, box.ch, setcurs.ch and common.ch are
// built in; other headers are read next to the including file.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "lang/lexer.h"

namespace dosgfx::lang {

// Reads a header a program includes: its text, or nothing when there is no
// such file. `from` is the including file's name.
using HeaderReader = std::function<std::optional<std::string>(const std::string& name, const std::string& from)>;

// The built-in text of a standard header (by its name, any case), or null.
const char* standard_header(const std::string& name);

// `files` holds the program's file names by number; included headers are
// added to it. Raises LangError at the first fault.
std::vector<Token> preprocess(const std::vector<Token>& tokens, std::vector<std::string>& files,
                              const HeaderReader& read_header);

}  // namespace dosgfx::lang
