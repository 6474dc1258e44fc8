// dosgfx view: shows a GIF picture through the library, as a host program
// would: picks the smallest 256-colour mode its logical screen fits unless
// --mode says which, selects it, calls GIFVIEW (an animation plays), waits
// for a key and sets the mode it found again. --library shows it the older
// way instead: the mode as wide as the picture (mode 13h up to 320 pixels),
// GIFSHOW or GIFSHOWVES. Headless, the screen is written as a PNG first
// (--shot, by default the first free name of the picture's name with .png in
// the working folder) and the key wait is skipped when no key can come. A
// file that is missing, a folder, not a regular file or not a GIF, and a
// --mode the viewer has not, are refused before any mode is set.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "app/commands.h"
#include "app/input_file.h"
#include "app/screen_modes.h"
#include "app/session.h"
#include "app/window.h"
#include "graphics/gif.h"
#include "host/host.h"

namespace dosgfx {

namespace {

namespace fs = std::filesystem;

struct ScreenSize {
    int width = 0;
    int height = 0;
};

// What the picture file turned out to be, before anything is shown.
struct PictureCheck {
    std::optional<ScreenSize> size;  // the logical screen of a GIF
    std::string problem;             // why it cannot be shown, otherwise
};

// Looks at the file without waiting on it (a FIFO or a device would block a
// plain open) and reads its signature and logical screen size.
PictureCheck check_picture(const fs::path& path)
{
    PictureCheck check;
    const std::string name = path.string();
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        check.problem = errno == ENOENT || errno == ENOTDIR ? name + ": no such file" : name + ": " + std::strerror(errno);
        return check;
    }
    if (S_ISDIR(st.st_mode)) {
        check.problem = name + " is a folder, not a picture";
        return check;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        check.problem = name + ": " + std::strerror(errno);
        return check;
    }
    std::array<unsigned char, 10> header{};
    size_t got = 0;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        check.problem = name + " is not a regular file";
    } else {
        while (got < header.size()) {
            const ssize_t n = ::read(fd, header.data() + got, header.size() - got);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            got += static_cast<size_t>(n);
        }
    }
    ::close(fd);
    if (!check.problem.empty())
        return check;
    const std::string_view signature(reinterpret_cast<const char*>(header.data()), std::min<size_t>(got, 6));
    if (signature != "GIF87a" && signature != "GIF89a") {
        check.problem = name + " is not a GIF picture (it does not begin with GIF87a or GIF89a)";
        return check;
    }
    if (got == header.size())
        check.size = ScreenSize{header[6] | (header[7] << 8), header[8] | (header[9] << 8)};
    return check;
}

// The size of a mode the viewer shows pictures in; null for any other.
const VbeMode* known_mode(int number)
{
    static constexpr VbeMode mode_13h_size = {mode_13h, 320, 200};
    if (number == mode_13h)
        return &mode_13h_size;
    for (const auto& m : vbe_modes)
        if (m.number == number)
            return &m;
    return nullptr;
}

// The modes --library chooses from: those the viewer had before 1280x1024.
constexpr std::span<const VbeMode> library_modes(vbe_modes.data(), 4);

// --library: mode 13h up to 320 pixels; otherwise the VBE mode as wide as the
// picture (the taller one when two are), or the narrowest wider one.
int choose_library_mode(ScreenSize size)
{
    if (size.width <= 320)
        return mode_13h;
    const VbeMode* pick = nullptr;
    for (const auto& m : library_modes)
        if (m.width == size.width && (pick == nullptr || pick->height < size.height))
            pick = &m;
    if (pick == nullptr) {
        for (const auto& m : library_modes)
            if (m.width >= size.width) {
                pick = &m;
                break;
            }
        if (pick == nullptr)
            pick = &library_modes.back();
    }
    return pick->number;
}

// The smallest mode the logical screen fits, or the largest (which shows its
// middle part).
int choose_mode(ScreenSize size)
{
    if (size.width <= 320 && size.height <= 200)
        return mode_13h;
    for (const auto& m : vbe_modes)
        if (size.width <= m.width && size.height <= m.height)
            return m.number;
    return vbe_modes.back().number;
}

// The first of NAME.png, NAME-1.png, NAME-2.png... that names nothing (not
// even a link to nothing); empty when all up to 9999 are taken.
std::string free_shot_name(const std::string& stem)
{
    std::error_code ec;
    for (int n = 0; n <= 9999; ++n) {
        const std::string name = n == 0 ? stem + ".png" : stem + "-" + std::to_string(n) + ".png";
        const fs::file_status status = fs::symlink_status(name, ec);
        if (ec && ec != std::errc::no_such_file_or_directory)
            return {};
        if (!fs::exists(status))
            return name;
    }
    return {};
}

// What the frame listener does with each image GIFVIEW shows.
struct Watch {
    Session* session = nullptr;
    std::optional<fs::path> shots;
    uint32_t shown = 0;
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
            std::fprintf(stderr, "dosgfx view: cannot write %s\n", path.string().c_str());
            watch->shot_failed = true;
        }
    }
    return true;
}

// The listener set for one show, removed on every way out.
class ListenerScope {
public:
    explicit ListenerScope(Watch& watch) { set_gif_frame_listener(on_frame, &watch); }
    ~ListenerScope() { set_gif_frame_listener(nullptr, nullptr); }
    ListenerScope(const ListenerScope&) = delete;
    ListenerScope& operator=(const ListenerScope&) = delete;
};

// The warning for a picture whose lines are not the mode's: each of its rows
// is drawn on from where the last one ended.
std::string width_warning(ScreenSize size, const VbeMode& mode, bool chosen)
{
    if (size.width == mode.width)
        return {};
    char text[200];
    std::snprintf(text, sizeof text, "%s is %d pixels wide; showing in mode %Xh (%dx%d), where the lines will not line up",
                  chosen ? "no mode" : "the picture", size.width, mode.number, mode.width, mode.height);
    return text;
}

}  // namespace

int command_view(const Options& options)
{
    if (options.positional.size() != 1)
        throw UsageError("view takes one picture file");
    const bool library = options.library;
    const fs::path file = options.positional[0];

    const DriveFile placed = place_on_drive(options, file);
    const fs::path& host_path = placed.host_path;
    const std::string& dos_name = placed.dos_name;

    const VbeMode* given = options.mode ? known_mode(*options.mode) : nullptr;
    if (options.mode && given == nullptr) {
        char text[120];
        std::snprintf(text, sizeof text,
                      "--mode: %Xh is not a mode the viewer shows (13h, 100h, 101h, 103h, 105h, 107h)",
                      static_cast<unsigned>(*options.mode));
        throw UsageError(text);
    }
    if (options.shots) {
        std::error_code ec;
        fs::create_directories(*options.shots, ec);
        if (!fs::is_directory(*options.shots)) {
            std::fprintf(stderr, "dosgfx view: cannot make the folder %s\n", options.shots->c_str());
            return 1;
        }
    }
    // Everything that can be wrong with the file is found before a mode is set.
    const PictureCheck picture = check_picture(host_path);
    std::string problem = picture.problem;
    if (problem.empty())
        problem = drive_file_problem(placed.session_options.drive, dos_name, host_path);
    if (!problem.empty()) {
        std::fprintf(stderr, "dosgfx view: %s\n", problem.c_str());
        return 1;
    }
    if (!picture.size && !given) {
        std::fprintf(stderr, "dosgfx view: cannot read a GIF header from %s\n", host_path.string().c_str());
        return 1;
    }
    const int mode = given ? given->number : library ? choose_library_mode(*picture.size) : choose_mode(*picture.size);
    if (picture.size && library) {
        const std::string note = width_warning(*picture.size, *known_mode(mode), given == nullptr);
        if (!note.empty())
            std::fprintf(stderr, "dosgfx view: %s\n", note.c_str());
    }
    const bool vbe = mode >= first_vbe_mode;

    std::unique_ptr<Session> session;
    try {
        SessionSetup setup;
        setup.title = "dosgfx view " + file.filename().string();
        session = std::make_unique<Session>(placed.session_options, setup);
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
        const bool keys = session->windowed() || session->keys_available();
        const Value previous = select_mode(host, mode);
        bool shown = false;
        bool key = false;
        Watch watch;
        if (library) {
            shown = call(vbe ? "GIFSHOWVES" : "GIFSHOW", {Value::string(dos_name)}).as_logical();
            if (!shown)
                std::fprintf(stderr, "dosgfx view: %s could not be shown\n", dos_name.c_str());
        } else {
            watch.session = session.get();
            if (options.shots)
                watch.shots = fs::path(*options.shots);
            // With no key to end it, an animation that loops for ever is
            // shown once.
            const int times = options.times.value_or(keys ? 0 : 1);
            {
                ListenerScope listening(watch);
                shown = call("GIFVIEW", {Value::string(dos_name), Value::integer(times)}).as_logical();
            }
            const GifViewEnd end = last_gif_view_end();
            key = end == GifViewEnd::key;
            shown = shown || key;
            if (watch.shown > 1 || key)
                std::printf("dosgfx view: %u image%s shown%s\n", watch.shown, watch.shown == 1 ? "" : "s",
                            key ? ", ended by a key" : "");
            if (end == GifViewEnd::image_incomplete)
                std::fprintf(stderr, "dosgfx view: %s ends before its image %u is complete: shown as far as it goes\n",
                             dos_name.c_str(), watch.shown + 1);
            else if (!shown)
                std::fprintf(stderr, "dosgfx view: %s could not be shown to its end: it is damaged\n",
                             dos_name.c_str());
            if (watch.shots && watch.shown > 0 && !watch.shot_failed)
                std::printf("dosgfx view: a PNG of each image in %s\n", watch.shots->string().c_str());
        }

        bool shot_failed = watch.shot_failed;
        std::string shot = options.shot.value_or("");
        if (shot.empty() && !session->windowed()) {
            shot = free_shot_name(file.stem().string());
            if (shot.empty()) {
                std::fprintf(stderr, "dosgfx view: no free screenshot name left (%s.png to %s-9999.png)\n",
                             file.stem().string().c_str(), file.stem().string().c_str());
                shot_failed = true;
            }
        }
        if (!shot.empty()) {
            if (session->write_screenshot(shot)) {
                std::printf("dosgfx view: screenshot written to %s\n", shot.c_str());
            } else {
                std::fprintf(stderr, "dosgfx view: cannot write the screenshot %s\n", shot.c_str());
                shot_failed = true;
            }
        }
        std::fflush(stdout);

        if (keys && !key)
            call("INKEY", {Value::integer(0)});

        restore_mode(host, previous);
        return shown && !shot_failed ? 0 : 1;
    } catch (const StopRun&) {
        return 0;  // the window was closed
    }
}

}  // namespace dosgfx
