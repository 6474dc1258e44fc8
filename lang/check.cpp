// What `dosgfx check` and `run --preprocess` ask of the language: every
// error of every file without running, and a file as its preprocessing
// makes it.
#include <algorithm>
#include <tuple>

#include "host/host.h"
#include "lang/parser.h"
#include "lang/preprocessor.h"
#include "lang/program.h"
#include "lang/source_text.h"

namespace dosgfx::lang {

std::string preprocessed_source(const SourceFile& file, const HeaderReader& read_header,
                                const std::function<void(const std::string&)>& write_stdout)
{
    std::vector<std::string> names = {file.name};
    std::string text = source_to_cp437(file.text, file.encoding, file.name);
    PreprocessOptions options;
    options.read_header = read_header;
    options.write_stdout = write_stdout;
    return preprocessed_text(preprocess(lex(text, 0, names[0]), names, options));
}

namespace {

// The file's tokens, its lexical faults recorded: a line with one is read
// again without its text (its place kept), so the lines after it are checked.
std::vector<Token> lex_all(std::string text, int file, const std::string& name, std::vector<LangError>& errors)
{
    constexpr int max_faulty_lines = 100;
    for (int attempt = 0;; ++attempt) {
        try {
            return lex(text, file, name);
        } catch (const LangError& e) {
            errors.push_back(e);
            if (attempt >= max_faulty_lines)
                return lex(std::string(), file, name);  // enough said of this file
            // Blank the faulty line, keeping its end.
            size_t start = 0;
            for (int line = 1; line < e.line() && start != std::string::npos; ++line) {
                start = text.find('\n', start);
                if (start != std::string::npos)
                    ++start;
            }
            if (start == std::string::npos || start >= text.size())
                return lex(std::string(), file, name);
            size_t end = text.find('\n', start);
            if (end == std::string::npos)
                end = text.size();
            size_t blanked = 0;
            for (size_t k = start; k < end; ++k)
                if (text[k] != '\r' && text[k] != ' ') {
                    text[k] = ' ';
                    ++blanked;
                }
            if (blanked == 0)
                return lex(std::string(), file, name);  // nothing left to take away
        }
    }
}

// The host's functions, and a stand-in for every other name: what the
// checked files call and do not define is left to the modules linked with
// them. Nothing is run while checking, so the stand-in is never called.
class LinkLater : public Functions {
public:
    explicit LinkLater(Functions& host) : host_(host) {}
    const void* find(std::string_view name) override
    {
        const void* f = host_.find(name);
        return f != nullptr ? f : &stand_in_;
    }
    Value call(const void* function, const std::vector<Value>& args) override
    {
        if (function == &stand_in_)
            throw HostError("a routine of another module, not linked: the program was only checked");
        return host_.call(function, args);
    }
    void define(std::string_view name, std::function<Value(const std::vector<Value>&)> function) override
    {
        host_.define(name, std::move(function));
    }
    void ran(uint64_t instructions) override { host_.ran(instructions); }

private:
    Functions& host_;
    const char stand_in_ = 0;
};

}  // namespace

std::vector<LangError> check_program(const std::vector<SourceFile>& files, Functions& functions,
                                     const HeaderReader& read_header, bool link)
{
    std::vector<LangError> errors;
    std::vector<std::string> names;
    for (const SourceFile& f : files)
        names.push_back(f.name);
    // Each file on its own first: the faults of its text and of its
    // statements, every one, in the order of their places.
    for (size_t i = 0; i < files.size(); ++i) {
        std::vector<LangError> found;
        try {
            std::string text = source_to_cp437(files[i].text, files[i].encoding, names[i]);
            std::vector<Token> tokens = lex_all(text, static_cast<int>(i), names[i], found);
            tokens = preprocess(tokens, names, read_header);
            parse_file(tokens, static_cast<int>(i), names, &found);
        } catch (const LangError& e) {
            found.push_back(e);
        }
        // The file's own errors by place; those of its headers after them.
        auto key = [&](const LangError& e) { return std::tuple(e.file() != names[i], e.line(), e.column()); };
        std::stable_sort(found.begin(), found.end(),
                         [&](const LangError& a, const LangError& b) { return key(a) < key(b); });
        errors.insert(errors.end(), found.begin(), found.end());
    }
    if (!errors.empty())
        return errors;
    // Then the program as a whole: routines defined twice, calls of what
    // nothing defines (all of them, in one error).
    LinkLater unlinked(functions);
    try {
        Program::load(files, link ? functions : unlinked, read_header);
    } catch (const LangError& e) {
        errors.push_back(e);
    }
    return errors;
}

}  // namespace dosgfx::lang
