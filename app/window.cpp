#include "app/window.h"

#if DOSGFX_HAVE_SDL2

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/key_script.h"
#include "app/window_fit.h"
#include "host/host.h"
#include "pc/display.h"
#include "pc/key_press.h"
#include "pc/keyboard.h"
#include "pc/machine.h"
#include "pc/png.h"
#include "pc/speaker.h"
#include "pc/bios/video_modes.h"

namespace dosgfx {

namespace {

// The monitor's refresh (frames a second of virtual time, paced to the
// wall clock): 70 Hz for the modes of 400 lines or fewer (the text modes,
// 320x200 doubled, 640x350), 60 Hz from 480 lines on.
constexpr uint64_t frame_cycles_60hz = pc::pit_input_hz / 60;
constexpr uint64_t frame_cycles_70hz = pc::pit_input_hz / 70;

// The screen of the period: every mode fills a 4:3 tube.
constexpr int aspect_w = 4;
constexpr int aspect_h = 3;
constexpr int base_w = 640;
constexpr int base_h = 480;

// Square wave for the speaker.
constexpr int audio_rate = 44100;
constexpr int16_t audio_amplitude = 5000;

// The PC keyboard's make code (set 1) of each key of a US 101/102-key
// keyboard, and whether it comes with the E0h prefix of the grey keys.
struct PcKey {
    SDL_Scancode sdl;
    uint8_t scan;
    bool extended;
};
constexpr PcKey pc_keys[] = {
    {SDL_SCANCODE_ESCAPE, 0x01, false},
    {SDL_SCANCODE_1, 0x02, false}, {SDL_SCANCODE_2, 0x03, false}, {SDL_SCANCODE_3, 0x04, false},
    {SDL_SCANCODE_4, 0x05, false}, {SDL_SCANCODE_5, 0x06, false}, {SDL_SCANCODE_6, 0x07, false},
    {SDL_SCANCODE_7, 0x08, false}, {SDL_SCANCODE_8, 0x09, false}, {SDL_SCANCODE_9, 0x0A, false},
    {SDL_SCANCODE_0, 0x0B, false}, {SDL_SCANCODE_MINUS, 0x0C, false}, {SDL_SCANCODE_EQUALS, 0x0D, false},
    {SDL_SCANCODE_BACKSPACE, 0x0E, false}, {SDL_SCANCODE_TAB, 0x0F, false},
    {SDL_SCANCODE_Q, 0x10, false}, {SDL_SCANCODE_W, 0x11, false}, {SDL_SCANCODE_E, 0x12, false},
    {SDL_SCANCODE_R, 0x13, false}, {SDL_SCANCODE_T, 0x14, false}, {SDL_SCANCODE_Y, 0x15, false},
    {SDL_SCANCODE_U, 0x16, false}, {SDL_SCANCODE_I, 0x17, false}, {SDL_SCANCODE_O, 0x18, false},
    {SDL_SCANCODE_P, 0x19, false}, {SDL_SCANCODE_LEFTBRACKET, 0x1A, false},
    {SDL_SCANCODE_RIGHTBRACKET, 0x1B, false}, {SDL_SCANCODE_RETURN, 0x1C, false},
    {SDL_SCANCODE_A, 0x1E, false}, {SDL_SCANCODE_S, 0x1F, false}, {SDL_SCANCODE_D, 0x20, false},
    {SDL_SCANCODE_F, 0x21, false}, {SDL_SCANCODE_G, 0x22, false}, {SDL_SCANCODE_H, 0x23, false},
    {SDL_SCANCODE_J, 0x24, false}, {SDL_SCANCODE_K, 0x25, false}, {SDL_SCANCODE_L, 0x26, false},
    {SDL_SCANCODE_SEMICOLON, 0x27, false}, {SDL_SCANCODE_APOSTROPHE, 0x28, false},
    {SDL_SCANCODE_GRAVE, 0x29, false}, {SDL_SCANCODE_BACKSLASH, 0x2B, false},
    {SDL_SCANCODE_NONUSBACKSLASH, 0x2B, false},
    {SDL_SCANCODE_Z, 0x2C, false}, {SDL_SCANCODE_X, 0x2D, false}, {SDL_SCANCODE_C, 0x2E, false},
    {SDL_SCANCODE_V, 0x2F, false}, {SDL_SCANCODE_B, 0x30, false}, {SDL_SCANCODE_N, 0x31, false},
    {SDL_SCANCODE_M, 0x32, false}, {SDL_SCANCODE_COMMA, 0x33, false}, {SDL_SCANCODE_PERIOD, 0x34, false},
    {SDL_SCANCODE_SLASH, 0x35, false}, {SDL_SCANCODE_KP_MULTIPLY, 0x37, false},
    {SDL_SCANCODE_SPACE, 0x39, false},
    {SDL_SCANCODE_F1, 0x3B, false}, {SDL_SCANCODE_F2, 0x3C, false}, {SDL_SCANCODE_F3, 0x3D, false},
    {SDL_SCANCODE_F4, 0x3E, false}, {SDL_SCANCODE_F5, 0x3F, false}, {SDL_SCANCODE_F6, 0x40, false},
    {SDL_SCANCODE_F7, 0x41, false}, {SDL_SCANCODE_F8, 0x42, false}, {SDL_SCANCODE_F9, 0x43, false},
    {SDL_SCANCODE_F10, 0x44, false}, {SDL_SCANCODE_F11, 0x57, false}, {SDL_SCANCODE_F12, 0x58, false},
    {SDL_SCANCODE_KP_7, 0x47, false}, {SDL_SCANCODE_KP_8, 0x48, false}, {SDL_SCANCODE_KP_9, 0x49, false},
    {SDL_SCANCODE_KP_MINUS, 0x4A, false}, {SDL_SCANCODE_KP_4, 0x4B, false}, {SDL_SCANCODE_KP_5, 0x4C, false},
    {SDL_SCANCODE_KP_6, 0x4D, false}, {SDL_SCANCODE_KP_PLUS, 0x4E, false}, {SDL_SCANCODE_KP_1, 0x4F, false},
    {SDL_SCANCODE_KP_2, 0x50, false}, {SDL_SCANCODE_KP_3, 0x51, false}, {SDL_SCANCODE_KP_0, 0x52, false},
    {SDL_SCANCODE_KP_PERIOD, 0x53, false},
    {SDL_SCANCODE_KP_ENTER, 0x1C, true}, {SDL_SCANCODE_KP_DIVIDE, 0x35, true},
    {SDL_SCANCODE_HOME, 0x47, true}, {SDL_SCANCODE_UP, 0x48, true}, {SDL_SCANCODE_PAGEUP, 0x49, true},
    {SDL_SCANCODE_LEFT, 0x4B, true}, {SDL_SCANCODE_RIGHT, 0x4D, true}, {SDL_SCANCODE_END, 0x4F, true},
    {SDL_SCANCODE_DOWN, 0x50, true}, {SDL_SCANCODE_PAGEDOWN, 0x51, true}, {SDL_SCANCODE_INSERT, 0x52, true},
    {SDL_SCANCODE_DELETE, 0x53, true},
};

const PcKey* pc_key_of(SDL_Scancode code)
{
    for (const PcKey& k : pc_keys)
        if (k.sdl == code)
            return &k;
    return nullptr;
}

bool is_modifier(SDL_Keycode sym)
{
    switch (sym) {
    case SDLK_LSHIFT: case SDLK_RSHIFT: case SDLK_LCTRL: case SDLK_RCTRL: case SDLK_LALT: case SDLK_RALT:
    case SDLK_LGUI: case SDLK_RGUI: case SDLK_CAPSLOCK: case SDLK_NUMLOCKCLEAR: case SDLK_SCROLLLOCK:
    case SDLK_MODE:
        return true;
    default:
        return false;
    }
}

// "mode 13h, 320x200, 256 colours" for the mode the BIOS data area records.
std::string mode_text(pc::Machine& machine)
{
    const uint8_t number = static_cast<uint8_t>(machine.memory().read8(0x449) & 0x7F);
    char text[96];
    const pc::VideoModeParams* mode = pc::find_bios_mode(number, machine.config().adapter == pc::Adapter::svga);
    if (mode == nullptr) {
        std::snprintf(text, sizeof text, "mode %02Xh", number);
        return text;
    }
    const char* kind = mode->kind == pc::ModeKind::text       ? "text"
                       : mode->kind == pc::ModeKind::planar16 ? "16 colours"
                                                              : "256 colours";
    if (mode->vbe_number != 0)
        std::snprintf(text, sizeof text, "VESA mode %03Xh, %ux%u, %s", mode->vbe_number, mode->width, mode->height,
                      kind);
    else
        std::snprintf(text, sizeof text, "mode %02Xh, %ux%u %s", number, mode->width, mode->height, kind);
    return text;
}

// The display and sound libraries under SDL write their own complaints to
// stderr when a machine has no display or sound device; while one of these
// lives, they go nowhere, and dosgfx says what matters in a line of its own.
class QuietStderr {
public:
    QuietStderr() : saved_(dup(2)), null_(::open("/dev/null", O_WRONLY))
    {
        if (saved_ >= 0 && null_ >= 0)
            dup2(null_, 2);
    }
    ~QuietStderr()
    {
        if (saved_ >= 0 && null_ >= 0)
            dup2(saved_, 2);
        if (saved_ >= 0)
            ::close(saved_);
        if (null_ >= 0)
            ::close(null_);
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    int saved_;
    int null_;
};

class SdlWindow final : public Window {
public:
    explicit SdlWindow(pc::Machine& machine) : machine_(machine) {}

    ~SdlWindow() override
    {
        if (const char* stats = std::getenv("DOSGFX_WINDOW_STATS"); stats && *stats) {
            const double seconds = static_cast<double>(SDL_GetTicks64() - opened_ms_) / 1000.0;
            std::fprintf(stderr, "dosgfx: window: %llu frames looked at, %llu shown with new content in %.2f s (%.1f a second), %.1f ms of CPU in frames\n",
                         static_cast<unsigned long long>(frames_), static_cast<unsigned long long>(shown_frames_),
                         seconds, seconds > 0 ? static_cast<double>(shown_frames_) / seconds : 0.0, frame_cpu_ * 1000.0);
        }
        if (frame_event_)
            machine_.clock().cancel(frame_event_);
        machine_.speaker().set_listener(nullptr);
        if (keys_)
            keys_->close();
        if (audio_)
            SDL_CloseAudioDevice(audio_);
        if (window_)
            SDL_DestroyWindow(window_);
        SDL_Quit();
    }

    bool create(const std::string& title, int scale, std::string* error)
    {
        int init = 0;
        // Ctrl+C on the terminal and SIGTERM end the run at once, wherever
        // the program is, as they do headless.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        {
            QuietStderr quiet;
            init = SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        }
        if (init != 0) {
            *error = SDL_GetError();
            return false;
        }
        // SDL falls back to drivers that show nothing (offscreen, dummy) when
        // no display answers; those are no window unless asked for by name.
        const char* driver = SDL_GetCurrentVideoDriver();
        if (!driver_wanted(driver, "SDL_VIDEODRIVER")) {
            *error = std::string("no display to open a window on (SDL offers only its '") + (driver ? driver : "") +
                     "' video driver)";
            return false;
        }
        title_ = title;
        const SDL_Rect size = window_size(scale);
        window_ = SDL_CreateWindow(full_title().c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.w,
                                   size.h, SDL_WINDOW_RESIZABLE);
        if (!window_) {
            *error = SDL_GetError();
            return false;
        }
        // The picture goes straight into the window's own surface, scaled
        // here, so that a change of a few cells (the cursor's blink) sends
        // only the rows it touched to the display.
        // The desktop's own framebuffer (shared memory on X11), not one that
        // goes through a renderer (a software OpenGL one costs far more for
        // each frame than the rows it shows).
        // A desktop without one of its own (Wayland) takes the renderer's.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        if (!SDL_GetWindowSurface(window_))
            SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "1");
        if (!SDL_GetWindowSurface(window_)) {
            *error = SDL_GetError();
            return false;
        }
        // Keys come from the key presses themselves, one key word each, as
        // the keyboard BIOS makes them; the desktop's text input is not used.
        SDL_StopTextInput();

        keys_ = std::make_shared<pc::KeyQueue>("the window");
        machine_.keyboard().add_source(keys_);
        // The sound device opens with the first tone, so a run without one
        // never touches the audio system.
        machine_.speaker().set_listener([this](const pc::ToneEvent& e) {
            if (!audio_tried_)
                open_audio();
            frequency_hz_.store(e.frequency_hz);
            sounding_.store(e.end_cycles == pc::tone_still_sounding);
        });
        opened_ms_ = SDL_GetTicks64();
        schedule_frame(machine_.clock().now() + frame_cycles());
        present();
        return true;
    }

    void present() override
    {
        handle_events();
        refresh();
    }

    bool closed() const override { return closed_; }

    void linger() override
    {
        sounding_.store(false);
        // The program's frames stop; virtual time goes on in step with the
        // wall clock, so the cursor keeps blinking. Between events the
        // window sleeps, waking for the next blink at the latest.
        if (frame_event_) {
            machine_.clock().cancel(frame_event_);
            frame_event_ = 0;
        }
        if (const char* shot = std::getenv("DOSGFX_WINDOW_SHOT"); shot && *shot)
            save_png(shot);
        uint64_t last_ms = SDL_GetTicks64();
        while (!closed_) {
            SDL_Event event;
            if (SDL_WaitEventTimeout(&event, linger_wake_ms)) {
                do {
                    if (handle_event(event))
                        return;  // a key ends it
                } while (SDL_PollEvent(&event));
            }
            const uint64_t now_ms = SDL_GetTicks64();
            machine_.clock().advance(static_cast<uint64_t>(now_ms - last_ms) * pc::pit_input_hz / 1000);
            last_ms = now_ms;
            refresh();
        }
    }

    void set_title(const std::string& title) override
    {
        title_ = title;
        SDL_SetWindowTitle(window_, full_title().c_str());
    }

    uint64_t frames_shown() const override { return shown_frames_; }
    double frame_cpu_seconds() const override { return frame_cpu_; }

    void set_cancel_request(std::function<bool()> request) override { cancel_request_ = std::move(request); }

    bool save_png(const std::string& path) override
    {
        redraw_ = true;
        refresh();
        SDL_Surface* surface = SDL_GetWindowSurface(window_);
        if (!surface || surface->w <= 0 || surface->h <= 0)
            return false;
        pc::Image image;
        image.width = surface->w;
        image.height = surface->h;
        image.rgb.resize(static_cast<size_t>(surface->w) * static_cast<size_t>(surface->h) * 3);
        if (SDL_ConvertPixels(surface->w, surface->h, surface->format->format, surface->pixels, surface->pitch,
                              SDL_PIXELFORMAT_RGB24, image.rgb.data(), surface->w * 3) != 0)
            return false;
        return pc::write_png(image, path);
    }

private:
    // At most this long asleep while lingering (the cursor blinks 9 times a
    // second).
    static constexpr Uint32 linger_wake_ms = 50;

    // Whether an SDL driver is a real device: not one of the stand-ins SDL
    // picks when nothing else works, unless the user named it in `variable`.
    static bool driver_wanted(const char* driver, const char* variable)
    {
        if (!driver)
            return false;
        const char* asked = std::getenv(variable);
        if (asked && *asked)
            return true;
        for (const char* stand_in : {"offscreen", "dummy", "disk", "evdev"})
            if (std::strcmp(driver, stand_in) == 0)
                return false;
        return true;
    }

    // The window's size: 640x480 times the scale asked for (0: the largest
    // that fits), never more than fits the desktop; on a desktop smaller
    // than 640x480 the largest 4:3 size that fits.
    static SDL_Rect window_size(int scale)
    {
        SDL_Rect room{0, 0, base_w, base_h};
        SDL_Rect usable;
        SDL_DisplayMode mode;
        if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
            room = usable;
        } else if (SDL_GetDesktopDisplayMode(0, &mode) == 0) {
            room.w = mode.w;
            room.h = mode.h;
        }
        const WindowFit fit = fit_window(scale, room.w, room.h);
        if (!fit.notice.empty())
            std::fprintf(stderr, "dosgfx: %s\n", fit.notice.c_str());
        return SDL_Rect{0, 0, fit.width, fit.height};
    }

    static double thread_cpu_seconds()
    {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
    }

    // The wall clock in milliseconds, finer than SDL's whole milliseconds.
    static double wall_ms()
    {
        using namespace std::chrono;
        return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
    }

    std::string full_title() const { return title_ + " - " + mode_text_; }

    void update_title()
    {
        std::string mode = mode_text(machine_);
        if (mode == mode_text_)
            return;
        mode_text_ = std::move(mode);
        if (window_)
            SDL_SetWindowTitle(window_, full_title().c_str());
    }

    // The refresh of the mode the BIOS data area records.
    uint64_t frame_cycles() const
    {
        const uint8_t number = static_cast<uint8_t>(machine_.memory().read8(0x449) & 0x7F);
        const pc::VideoModeParams* mode =
            pc::find_bios_mode(number, machine_.config().adapter != pc::Adapter::vga);
        if (mode == nullptr)
            return frame_cycles_70hz;
        const unsigned lines = mode->is_text() ? unsigned{mode->height} * mode->char_height : mode->height;
        return lines >= 480 ? frame_cycles_60hz : frame_cycles_70hz;
    }

    void schedule_frame(uint64_t when)
    {
        frame_event_ = machine_.clock().schedule(when, [this, when] { on_frame(when); });
    }

    // Runs inside the clock: take the window's events, show the display if
    // it changed, and end the run when the window has been closed.
    void on_frame(uint64_t due)
    {
        frame_event_ = 0;
        ++frames_;
        // A monitor refreshes in real time: when virtual time runs ahead of
        // the wall clock (at full speed the services' costs are not waited
        // for), frames closer together than a refresh are not shown again.
        // A frame that comes a little early on the wall clock (the pacing's
        // slack, the clock's grain) is shown all the same: skipping it would
        // hold what the program wrote back a whole refresh.
        const double now_ms = wall_ms();
        const double period_ms = static_cast<double>(frame_cycles()) * 1000.0 / pc::pit_input_hz;
        if (now_ms + period_ms / 2 >= next_present_ms_) {
            next_present_ms_ = std::max(next_present_ms_ + period_ms, now_ms - period_ms / 2);
            const double cpu_before = thread_cpu_seconds();
            present();
            frame_cpu_ += thread_cpu_seconds() - cpu_before;
        }
        if (closed_)
            throw StopRun{};
        uint64_t now = machine_.clock().now();
        const uint64_t period = frame_cycles();
        uint64_t next = due + period;
        schedule_frame(next > now ? next : now + period);
    }

    // Shows the display when anything it shows may have changed since the
    // last time (or the window needs drawing again): the renderer draws
    // again only the rows that changed (a still picture costs a comparison
    // of the registers and the count of video memory writes), only they are
    // scaled into the window's surface and sent to the display, and a frame
    // with nothing new is not presented at all.
    void refresh()
    {
        update_title();
        const std::vector<pc::DisplayRenderer::Rows>& changed =
            renderer_.update(machine_.vga(), machine_.clock().now());
        if (changed.empty() && !redraw_)
            return;
        paint(changed);
    }

    // The rectangle of the window that shows the picture: the largest 4:3
    // one that fits, centred, with black bars beside or above and below.
    static SDL_Rect picture_rect(int w, int h)
    {
        SDL_Rect dst;
        dst.w = std::min(w, h * aspect_w / aspect_h);
        dst.h = dst.w * aspect_h / aspect_w;
        dst.x = (w - dst.w) / 2;
        dst.y = (h - dst.h) / 2;
        return dst;
    }

    void paint(const std::vector<pc::DisplayRenderer::Rows>& changed)
    {
        const pc::Image& image = renderer_.image();
        SDL_Surface* surface = SDL_GetWindowSurface(window_);
        if (!surface || !image.valid())
            return;
        const SDL_Rect dst = picture_rect(surface->w, surface->h);
        const bool full = redraw_ || image.width != shown_w_ || image.height != shown_h_ ||
                          surface->w != surface_w_ || surface->h != surface_h_;
        if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0)
            return;
        // Window rows [top, bottom) show picture rows [first, last).
        auto window_row = [&](int y) { return dst.y + (y * dst.h + image.height - 1) / image.height; };
        bands_.clear();
        if (full) {
            SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
            scale_rows(image, surface, dst, dst.y, dst.y + dst.h);
        } else {
            for (const pc::DisplayRenderer::Rows& rows : changed) {
                const int top = window_row(rows.first);
                const int bottom = window_row(rows.last);
                if (bottom <= top)
                    continue;
                scale_rows(image, surface, dst, top, bottom);
                bands_.push_back(SDL_Rect{dst.x, top, dst.w, bottom - top});
            }
        }
        if (SDL_MUSTLOCK(surface))
            SDL_UnlockSurface(surface);
        if (full)
            SDL_UpdateWindowSurface(window_);
        else if (!bands_.empty())
            SDL_UpdateWindowSurfaceRects(window_, bands_.data(), static_cast<int>(bands_.size()));
        ++shown_frames_;
        shown_w_ = image.width;
        shown_h_ = image.height;
        surface_w_ = surface->w;
        surface_h_ = surface->h;
        redraw_ = false;
    }

    // Nearest-neighbour scaling of the picture into rows [top, bottom) of
    // the rectangle `dst` of the surface.
    static void scale_rows(const pc::Image& image, SDL_Surface* surface, const SDL_Rect& dst, int top, int bottom)
    {
        const SDL_PixelFormat* format = surface->format;
        std::vector<int> source_x(static_cast<size_t>(dst.w));
        for (int x = 0; x < dst.w; ++x)
            source_x[static_cast<size_t>(x)] = static_cast<int>(static_cast<int64_t>(x) * image.width / dst.w);
        auto* pixels = static_cast<uint8_t*>(surface->pixels);
        for (int y = std::max(top, dst.y); y < std::min(bottom, dst.y + dst.h); ++y) {
            const int sy = static_cast<int>(static_cast<int64_t>(y - dst.y) * image.height / dst.h);
            const uint8_t* src = image.rgb.data() + static_cast<size_t>(sy) * static_cast<size_t>(image.width) * 3;
            uint8_t* row = pixels + static_cast<size_t>(y) * static_cast<size_t>(surface->pitch);
            if (format->BytesPerPixel == 4) {
                auto* out = reinterpret_cast<uint32_t*>(row) + dst.x;
                for (int x = 0; x < dst.w; ++x) {
                    const uint8_t* p = src + static_cast<size_t>(source_x[static_cast<size_t>(x)]) * 3;
                    out[x] = static_cast<uint32_t>(p[0]) << format->Rshift | static_cast<uint32_t>(p[1]) << format->Gshift |
                             static_cast<uint32_t>(p[2]) << format->Bshift | format->Amask;
                }
            } else {
                for (int x = 0; x < dst.w; ++x) {
                    const uint8_t* p = src + static_cast<size_t>(source_x[static_cast<size_t>(x)]) * 3;
                    const Uint32 v = SDL_MapRGB(format, p[0], p[1], p[2]);
                    uint8_t* at = row + static_cast<size_t>(dst.x + x) * format->BytesPerPixel;
                    std::memcpy(at, &v, format->BytesPerPixel);  // little-endian machines
                }
            }
        }
    }

    void handle_events()
    {
        SDL_Event event;
        while (SDL_PollEvent(&event))
            handle_event(event);
    }

    // Handles one event; true for a key press that reached the program (or
    // would have: linger() ends on it).
    bool handle_event(const SDL_Event& event)
    {
        switch (event.type) {
        case SDL_QUIT:
            closed_ = true;
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_CLOSE)
                closed_ = true;
            else if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                     event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                     event.window.event == SDL_WINDOWEVENT_RESTORED)
                redraw_ = true;
            break;
        case SDL_KEYDOWN:
            return key_down(event.key.keysym);
        default:
            break;
        }
        return false;
    }

    // The window's own keys first (Alt+Enter, Ctrl+F5); every other press
    // is one key word for the keyboard, as the BIOS makes it.
    bool key_down(const SDL_Keysym& sym)
    {
        const bool alt = (sym.mod & KMOD_ALT) != 0;
        const bool ctrl = (sym.mod & KMOD_CTRL) != 0;
        if (alt && sym.scancode == SDL_SCANCODE_RETURN) {
            toggle_full_screen();
            return false;
        }
        if (ctrl && sym.scancode == SDL_SCANCODE_F5) {
            screenshot();
            return false;
        }
        if (is_modifier(sym.sym))
            return false;
        const bool cancel_key = (alt && sym.scancode == SDL_SCANCODE_C) ||
                                (ctrl && (sym.scancode == SDL_SCANCODE_PAUSE)) ||
                                sym.scancode == SDL_SCANCODE_CANCEL;
        if (cancel_key && cancel_request_ && cancel_request_())
            return true;
        const PcKey* key = pc_key_of(sym.scancode);
        if (key == nullptr)
            return false;
        pc::KeyModifiers mods;
        mods.shift = (sym.mod & KMOD_SHIFT) != 0;
        mods.ctrl = ctrl;
        mods.alt = alt;
        mods.caps_lock = (sym.mod & KMOD_CAPS) != 0;
        mods.num_lock = (sym.mod & KMOD_NUM) != 0;
        if (auto word = pc::key_word_for_press(key->scan, key->extended, mods)) {
            keys_->push(*word);
            return true;
        }
        return false;
    }

    void toggle_full_screen()
    {
        full_screen_ = !full_screen_;
        SDL_SetWindowFullscreen(window_, full_screen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        redraw_ = true;
    }

    // The display as the PC shows it, one pixel per pixel of the mode, into
    // the first free dosgfx-NNNN.png of the working folder.
    void screenshot()
    {
        namespace fs = std::filesystem;
        pc::Image image = pc::render_display(machine_.vga(), machine_.clock().now());
        std::error_code ec;
        for (int n = 1; n <= 9999; ++n) {
            char name[32];
            std::snprintf(name, sizeof name, "dosgfx-%04d.png", n);
            if (fs::exists(name, ec))
                continue;
            if (image.valid() && pc::write_png(image, name))
                std::fprintf(stderr, "dosgfx: screenshot %s (%dx%d) written\n",
                             (fs::current_path(ec) / name).string().c_str(), image.width, image.height);
            else
                std::fprintf(stderr, "dosgfx: cannot write the screenshot %s\n", name);
            return;
        }
        std::fprintf(stderr, "dosgfx: no free screenshot name left (dosgfx-0001.png to dosgfx-9999.png)\n");
    }

    void open_audio()
    {
        audio_tried_ = true;
        bool ok = false;
        {
            QuietStderr quiet;
            ok = open_audio_device();
        }
        if (!ok)
            std::fprintf(stderr, "dosgfx: no sound device; tones stay silent\n");
    }

    bool open_audio_device()
    {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
            return false;
        SDL_AudioSpec want{};
        want.freq = audio_rate;
        want.format = AUDIO_S16SYS;
        want.channels = 1;
        want.samples = 512;
        want.callback = &SdlWindow::audio_callback;
        want.userdata = this;
        SDL_AudioSpec have{};
        if (!driver_wanted(SDL_GetCurrentAudioDriver(), "SDL_AUDIODRIVER"))
            return false;
        audio_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (!audio_)
            return false;
        audio_rate_ = have.freq;
        SDL_PauseAudioDevice(audio_, 0);
        return true;
    }

    static void audio_callback(void* userdata, Uint8* stream, int len)
    {
        auto* self = static_cast<SdlWindow*>(userdata);
        auto* out = reinterpret_cast<int16_t*>(stream);
        int count = len / 2;
        double f = self->frequency_hz_.load();
        bool on = self->sounding_.load() && f >= 20 && f <= 20000;
        double step = on ? f / self->audio_rate_ : 0;
        for (int i = 0; i < count; ++i) {
            if (!on) {
                out[i] = 0;
                continue;
            }
            self->phase_ += step;
            if (self->phase_ >= 1)
                self->phase_ -= std::floor(self->phase_);
            out[i] = self->phase_ < 0.5 ? audio_amplitude : static_cast<int16_t>(-audio_amplitude);
        }
    }

    pc::Machine& machine_;
    SDL_Window* window_ = nullptr;
    std::shared_ptr<pc::KeyQueue> keys_;
    pc::Clock::EventId frame_event_ = 0;
    std::function<bool()> cancel_request_;
    // For DOSGFX_WINDOW_STATS: the program's frames and those that showed
    // something new, since the window opened.
    uint64_t opened_ms_ = 0;
    // The wall clock's moment from which the next frame is shown: one
    // refresh after the last, so the window shows at most the refresh's
    // frames a second however fast virtual time runs.
    double next_present_ms_ = 0;
    uint64_t frames_ = 0;
    uint64_t shown_frames_ = 0;
    double frame_cpu_ = 0;
    bool closed_ = false;
    bool full_screen_ = false;
    std::string title_;
    std::string mode_text_;
    // What the window shows: the picture drawn row by row as it changes,
    // the size it was shown at, the surface size it was drawn for, and
    // whether it must be drawn again anyway.
    pc::DisplayRenderer renderer_;
    std::vector<SDL_Rect> bands_;
    int shown_w_ = 0;
    int shown_h_ = 0;
    int surface_w_ = 0;
    int surface_h_ = 0;
    bool redraw_ = true;

    SDL_AudioDeviceID audio_ = 0;
    bool audio_tried_ = false;
    int audio_rate_ = audio_rate;
    std::atomic<double> frequency_hz_{0};
    std::atomic<bool> sounding_{false};
    double phase_ = 0;  // audio thread only
};

}  // namespace

std::unique_ptr<Window> Window::open(pc::Machine& machine, const std::string& title, int scale, std::string* error)
{
    auto window = std::make_unique<SdlWindow>(machine);
    if (!window->create(title, scale, error))
        return nullptr;
    return window;
}

}  // namespace dosgfx

#else  // no SDL2

namespace dosgfx {

std::unique_ptr<Window> Window::open(pc::Machine&, const std::string&, int, std::string* error)
{
    *error = "this build of dosgfx has no window support (SDL2 was not found)";
    return nullptr;
}

}  // namespace dosgfx

#endif
