#include "app/session.h"

#include "db/functions.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>

#include "app/key_script.h"
#include "app/library_program.h"
#include "app/terminal_keys.h"
#include "app/terminal_screen.h"
#include "app/wav.h"
#include "app/window.h"
#include "library/registry.h"
#include "host/run_clock.h"
#include "pc/bios/time.h"
#include "pc/display.h"
#include "pc/keyboard.h"
#include "pc/png.h"
#include "rtl/builtins.h"

namespace dosgfx {

namespace {

[[maybe_unused]] bool env_set(const char* name)
{
    const char* v = std::getenv(name);
    return v && *v;
}

// Seconds since local midnight, now.
double local_time_of_day()
{
    using namespace std::chrono;
    auto now = system_clock::now();
    std::time_t t = system_clock::to_time_t(now);
    std::tm local{};
    if (localtime_r(&t, &local) == nullptr)
        return pc::default_boot_seconds;
    double fraction = duration<double>(now - system_clock::from_time_t(t)).count();
    return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + std::max(0.0, fraction);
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
    keep_tones_ = options.wav.has_value();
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
    // The PC's clock: the time asked for; else a window shows the real time
    // of day, as a PC's clock does, and a headless run starts at the same
    // time every run.
    machine_config.boot_seconds = options.time_of_day   ? *options.time_of_day
                                  : want_window          ? local_time_of_day()
                                                         : pc::default_boot_seconds;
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
        else
            // A display was named but does not answer: say so, once.
            std::fprintf(stderr, "dosgfx: no window: %s; running headless\n", error.c_str());
        if (!window_ && !options.time_of_day)
            // No window after all: a headless run's fixed time, before
            // anything has run.
            machine_->memory().write32(pc::bda_tick_count, pc::ticks_at_time_of_day(pc::default_boot_seconds));
    }

    if (!window_ && setup.terminal_screen && !options.plain && ::isatty(1) != 0) {
        screen_ = std::make_unique<TerminalScreen>(*machine_, 1, options.shots.value_or(""));
        // A person looks at it: virtual time keeps in step with the wall's.
        machine_->clock().set_paced(true);
    }

    HostConfig host_config;
    host_config.drive_c = options.drive;
    host_config.dpmi = options.dpmi;
    host_config.echo_console = !window_ && !screen_;
    try {
        host_ = std::make_unique<Host>(*machine_, host_config);
    } catch (const std::exception& e) {
        throw SessionError(std::string("cannot start the host: ") + e.what());
    }

    if (window_) {
        Host* host = host_.get();
        window_->set_cancel_request([host] {
            RunClock& run = host->run_clock();
            if (!run.cancel_enabled())
                return false;
            run.request_cancel();
            return true;
        });
    }
    host_->run_clock().set_full_speed(options.full_speed);

    if (script)
        machine_->keyboard().add_source(script);
    else if (!window_ && TerminalKeySource::usable(0)) {
        machine_->keyboard().add_source(std::make_shared<TerminalKeySource>(0));
        // A person at the terminal types in wall time: keep virtual time in
        // step, so a time-out or an idle minute lasts what it says.
        if (::isatty(0) != 0)
            machine_->clock().set_paced(true);
    }

    register_builtins(*host_);
    register_library(*host_);
    db::register_database(*host_);
    if (setup.start_up) {
        functions_ = std::make_unique<lang::HostFunctions>(*host_);
        try {
            procedures_ = lang::Program::load(with_library_procedures({}), *functions_, {}, library_procedures_form());
            procedures_->run({}, host_run_setup(false));
        } catch (const lang::LangError& e) {
            throw SessionError("the library's start-up procedure failed: " + e.format());
        }
    }
}

Session::~Session()
{
    // The speaker's tones for --wav, written by main when the command is done.
    if (keep_tones_)
        keep_session_tones(machine_->speaker().events(), machine_->clock().now());
}

void Session::linger()
{
    if (window_)
        window_->linger();
}

void Session::leave_terminal_screen()
{
    screen_.reset();
}

void Session::show_end(const std::string& error)
{
    if (!window_)
        return;
    if (error.empty()) {
        window_->set_title("dosgfx: the program has ended; press a key or close the window");
    } else {
        const std::string first = error.substr(0, error.find('\n'));
        window_->set_title("dosgfx: " + first + " - press a key or close the window");
    }
    try {
        window_->linger();
    } catch (const StopRun&) {
        // closed while lingering: nothing more to show
    }
}

bool Session::write_screenshot(const std::string& path)
{
    return pc::write_png(pc::render_display(machine_->vga(), machine_->clock().now()), path);
}

bool Session::keys_available() const
{
    return machine_->keyboard().can_ever_deliver();
}

}  // namespace dosgfx
