// dosgfx view: shows a GIF picture through the library, as a host program
// would: picks a 256-colour mode for the picture's width (mode 13h up to 320
// pixels, else the VBE mode as wide as the picture) unless --mode says which,
// selects it, calls GIFSHOW or GIFSHOWVES, waits for a key and sets the mode
// it found again. Headless, the screen is written as a PNG first (--shot, by
// default the picture's name with .png in the working folder) and the key
// wait is skipped when no key can come.
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "app/commands.h"
#include "app/session.h"
#include "app/window.h"
#include "host/host.h"
#include "pc/display.h"
#include "pc/png.h"

namespace dosgfx {

namespace {

namespace fs = std::filesystem;

constexpr int mode_13h = 0x13;
constexpr int first_vbe_mode = 0x100;

// The VBE 256-colour modes of the adapter, by size.
struct VbeMode {
    int number;
    int width;
    int height;
};
constexpr std::array<VbeMode, 4> vbe_modes = {{
    {0x100, 640, 400},
    {0x101, 640, 480},
    {0x103, 800, 600},
    {0x105, 1024, 768},
}};

struct ScreenSize {
    int width = 0;
    int height = 0;
};

// The logical screen size from the file's header, when it has one.
std::optional<ScreenSize> read_screen_size(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::array<unsigned char, 10> header{};
    if (!in.read(reinterpret_cast<char*>(header.data()), header.size()))
        return std::nullopt;
    return ScreenSize{header[6] | (header[7] << 8), header[8] | (header[9] << 8)};
}

// Mode 13h up to 320 pixels; otherwise the VBE mode as wide as the picture
// (the taller one when two are), or the narrowest wider one.
int choose_mode(ScreenSize size, std::string* note)
{
    if (size.width <= 320)
        return mode_13h;
    const VbeMode* pick = nullptr;
    for (const auto& m : vbe_modes)
        if (m.width == size.width && (pick == nullptr || pick->height < size.height))
            pick = &m;
    if (pick == nullptr) {
        for (const auto& m : vbe_modes)
            if (m.width >= size.width) {
                pick = &m;
                break;
            }
        if (pick == nullptr)
            pick = &vbe_modes.back();
        char text[160];
        std::snprintf(text, sizeof text,
                      "no mode is %d pixels wide; showing in mode %Xh (%dx%d), where the lines will not line up",
                      size.width, pick->number, pick->width, pick->height);
        *note = text;
    }
    return pick->number;
}

bool write_shot(Session& session, const std::string& path)
{
    const pc::Image image = pc::render_display(session.machine().vga(), session.machine().clock().now());
    return pc::write_png(image, path);
}

}  // namespace

int command_view(const Options& options)
{
    if (options.positional.size() != 1)
        throw UsageError("view takes one picture file");
    const fs::path file = options.positional[0];

    // With no --drive, drive C: is the picture's folder; with one, the
    // picture is a name on it.
    Options session_options = options;
    fs::path host_path = file;
    std::string dos_name = file.string();
    if (options.drive == fs::path(".")) {
        session_options.drive = file.has_parent_path() ? file.parent_path() : fs::path(".");
        dos_name = file.filename().string();
    } else {
        host_path = options.drive / file;
    }

    const std::optional<ScreenSize> size = read_screen_size(host_path);
    if (!size && !options.mode) {
        std::fprintf(stderr, "dosgfx view: cannot read a GIF header from %s\n", host_path.string().c_str());
        return 1;
    }
    std::string note;
    const int mode = options.mode ? *options.mode : choose_mode(*size, &note);
    if (!note.empty())
        std::fprintf(stderr, "dosgfx view: %s\n", note.c_str());
    const bool vbe = mode >= first_vbe_mode;

    std::unique_ptr<Session> session;
    try {
        SessionSetup setup;
        setup.title = "dosgfx view " + file.filename().string();
        session = std::make_unique<Session>(session_options, setup);
    } catch (const SessionError& e) {
        std::fprintf(stderr, "dosgfx view: %s\n", e.what());
        return 1;
    } catch (const StopRun&) {
        return 0;
    }
    Host& host = session->host();
    auto call = [&host](const char* name, std::vector<Value> args = {}) { return host.call(name, args); };

    try {
        if (vbe && !call("ISVESA").as_logical()) {
            std::fprintf(stderr, "dosgfx view: mode %Xh needs a VESA BIOS, and this adapter has none\n", mode);
            return 1;
        }
        // The mode in force is read as the mode is set, and set again at the end.
        const Value previous = vbe ? call("VESAMODE", {Value::integer(mode)})
                                   : call("VIDEOMODE", {Value::integer(mode == 0 ? 0x100 : mode)});
        const bool shown = call(vbe ? "GIFSHOWVES" : "GIFSHOW", {Value::string(dos_name)}).as_logical();
        if (!shown)
            std::fprintf(stderr, "dosgfx view: %s could not be shown\n", dos_name.c_str());

        std::string shot = options.shot.value_or("");
        if (shot.empty() && !session->windowed())
            shot = file.stem().string() + ".png";
        if (!shot.empty()) {
            if (write_shot(*session, shot))
                std::printf("dosgfx view: screenshot written to %s\n", shot.c_str());
            else
                std::fprintf(stderr, "dosgfx view: cannot write the screenshot %s\n", shot.c_str());
        }
        std::fflush(stdout);

        if (session->windowed() || session->keys_available())
            call("INKEY", {Value::integer(0)});

        const int found = previous.is_number() ? static_cast<int>(previous.as_double()) : 3;
        if (found >= first_vbe_mode)
            call("VESAMODE", {Value::integer(found)});
        else
            call("VIDEOMODE", {Value::integer(found == 0 ? 0x100 : found)});
        return shown ? 0 : 1;
    } catch (const StopRun&) {
        return 0;  // the window was closed
    }
}

}  // namespace dosgfx
