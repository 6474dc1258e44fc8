// What `dosgfx check` and `run --preprocess` ask of the language: every
// error of every file without running, and a file as its preprocessing
// makes it.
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

std::vector<LangError> check_program(const std::vector<SourceFile>& files, Functions& functions,
                                     const HeaderReader& read_header)
{
    std::vector<LangError> errors;
    std::vector<std::string> names;
    for (const SourceFile& f : files)
        names.push_back(f.name);
    // Each file on its own first: the faults of its text and of its
    // statements, every one.
    for (size_t i = 0; i < files.size(); ++i) {
        try {
            std::string text = source_to_cp437(files[i].text, files[i].encoding, names[i]);
            std::vector<Token> tokens = lex(text, static_cast<int>(i), names[i]);
            tokens = preprocess(tokens, names, read_header);
            parse_file(tokens, static_cast<int>(i), names, &errors);
        } catch (const LangError& e) {
            errors.push_back(e);
        }
    }
    if (!errors.empty())
        return errors;
    // Then the program as a whole: routines defined twice, calls of what
    // nothing defines (all of them, in one error).
    try {
        Program::load(files, functions, read_header);
    } catch (const LangError& e) {
        errors.push_back(e);
    }
    return errors;
}

}  // namespace dosgfx::lang
