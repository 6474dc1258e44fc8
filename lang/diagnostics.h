// Places in a program's source and the language's errors.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace dosgfx::lang {

// A place in one of the program's files: the file's number in the
// program's list, line and column from 1.
struct SourcePos {
    int file = 0;
    int line = 1;
    int column = 1;
    bool operator==(const SourcePos&) const = default;
};

// An error found while reading or running a program. It carries its place
// (file name already resolved), its message (starting with the error's
// kind: "syntax error", "type mismatch", "bound error", ...) and, for an
// error while running, the chain of routines that led there, innermost
// first ("MAIN line 12").
class LangError : public std::runtime_error {
public:
    LangError(std::string file, int line, int column, const std::string& message,
              std::vector<std::string> calls = {})
        : std::runtime_error(message), file_(std::move(file)), line_(line), column_(column), calls_(std::move(calls))
    {
    }
    const std::string& file() const { return file_; }
    int line() const { return line_; }
    int column() const { return column_; }
    const std::vector<std::string>& calls() const { return calls_; }

    // "FILE:LINE:COLUMN: message", then one "  called from X line N" line
    // for each routine of the chain.
    std::string format() const
    {
        std::string text = file_ + ":" + std::to_string(line_) + ":" + std::to_string(column_) + ": " + what();
        for (const std::string& call : calls_)
            text += "\n  called from " + call;
        for (const std::string& line : more_)
            text += "\n" + line;
        return text;
    }
    // Further errors of the same check, as whole lines.
    void add_more(std::string line) { more_.push_back(std::move(line)); }

private:
    std::string file_;
    int line_;
    int column_;
    std::vector<std::string> calls_;
    std::vector<std::string> more_;
};

}  // namespace dosgfx::lang
