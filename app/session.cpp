#include "app/session.h"

#include <unistd.h>

#include <cstdlib>
#include <exception>

#include "app/key_script.h"
#include "app/terminal_keys.h"
#include "app/window.h"
#include "graphics/graphics.h"
#include "pc/keyboard.h"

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
        auto parsed = try_parse_key_script(*options.keys, &error);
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
    host_config.echo_console = !window_;
    try {
        host_ = std::make_unique<Host>(*machine_, host_config);
    } catch (const std::exception& e) {
        throw SessionError(std::string("cannot start the host: ") + e.what());
    }

    if (script)
        machine_->keyboard().add_source(script);
    else if (!window_ && TerminalKeySource::usable(0)) {
        machine_->keyboard().add_source(std::make_shared<TerminalKeySource>(0));
        // A person at the terminal types in wall time: keep virtual time in
        // step, so a time-out or an idle minute lasts what it says.
        if (::isatty(0) != 0)
            machine_->clock().set_paced(true);
    }

    register_library(*host_);
    if (setup.start_up && host_->has_function("VINITVIDEO") && host_->has_function("VIDEOMODE")) {
        try {
            host_->call("VINITVIDEO", {host_->call("VIDEOMODE", {})});
        } catch (const std::exception& e) {
            throw SessionError(std::string("the start-up step VINITVIDEO(VIDEOMODE()) failed: ") + e.what());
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
