// dosgfx demo: the demonstration as the host runs it. Drive C: is the
// folder that holds harley.gif; the library's start-up procedure INIT$ gets
// the command line's switch, then the demonstration's MAIN runs.
//
// Headless and without --keys, nobody is at the keyboard: a key (Enter)
// comes two virtual seconds into every wait for a key, so the run goes to
// its end. --shots DIR writes the screen as a PNG as each wait begins;
// --wav FILE writes what the speaker played.
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/assets.h"
#include "app/commands.h"
#include "app/input_file.h"
#include "app/library_program.h"
#include "app/session.h"
#include "app/timed_keys.h"
#include "app/wav.h"
#include "app/window.h"
#include "host/host_impl.h"
#include "host/run_clock.h"
#include "lang/host_functions.h"
#include "pc/display.h"
#include "pc/png.h"
#include "procs/sources.h"

namespace dosgfx {

namespace {

constexpr double auto_key_seconds = 2.0;

void report(const std::string& line)
{
    std::cout.flush();
    std::fflush(stdout);
    std::fprintf(stderr, "%s\n", line.c_str());
}

std::vector<lang::SourceFile> demo_files()
{
    std::vector<lang::SourceFile> files;
    for (const EmbeddedSource& source : demo_procedures())
        files.push_back({"demo/" + std::string(source.name), std::string(source.text), false});
    return with_library_procedures(std::move(files));
}

}  // namespace

int command_demo(const Options& given)
{
    Options options = given;
    if (!options.drive_given)
        options.drive = assets_dir();
    // Without its picture the demonstration shows a black screen: the
    // program's own files missing is a broken install, said and refused; a
    // drive the user named without it runs as asked, with a warning.
    if (const std::string problem = input_file_problem(options.drive / demo_picture); !problem.empty()) {
        if (options.drive_given) {
            report("dosgfx demo: warning: the demonstration's picture is missing: " + problem +
                   " (the screen stays black)");
        } else {
            report("dosgfx demo: the demonstration's picture is missing: " + problem);
            report("dosgfx demo: looked in " + assets_places() + "; --drive DIR names a folder that holds " +
                   demo_picture);
            return 1;
        }
    }
    if (options.shots) {
        std::error_code ec;
        std::filesystem::create_directories(*options.shots, ec);
        if (ec) {
            report("dosgfx demo: cannot make the folder " + *options.shots + ": " + ec.message());
            return 1;
        }
    }

    std::unique_ptr<Session> session;
    try {
        SessionSetup setup;
        setup.title = "dosgfx demo";
        setup.start_up = false;  // the demonstration's program runs INIT$ itself
        setup.terminal_screen = true;
        session = std::make_unique<Session>(options, setup);
    } catch (const SessionError& e) {
        report(std::string("dosgfx demo: ") + e.what());
        return 1;
    } catch (const StopRun&) {
        return 0;
    }
    pc::Machine& machine = session->machine();
    Host& host = session->host();

    std::shared_ptr<TimedKeys> auto_keys;
    if (!session->windowed() && !options.keys) {
        auto_keys = std::make_shared<TimedKeys>();
        machine.keyboard().add_source(auto_keys);
    }
    int waits = 0;
    host.impl().keywait.set_wait_observer([&] {
        ++waits;
        if (options.shots) {
            char name[32];
            std::snprintf(name, sizeof name, "wait-%02d.png", waits);
            const std::filesystem::path path = std::filesystem::path(*options.shots) / name;
            const pc::Image image = pc::render_display(machine.vga(), machine.clock().now());
            host.flush_console();  // the message goes on a line of its own
            if (pc::write_png(image, path.string())) {
                // On the terminal's screen the line would land among the cells.
                if (!session->on_terminal_screen())
                    std::printf("dosgfx demo: screenshot written to %s\n", path.string().c_str());
            } else
                report("dosgfx demo: cannot write the screenshot " + path.string());
        }
        if (auto_keys && auto_keys->pending() == 0)
            auto_keys->schedule(machine.clock().now() + pc::seconds_to_cycles(auto_key_seconds), pc::key::enter);
    });

    lang::HostFunctions functions(host);
    int status = 0;
    std::string error;
    {
        std::unique_ptr<lang::Program> program;
        try {
            program = lang::Program::load(demo_files(), functions, {}, library_procedures_form());
            std::vector<std::string> args;
            if (!options.positional.empty())
                args.push_back(options.positional.front());
            program->run(args, host_run_setup());
        } catch (const lang::LangError& e) {
            report(e.format());
            error = e.format();
            status = 1;
        } catch (const CancelRun& c) {
            error = cancel_message(c);
            report(error);
            status = 1;
        } catch (const StopRun&) {
            return 0;  // the window was closed
        }
    }
    if (!error.empty())
        session->show_end(error);
    host.impl().keywait.set_wait_observer(nullptr);
    lang::release_program_cycles();
    std::cout.flush();
    std::fflush(stdout);
    return status;
}

}  // namespace dosgfx
