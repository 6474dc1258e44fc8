#include "app/session.h"

#include <unistd.h>

#include <cstdlib>
#include <exception>

#include "app/library_program.h"
#include "app/window.h"
#include "pc/keyboard.h"

#if __has_include("graphics/graphics.h")
#include "graphics/graphics.h"
#define DOSGFX_HAVE_LIBRARY 1
#endif

namespace dosgfx {

namespace {

bool env_set(const char* name)
{
    const char* v = std::getenv(name);
    return v && *v;
}

}  // namespace

bool display_available()
{
#if DOSGFX_HAVE_SDL2
    return env_set("DISPLAY") || env_set("WAYLAND_DISPLAY");
#else
    return false;
#endif
}

Session::Session(const Options& options, SessionSetup setup)
{
    // The key script first: a bad one is the user's mistake, found before
    // anything starts.
    std::shared_ptr<pc::KeyScript> script;
    if (options.keys) {
        std::string error;
        auto parsed = pc::KeyScript::try_parse(*options.keys, &error);
        if (!parsed)
            throw SessionError("bad --keys: " + error);
        script = std::make_shared<pc::KeyScript>(std::move(*parsed));
    }

    bool want_window = options.display == DisplayChoice::window ||
                       (options.display == DisplayChoice::automatic && display_available());

    pc::MachineConfig machine_config;
    machine_config.adapter = options.adapter;
    // A window keeps virtual time in step with the wall clock; headless runs
    // go as fast as they can and come out the same every time.
    machine_config.paced = false;
    try {
        machine_ = std::make_unique<pc::Machine>(machine_config);
    } catch (const std::exception& e) {
        throw SessionError(std::string("cannot start the virtual PC: ") + e.what());
    }

    if (want_window) {
        std::string error;
        window_ = Window::open(*machine_, setup.title, options.scale, &error);
        if (!window_ && options.display == DisplayChoice::window)
            throw SessionError("cannot open a window: " + error);
        if (window_)
            machine_->clock().set_paced(true);
    }

    HostConfig host_config;
    host_config.drive_c = options.drive;
    host_config.dpmi = options.dpmi;
    host_config.echo_console = !window_;
    try {
        host_ = std::make_unique<Host>(*machine_, host_config);
    } catch (const std::exception& e) {
        throw SessionError(std::string("cannot start the host: ") + e.what());
    }

    if (script)
        machine_->keyboard().add_source(script);
    else if (!window_ && pc::TerminalKeySource::usable(0)) {
        machine_->keyboard().add_source(std::make_shared<pc::TerminalKeySource>(0));
        // A person at the terminal types in wall time: keep virtual time in
        // step, so a time-out or an idle minute lasts what it says.
        if (::isatty(0) != 0)
            machine_->clock().set_paced(true);
    }

#if DOSGFX_HAVE_LIBRARY
    register_library(*host_);
#endif
    if (setup.start_up) {
        functions_ = std::make_unique<lang::HostFunctions>(*host_);
        try {
            procedures_ = lang::Program::load(with_library_procedures({}), *functions_);
            procedures_->run({}, host_run_setup(false));
        } catch (const lang::LangError& e) {
            throw SessionError("the library's start-up procedure failed: " + e.format());
        }
    }
}

Session::~Session() = default;

void Session::linger()
{
    if (window_)
        window_->linger();
}

bool Session::keys_available() const
{
    return machine_->keyboard().can_ever_deliver();
}

}  // namespace dosgfx
