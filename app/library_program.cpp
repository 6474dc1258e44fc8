#include "app/library_program.h"

#include "procs/sources.h"

namespace dosgfx {

std::vector<lang::SourceFile> with_library_procedures(std::vector<lang::SourceFile> files)
{
    for (const EmbeddedSource& source : library_procedures())
        files.push_back({library_file_name(source.name), std::string(source.text), true});
    return files;
}

std::string_view library_procedures_form()
{
    return library_procedures_compiled();
}

lang::RunSetup host_run_setup(bool start)
{
    return lang::RunSetup{start_up_procedure, start};
}

}  // namespace dosgfx
