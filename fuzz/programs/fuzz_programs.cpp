// libFuzzer target: arbitrary bytes as a program of the host language, run
// through the language against the host's real standard functions and the
// library's functions and procedures, on one virtual PC (a C: drive of its
// own, headless, no key to come). A program that loads runs under a step
// limit and a small memory budget, and ends normally or with a LangError (a
// key wait that cannot end stops the run); nothing else may escape, crash or
// leak, and every block and file the library took is given back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/library_program.h"
#include "fuzz/support/library_world.h"
#include "host/host.h"
#include "lang/host_functions.h"
#include "lang/program.h"

namespace {

fuzz_support::LibraryWorld& world()
{
    // Never destroyed: it lives until the process ends, past the host's
    // own statics (as the other targets' worlds do).
    static auto* w = new fuzz_support::LibraryWorld("programs");
    return *w;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_support::LibraryWorld& w = world();
    const std::string source(reinterpret_cast<const char*>(data), size);
    dosgfx::set_value_memory_limit(size_t{8} << 20);
    {
        dosgfx::lang::HostFunctions functions(*w.host);
        try {
            std::unique_ptr<dosgfx::lang::Program> program =
                dosgfx::lang::Program::load(dosgfx::with_library_procedures({{"f.prg", source}}), functions);
            program->set_step_limit(20000);
            // The start-up procedure is not run: its idle receiver would
            // make every timed key wait poll through virtual time.
            program->run({}, dosgfx::host_run_setup(false));
        } catch (const dosgfx::lang::LangError&) {
        } catch (const dosgfx::StopRun&) {
        }
    }
    dosgfx::lang::release_program_cycles();
    // The program's own values are freed; the library's blocks and files
    // are back (a program may leave a video mode set: that is no leak).
    if (dosgfx::value_memory_used() != 0 || w.host->usage().open_files != 0 || w.host->usage().movable_blocks != 0)
        std::abort();
    return 0;
}
