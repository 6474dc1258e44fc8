// The program loader: a program's files read, preprocessed, parsed,
// compiled and linked into a machine ready to run.
#include "lang/program.h"

#include <map>
#include <set>

#include "lang/compiler.h"
#include "lang/lexer.h"
#include "lang/machine.h"
#include "lang/parser.h"
#include "lang/source_text.h"

namespace dosgfx::lang {

namespace {

size_t compiled_size(const Proto& proto);
std::string megabytes(size_t bytes);

}  // namespace

Program::Program() = default;
Program::~Program() = default;

namespace {

size_t compiled_size(const Proto& proto)
{
    size_t bytes = sizeof(Proto) + proto.code.capacity() * sizeof(Instr) + proto.places.capacity() * sizeof(SourcePos) +
                   proto.constants.capacity() * sizeof(Value) + proto.captures.capacity() * sizeof(Capture) +
                   proto.param_cells.capacity() * sizeof(std::pair<int, int>) + proto.name.capacity();
    for (const Value& v : proto.constants)
        if (v.is_string())
            bytes += v.as_string().capacity();
    for (const auto& b : proto.blocks)
        bytes += compiled_size(*b);
    return bytes;
}

std::string megabytes(size_t bytes)
{
    return std::to_string(bytes >> 20) + " MB";
}

}  // namespace

size_t compiled_size_of(const Proto& proto)
{
    return compiled_size(proto);
}

std::unique_ptr<Program> Program::load(const std::vector<SourceFile>& files, Functions& functions,
                                       const HeaderReader& read_header)
{
    std::vector<std::string> names;
    for (const SourceFile& f : files)
        names.push_back(f.name);
    // Where the loader is, for an allocation that fails.
    size_t current = 0;
    const char* stage = "reading";
    try {
        return load_files(files, functions, read_header, names, current, stage);
    } catch (const std::bad_alloc&) {
        throw LangError(names.empty() ? "-" : names[std::min(current, names.size() - 1)], 1, 1,
                        std::string("memory exhausted while ") + stage + " the program");
    }
}

std::unique_ptr<Program> Program::load_files(const std::vector<SourceFile>& files, Functions& functions,
                                             const HeaderReader& read_header, std::vector<std::string>& names,
                                             size_t& current, const char*& stage)
{
    CompiledProgram compiled;
    std::vector<FileTree> trees;
    for (size_t i = 0; i < files.size(); ++i) {
        current = i;
        stage = "reading";
        std::string text = source_to_cp437(files[i].text, files[i].encoding, names[i]);
        std::vector<Token> tokens = lex(text, static_cast<int>(i), names[i]);
        stage = "preprocessing";
        tokens = preprocess(tokens, names, read_header);
        stage = "parsing";
        trees.push_back(parse_file(tokens, static_cast<int>(i), names));
    }
    stage = "compiling";
    // A library routine that a program file defines too gives way to it.
    std::set<std::string> program_defines;
    for (size_t i = 0; i < trees.size(); ++i)
        if (!files[i].library)
            for (const Routine& r : trees[i].routines)
                if (!r.is_static)
                    program_defines.insert(routine_key(r.name));
    for (size_t i = 0; i < trees.size(); ++i)
        if (files[i].library)
            std::erase_if(trees[i].routines,
                          [&](const Routine& r) { return !r.is_static && program_defines.count(routine_key(r.name)) != 0; });
    // Two routines of one name are one too many (STATIC ones per file).
    std::map<std::string, SourcePos> seen;
    for (const FileTree& t : trees)
        for (const Routine& r : t.routines) {
            std::string key = (r.is_static ? std::to_string(t.file) + ":" : std::string()) + routine_key(r.name);
            if (auto it = seen.find(key); it != seen.end())
                throw LangError(names[static_cast<size_t>(r.pos.file)], r.pos.line, r.pos.column,
                                "syntax error: routine " + r.name + " is defined twice (first at line " +
                                    std::to_string(it->second.line) + ")");
            seen[key] = r.pos;
        }
    for (const FileTree& t : trees)
        note_by_ref_calls(t, compiled);
    size_t bytes = 0;
    for (FileTree& t : trees) {
        current = static_cast<size_t>(t.file);
        size_t first = compiled.routines.size();
        compile_file(t, compiled, names);
        // The compiled form has a budget of its own; the routine that
        // passes it is named.
        for (size_t r = first; r < compiled.routines.size(); ++r) {
            bytes += compiled_size(*compiled.routines[r].proto);
            if (bytes > max_compiled_bytes) {
                const CompiledRoutine& at = compiled.routines[r];
                throw LangError(names[static_cast<size_t>(at.pos.file)], at.pos.line, at.pos.column,
                                "memory exhausted: with routine " + at.name + " the compiled program passes the " +
                                    megabytes(max_compiled_bytes) + " it may take");
            }
        }
        t.routines.clear();  // its tree is done with
    }
    stage = "linking";
    std::unique_ptr<Program> program(new Program());
    program->machine_ = std::make_unique<Machine>(functions, names, std::move(compiled));
    program->machine_->set_compiled_bytes(bytes);
    program->machine_->link();
    program->machine_->define_routines();
    return program;
}

void Program::run(const std::vector<std::string>& args, const RunSetup& setup)
{
    machine_->run(args, setup);
}

void Program::set_step_limit(uint64_t steps)
{
    machine_->set_step_limit(steps);
}

const Value* Program::memvar(std::string_view name) const
{
    return machine_->memvar(name);
}

void release_program_cycles()
{
    release_value_cycles();
}

}  // namespace dosgfx::lang
