// A program of the build: compiles the library's procedures (procs/*.prg,
// as the program carries them) and writes their compiled form as a C++ file
// that defines library_procedures_compiled() (procs/sources.h), so that the
// dosgfx program links them in at start instead of compiling them.
//
//   compile_procedures OUTPUT.cpp
#include <cstdio>
#include <fstream>
#include <iostream>

#include "lang/library_form.h"
#include "procs/sources.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: compile_procedures OUTPUT.cpp\n";
        return 2;
    }
    std::vector<dosgfx::lang::SourceFile> files;
    for (const dosgfx::EmbeddedSource& source : dosgfx::library_procedures())
        files.push_back({dosgfx::library_file_name(source.name), std::string(source.text), true});
    std::string form;
    try {
        form = dosgfx::lang::compile_library_form(files);
    } catch (const dosgfx::lang::LangError& e) {
        std::cerr << e.format() << "\n";
        return 1;
    }
    const std::string temporary = std::string(argv[1]) + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary);
        out << "// Made by compile_procedures from procs/*.prg; do not edit.\n"
               "#include \"procs/sources.h\"\n\nnamespace dosgfx {\n\nnamespace {\n\n"
               "constexpr unsigned char form[] = {";
        for (size_t i = 0; i < form.size(); ++i)
            out << (i % 20 == 0 ? "\n    " : " ") << static_cast<unsigned>(static_cast<unsigned char>(form[i])) << ",";
        out << "\n};\n\n}  // namespace\n\nstd::string_view library_procedures_compiled()\n{\n"
               "    return {reinterpret_cast<const char*>(form), sizeof form};\n}\n\n}  // namespace dosgfx\n";
        if (!out.flush()) {
            std::cerr << "compile_procedures: cannot write " << temporary << "\n";
            return 1;
        }
    }
    if (std::rename(temporary.c_str(), argv[1]) != 0) {
        std::cerr << "compile_procedures: cannot write " << argv[1] << "\n";
        std::remove(temporary.c_str());
        return 1;
    }
    return 0;
}
