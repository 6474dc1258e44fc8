// dosgfx play: plays an FLI or FLC animation through the library, as a host
// program would: picks a 256-colour mode for the frame (mode 13h up to
// 320x200, else the VBE mode whose width matches, or the smallest that holds
// the frame), selects it, calls FLIPLAY(name, times) and sets the mode it
// found again. In a window the frames come at the file's speed and a key
// ends the play; headless it runs as fast as the machine goes, with a PNG of
// every frame on request (--shots). --frames N stops after N frames.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "app/commands.h"
#include "app/input_file.h"
#include "app/screen_modes.h"
#include "app/session.h"
#include "app/window.h"
#include "graphics/fli.h"
#include "host/host.h"
#include "pc/machine.h"
#include "pc/regs.h"

namespace dosgfx {

namespace {

namespace fs = std::filesystem;

struct FrameSize {
    int width = 0;
    int height = 0;
};

// The frame size from the file's header, when it is an FLI or FLC file.
std::optional<FrameSize> read_frame_size(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    unsigned char header[12] = {};
    if (!in.read(reinterpret_cast<char*>(header), sizeof header))
        return std::nullopt;
    const int magic = header[4] | (header[5] << 8);
    if (magic != 0xAF11 && magic != 0xAF12)
        return std::nullopt;
    return FrameSize{header[8] | (header[9] << 8), header[10] | (header[11] << 8)};
}

// Mode 13h for frames up to 320x200; else the VBE mode as wide as the frame
// and tall enough, or the smallest that holds it. 0 when none does.
int choose_mode(FrameSize size)
{
    if (size.width <= 320 && size.height <= 200)
        return mode_13h;
    for (const auto& m : vbe_modes)
        if (m.width == size.width && m.height >= size.height)
            return m.number;
    for (const auto& m : vbe_modes)
        if (m.width >= size.width && m.height >= size.height)
            return m.number;
    return 0;
}

// What the listener does with each frame shown.
struct Watch {
    Session* session = nullptr;
    std::optional<fs::path> shots;
    uint32_t stop_after = 0;  // 0: never
    uint32_t shown = 0;
    bool stopped = false;
    bool shot_failed = false;
};

bool on_frame(void* context, uint32_t frame)
{
    auto* watch = static_cast<Watch*>(context);
    watch->shown = frame + 1;
    if (watch->shots && !watch->shot_failed) {
        char name[32];
        std::snprintf(name, sizeof name, "frame-%05u.png", static_cast<unsigned>(frame));
        const fs::path path = *watch->shots / name;
        if (!watch->session->write_screenshot(path.string())) {
            std::fprintf(stderr, "dosgfx play: cannot write %s\n", path.string().c_str());
            watch->shot_failed = true;
        }
    }
    if (watch->stop_after != 0 && watch->shown >= watch->stop_after) {
        watch->stopped = true;
        return false;
    }
    return true;
}

// The listener set for one play, removed on every way out.
class ListenerScope {
public:
    explicit ListenerScope(Watch& watch) { set_fli_frame_listener(on_frame, &watch); }
    ~ListenerScope() { set_fli_frame_listener(nullptr, nullptr); }
    ListenerScope(const ListenerScope&) = delete;
    ListenerScope& operator=(const ListenerScope&) = delete;
};

// Notes whether a key was read from the keyboard BIOS (the player takes the
// key that ends it) while it lives.
class KeyReadWatch {
public:
    explicit KeyReadWatch(pc::Machine& machine)
        : machine_(machine), original_(std::make_shared<pc::InterruptTable>(machine.interrupts()))
    {
        machine.interrupts().set(0x16, [this, original = original_](pc::Regs& regs) {
            if (regs.ah() == 0x00 || regs.ah() == 0x10)
                read_ = true;
            original->dispatch(0x16, regs);
        });
    }
    ~KeyReadWatch() { machine_.interrupts() = *original_; }
    KeyReadWatch(const KeyReadWatch&) = delete;
    KeyReadWatch& operator=(const KeyReadWatch&) = delete;
    bool read() const { return read_; }

private:
    pc::Machine& machine_;
    std::shared_ptr<pc::InterruptTable> original_;
    bool read_ = false;
};

}  // namespace

int command_play(const Options& options)
{
    if (options.positional.size() != 1)
        throw UsageError("play takes one animation file");
    const fs::path file = options.positional[0];
    const DriveFile placed = place_on_drive(options, file);
    // A file the library cannot open on drive C: is said as what it is, not
    // found damaged once the play has begun.
    std::string problem = input_file_problem(placed.host_path);
    if (problem.empty())
        problem = drive_file_problem(placed.session_options.drive, placed.dos_name, placed.host_path);
    if (!problem.empty()) {
        std::fprintf(stderr, "dosgfx play: %s\n", problem.c_str());
        return 1;
    }

    const std::optional<FrameSize> size = read_frame_size(placed.host_path);
    if (!size) {
        std::fprintf(stderr, "dosgfx play: cannot read an FLI or FLC header from %s\n",
                     placed.host_path.string().c_str());
        return 1;
    }
    const int mode = choose_mode(*size);
    if (mode == 0) {
        std::fprintf(stderr, "dosgfx play: no 256-colour mode holds a %dx%d frame\n", size->width, size->height);
        return 1;
    }
    if (options.shots) {
        std::error_code ec;
        fs::create_directories(*options.shots, ec);
        if (!fs::is_directory(*options.shots)) {
            std::fprintf(stderr, "dosgfx play: cannot make the folder %s\n", options.shots->c_str());
            return 1;
        }
    }

    std::unique_ptr<Session> session;
    try {
        SessionSetup setup;
        setup.title = "dosgfx play " + file.filename().string();
        session = std::make_unique<Session>(placed.session_options, setup);
    } catch (const SessionError& e) {
        std::fprintf(stderr, "dosgfx play: %s\n", e.what());
        return 1;
    } catch (const StopRun&) {
        return 0;
    }
    Host& host = session->host();

    try {
        if (mode >= first_vbe_mode && !host.call("ISVESA", {}).as_logical()) {
            std::fprintf(stderr, "dosgfx play: a %dx%d frame needs VESA mode %Xh, and this adapter has no VESA BIOS\n",
                         size->width, size->height, mode);
            return 1;
        }
        const Value previous = select_mode(host, mode);

        Watch watch;
        watch.session = session.get();
        if (options.shots)
            watch.shots = fs::path(*options.shots);
        watch.stop_after = options.frames ? static_cast<uint32_t>(*options.frames) : 0;
        bool whole = false;
        bool key = false;
        {
            ListenerScope listening(watch);
            KeyReadWatch keys(session->machine());
            whole = host.call("FLIPLAY", {Value::string(placed.dos_name), Value::integer(options.times.value_or(1))})
                        .as_logical();
            key = keys.read();
        }

        const bool damaged = !whole && !watch.stopped && !key;
        std::printf("dosgfx play: %u frame%s shown%s\n", watch.shown, watch.shown == 1 ? "" : "s",
                    key ? ", ended by a key" : "");
        if (watch.shots && watch.shown > 0 && !watch.shot_failed)
            std::printf("dosgfx play: a PNG of each in %s\n", watch.shots->string().c_str());
        std::fflush(stdout);
        if (damaged)
            std::fprintf(stderr, "dosgfx play: %s could not be played to its end: it is damaged, or its frame does "
                                 "not fit the screen\n", placed.dos_name.c_str());

        // In a window the last frame stays until a key, unless a key ended
        // the play.
        if (!key && (session->windowed() || session->keys_available())) {
            // Said, so the user knows the play is over and what it waits for.
            const char* waiting = "the last frame stays until a key is pressed";
            std::printf("dosgfx play: %s\n", waiting);
            std::fflush(stdout);
            if (session->windowed())
                session->window()->set_title("dosgfx play " + file.filename().string() + ": " + waiting);
            host.call("INKEY", {Value::integer(0)});
        }
        restore_mode(host, previous);
        return damaged || watch.shot_failed ? 1 : 0;
    } catch (const StopRun&) {
        return 0;  // the window was closed
    }
}

}  // namespace dosgfx
