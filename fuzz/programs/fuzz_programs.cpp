// libFuzzer target: arbitrary bytes as a program of the host language, run
// through the language against the host's real standard functions and the
// library's functions and procedures, on one virtual PC (a C: drive of its
// own, headless, no key to come). A program that loads runs under a step
// limit and a small memory budget, and ends normally or with a LangError (a
// key wait that cannot end stops the run); nothing else may escape, crash or
// leak, and every block and file the library took is given back.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <unistd.h>
#include <cstdlib>
#include <string>

#include "app/library_program.h"
#include "library/registry.h"
#include "host/host.h"
#include "lang/host_functions.h"
#include "lang/program.h"
#include "pc/machine.h"
#include "rtl/builtins.h"

namespace {

// The C: drive's folder, shared by the inputs and removed when the process
// ends.
const std::filesystem::path& drive()
{
    static const std::filesystem::path folder = [] {
        std::filesystem::path f =
            std::filesystem::temp_directory_path() / ("dosgfx-fuzz-programs-" + std::to_string(::getpid()));
        std::filesystem::create_directories(f);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(drive(), ignored);
        });
        return f;
    }();
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string source(reinterpret_cast<const char*>(data), size);
    dosgfx::set_value_memory_limit(size_t{8} << 20);
    {
        // A PC and a host of its own for each input: what a program leaves
        // in the host (its settings, work areas, key blocks) is not the
        // next one's.
        pc::Machine machine;
        dosgfx::HostConfig config;
        config.drive_c = drive();
        dosgfx::Host host(machine, config);
        dosgfx::register_builtins(host);
        dosgfx::register_library(host);
        host.call("VINITVIDEO", {host.call("VIDEOMODE", {})});
        dosgfx::lang::HostFunctions functions(host);
        {
            std::unique_ptr<dosgfx::lang::Program> program;
            try {
                program = dosgfx::lang::Program::load(dosgfx::with_library_procedures({{"f.prg", source}}), functions, {},
                                                      dosgfx::library_procedures_form());
                program->set_step_limit(20000);
                // The start-up procedure is not run: its idle receiver would
                // make every timed key wait poll through virtual time.
                program->run({}, dosgfx::host_run_setup(false));
            } catch (const dosgfx::lang::LangError&) {
            } catch (const dosgfx::StopRun&) {
            }
        }
        // The tables still open are closed as a run closes them.
        try {
            if (host.has_function("DBCLOSEALL"))
                host.call("DBCLOSEALL", {});
        } catch (const dosgfx::HostError&) {
        }
        // The library's blocks and files are back (a program may leave a
        // video mode set: that is no leak).
        if (host.usage().open_files != 0 || host.usage().movable_blocks != 0)
            std::abort();
    }
    dosgfx::lang::release_program_cycles();
    // Every value the program made is freed with it and its host.
    if (dosgfx::value_memory_used() != 0)
        std::abort();
    return 0;
}
