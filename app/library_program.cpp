/*
 * Appends the embedded library procedures after the program's own files, marking them with true,
 * and builds the run setup that names the start-up procedure.
 */
#include "app/library_program.h"

#include "procs/sources.h"

namespace dosgfx {

std::vector<lang::SourceFile> with_library_procedures(std::vector<lang::SourceFile> files)
{
    for (const EmbeddedSource& source : library_procedures())
        files.push_back({"procs/" + std::string(source.name), std::string(source.text), true});
    return files;
}

lang::RunSetup host_run_setup(bool start)
{
    return lang::RunSetup{start_up_procedure, start};
}

}  // namespace dosgfx
