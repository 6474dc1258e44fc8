// The parser: a file's preprocessed tokens as a FileTree. Expressions are
// parsed by one table of operators (prefix and infix routines with their
// binding power); statements and the standard commands by their leading
// keyword, which may be shortened to four letters.
#pragma once

#include <functional>
#include <set>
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

// Where the routines of a file go as they are parsed, so that each one's
// syntax tree is compiled and freed before the next is made.
struct RoutineSink {
    // The file's declarations (STATICs, MEMVARs, FIELDs), all read before
    // its first routine: given before any routine.
    std::function<void(const FileTree& declarations)> begin;
    std::function<void(Routine&& routine)> routine;
    // Bytes the next routine's syntax tree may take; past them the parse
    // ends with "memory exhausted" at the place (none when empty).
    std::function<size_t()> tree_budget;
};

// Parses the file a routine at a time into `sink`; gives the file's tree
// without routines. Raises LangError at the first fault.
FileTree parse_file_routines(const std::vector<Token>& tokens, int file, const std::vector<std::string>& files,
                             const RoutineSink& sink);

// The routines (upper-case keys as routine_key makes them) that some call
// among the tokens may pass arguments by reference: `NAME(..., @x, ...)`
// and `DO NAME WITH ...`; "*" for a macro's call, which may reach any
// routine. Read from the tokens alone, before any tree is made: it may name
// more than the calls do, never fewer.
void note_by_ref_calls(const std::vector<Token>& tokens, std::set<std::string>& targets);

// One expression and nothing after it (TYPE's text); raises LangError.
ExprPtr parse_expression(const std::vector<Token>& tokens, const std::vector<std::string>& files);

}  // namespace dosgfx::lang
