// The preprocessor: #define of constants and of function-like macros,
// #undef, #ifdef/#ifndef/#else/#endif, #include, #error, #stdout, and the
// rules of #command, #xcommand, #translate and #xtranslate (pp_rules.h), on
// a file's tokens, one statement at a time: #defines, then #translates
// anywhere in it, then a #command over the whole, until nothing changes.
// Names of macros are case-sensitive, as the language's preprocessor has
// them; a rule's keywords are not. Every file starts with the standard
// commands of std.ch. The standard headers are built in (headers.cpp);
// other headers are read next to the including file, their text as
// source_text.h reads it. The work is bounded: expansions, rule matching
// and included lines each have a limit, and passing one is an error there.
#pragma once

#include <cstdint>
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

struct PreprocessOptions {
    HeaderReader read_header;
    // Where #stdout writes its text (a line); nowhere when empty.
    std::function<void(const std::string&)> write_stdout;
    // Whether the file begins with the standard commands (std.ch).
    bool standard_commands = true;
};

// For an expression's text alone (TYPE's): no standard commands.
inline PreprocessOptions expression_options()
{
    PreprocessOptions options;
    options.standard_commands = false;
    return options;
}

// `files` holds the program's file names by number; included headers are
// added to it. Raises LangError at the first fault.
std::vector<Token> preprocess(const std::vector<Token>& tokens, std::vector<std::string>& files,
                              const PreprocessOptions& options);
std::vector<Token> preprocess(const std::vector<Token>& tokens, std::vector<std::string>& files,
                              const HeaderReader& read_header);

// The preprocessed tokens as source text, a statement a line (what
// `run --preprocess` prints).
std::string preprocessed_text(const std::vector<Token>& tokens);

// The limits of one file's preprocessing.
// Steps of expansion and matching: this many, and so many more for each
// token of the file (a long program may take its time; a short one that
// expands without end stops soon).
inline constexpr uint64_t max_preprocess_steps = 2'000'000;
inline constexpr uint64_t preprocess_steps_per_token = 64;
inline constexpr uint64_t max_included_lines = 1'000'000;

}  // namespace dosgfx::lang
