// The program loader: a program's files read, preprocessed, parsed,
// compiled and linked into a machine ready to run.
#include "lang/program.h"

#include <map>
#include <optional>
#include <set>

#include "lang/compiler.h"
#include "lang/lexer.h"
#include "lang/library_form.h"
#include "lang/machine.h"
#include "lang/parser.h"
#include "lang/source_text.h"

namespace dosgfx::lang {

namespace {

size_t compiled_size(const Proto& proto);
std::string megabytes(size_t bytes);

// Where the loader is, for an allocation that fails.
struct LoadPlace {
    size_t file = 0;
    const char* stage = "reading";
};

CompiledProgram compile_files(const std::vector<SourceFile>& files, std::vector<std::string>& names,
                              const HeaderReader& read_header, std::string_view library_form, LoadPlace& place);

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
                                       const HeaderReader& read_header, std::string_view library_form)
{
    std::vector<std::string> names;
    for (const SourceFile& f : files)
        names.push_back(f.name);
    LoadPlace place;
    try {
        std::unique_ptr<Program> program(new Program());
        CompiledProgram compiled = compile_files(files, names, read_header, library_form, place);
        place.stage = "linking";
        size_t bytes = compiled.compiled_bytes;
        program->machine_ = std::make_unique<Machine>(functions, names, std::move(compiled));
        program->machine_->set_compiled_bytes(bytes);
        program->machine_->link();
        program->machine_->define_routines();
        return program;
    } catch (const std::bad_alloc&) {
        throw LangError(names.empty() ? "-" : names[std::min(place.file, names.size() - 1)], 1, 1,
                        std::string("memory exhausted while ") + place.stage + " the program");
    }
}

CompiledProgram compile_program(const std::vector<SourceFile>& files, std::vector<std::string>& names,
                                const HeaderReader& read_header)
{
    LoadPlace place;
    return compile_files(files, names, read_header, {}, place);
}

namespace {

std::vector<Token> read_tokens(const std::vector<SourceFile>& files, size_t i, std::vector<std::string>& names,
                               const HeaderReader& read_header, LoadPlace& place)
{
    place.file = i;
    place.stage = "reading";
    std::string text = source_to_cp437(files[i].text, files[i].encoding, names[i]);
    std::vector<Token> tokens = lex(text, static_cast<int>(i), names[i]);
    text = std::string();
    place.stage = "preprocessing";
    return preprocess(tokens, names, read_header);
}

// The library files, when they are the last of the program's: their
// compiled form is only linked in after every program file.
std::vector<const SourceFile*> trailing_library_files(const std::vector<SourceFile>& files)
{
    size_t first = files.size();
    while (first > 0 && files[first - 1].library)
        --first;
    std::vector<const SourceFile*> library;
    for (size_t i = 0; i < files.size(); ++i)
        if (files[i].library) {
            if (i < first)
                return {};
            library.push_back(&files[i]);
        }
    return library;
}

// Whether the program's calls leave the unit's routines as they were
// compiled: none passes them arguments by reference that the unit's own
// calls did not (their parameters would have been cells).
bool unit_fits(const LibraryUnit& unit, const std::set<std::string>& by_ref_targets)
{
    if (by_ref_targets.contains("*"))
        return false;
    for (const CompiledRoutine& r : unit.program.routines) {
        std::string key = routine_key(r.name);
        if (by_ref_targets.contains(key) && !unit.program.by_ref_targets.contains(key))
            return false;
    }
    return true;
}

CompiledProgram compile_files(const std::vector<SourceFile>& files, std::vector<std::string>& names,
                              const HeaderReader& read_header, std::string_view library_form, LoadPlace& place)
{
    CompiledProgram compiled;
    std::optional<LibraryUnit> unit;
    size_t first_library = files.size();
    if (!library_form.empty()) {
        std::vector<const SourceFile*> library = trailing_library_files(files);
        if (!library.empty()) {
            unit = read_library_form(library_form, library);
            first_library = files.size() - library.size();
        }
    }
    // Every file as its tokens first (the calls by reference of all of them
    // decide how each routine's parameters are compiled), the library's only
    // when its compiled form is not taken.
    std::vector<std::vector<Token>> tokens(files.size());
    std::vector<bool> read(files.size(), false);
    auto read_file = [&](size_t i) {
        tokens[i] = read_tokens(files, i, names, read_header, place);
        read[i] = true;
        note_by_ref_calls(tokens[i], compiled.by_ref_targets);
    };
    for (size_t i = 0; i < (unit ? first_library : files.size()); ++i)
        read_file(i);
    if (unit) {
        std::set<std::string> targets = compiled.by_ref_targets;
        targets.insert(unit->program.by_ref_targets.begin(), unit->program.by_ref_targets.end());
        if (unit_fits(*unit, targets)) {
            compiled.by_ref_targets = std::move(targets);
        } else {
            // Compiled with the program, the library would be compiled
            // otherwise: its texts are.
            unit.reset();
            for (size_t i = first_library; i < files.size(); ++i)
                read_file(i);
        }
    }
    // Two routines of one name are one too many (STATIC ones per file).
    std::map<std::string, SourcePos> seen;
    auto once = [&](const std::string& name, bool is_static, int file, SourcePos pos) {
        std::string key = (is_static ? std::to_string(file) + ":" : std::string()) + routine_key(name);
        if (auto it = seen.find(key); it != seen.end())
            throw LangError(names[static_cast<size_t>(pos.file)], pos.line, pos.column,
                            "syntax error: routine " + name + " is defined twice (first at line " +
                                std::to_string(it->second.line) + ")");
        seen[key] = pos;
    };
    size_t& bytes = compiled.compiled_bytes;
    // The compiled form has a budget of its own, which the syntax tree of
    // the routine being compiled counts against too; the routine that
    // passes it is named.
    auto count = [&](size_t first) {
        for (size_t r = first; r < compiled.routines.size(); ++r) {
            bytes += compiled_size(*compiled.routines[r].proto);
            if (bytes > max_compiled_bytes) {
                const CompiledRoutine& at = compiled.routines[r];
                throw LangError(names[static_cast<size_t>(at.pos.file)], at.pos.line, at.pos.column,
                                "memory exhausted: with routine " + at.name + " the compiled program passes the " +
                                    megabytes(max_compiled_bytes) + " it may take");
            }
        }
    };
    // The program's files first, then the library's: a library routine
    // that a program file defines too gives way to it.
    std::set<std::string> program_defines;
    std::vector<size_t> order;
    for (int library = 0; library < 2; ++library)
        for (size_t i = 0; i < files.size(); ++i)
            if (read[i] && files[i].library == (library == 1))
                order.push_back(i);
    for (size_t i : order) {
        place.file = i;
        place.stage = "compiling";
        std::optional<FileCompiler> compiler;
        RoutineSink sink;
        sink.begin = [&](const FileTree& declarations) { compiler.emplace(compiled, names, declarations); };
        sink.routine = [&](Routine&& r) {
            const std::string key = routine_key(r.name);
            if (!r.is_static) {
                if (files[i].library && program_defines.contains(key))
                    return;
                if (!files[i].library)
                    program_defines.insert(key);
            }
            once(r.name, r.is_static, static_cast<int>(i), r.pos);
            size_t first = compiled.routines.size();
            compiler->routine(r);
            count(first);
        };
        sink.tree_budget = [&] { return max_compiled_bytes - std::min(bytes, max_compiled_bytes); };
        parse_file_routines(tokens[i], static_cast<int>(i), names, sink);
        compiler->finish();
        tokens[i] = std::vector<Token>();  // done with
    }
    if (unit) {
        std::erase_if(unit->program.routines, [&](const CompiledRoutine& r) {
            return !r.is_static && program_defines.contains(routine_key(r.name));
        });
        for (const CompiledRoutine& r : unit->program.routines) {
            SourcePos pos = r.pos;
            pos.file = static_cast<size_t>(pos.file) < unit->files ? pos.file + static_cast<int>(first_library)
                                                                    : static_cast<int>(first_library);
            once(r.name, r.is_static, pos.file, pos);
        }
        size_t first = compiled.routines.size();
        link_library_unit(std::move(*unit), compiled, static_cast<int>(first_library), names);
        count(first);
    }
    return compiled;
}

}  // namespace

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
