#include "app/window.h"

#if DOSGFX_HAVE_SDL2

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "host/host.h"
#include "pc/display.h"
#include "pc/keyboard.h"
#include "pc/machine.h"
#include "pc/png.h"
#include "pc/speaker.h"

namespace dosgfx {

namespace {

// Frames a second of virtual time (paced to the wall clock in a window).
constexpr uint64_t frame_cycles = pc::pit_input_hz / 60;

// The screen of the period: every mode fills a 4:3 tube.
constexpr int aspect_w = 4;
constexpr int aspect_h = 3;
constexpr int base_w = 640;
constexpr int base_h = 480;

// Square wave for the speaker.
constexpr int audio_rate = 44100;
constexpr int16_t audio_amplitude = 5000;

// Keys that have a name in the key script language and no text of their own.
struct NamedKey {
    SDL_Keycode code;
    const char* name;
};
constexpr NamedKey named_keys[] = {
    {SDLK_RETURN, "Enter"}, {SDLK_KP_ENTER, "Enter"}, {SDLK_ESCAPE, "Esc"},
    {SDLK_TAB, "Tab"}, {SDLK_BACKSPACE, "Backspace"},
    {SDLK_F1, "F1"}, {SDLK_F2, "F2"}, {SDLK_F3, "F3"}, {SDLK_F4, "F4"},
    {SDLK_F5, "F5"}, {SDLK_F6, "F6"}, {SDLK_F7, "F7"}, {SDLK_F8, "F8"},
    {SDLK_F9, "F9"}, {SDLK_F10, "F10"}, {SDLK_F11, "F11"}, {SDLK_F12, "F12"},
    {SDLK_UP, "Up"}, {SDLK_DOWN, "Down"}, {SDLK_LEFT, "Left"}, {SDLK_RIGHT, "Right"},
    {SDLK_HOME, "Home"}, {SDLK_END, "End"}, {SDLK_PAGEUP, "PgUp"}, {SDLK_PAGEDOWN, "PgDn"},
    {SDLK_INSERT, "Ins"}, {SDLK_DELETE, "Del"},
};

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
        if (frame_event_)
            machine_.clock().cancel(frame_event_);
        machine_.speaker().set_listener(nullptr);
        if (keys_)
            keys_->close();
        if (audio_)
            SDL_CloseAudioDevice(audio_);
        if (texture_)
            SDL_DestroyTexture(texture_);
        if (renderer_)
            SDL_DestroyRenderer(renderer_);
        if (window_)
            SDL_DestroyWindow(window_);
        SDL_Quit();
    }

    bool create(const std::string& title, int scale, std::string* error)
    {
        int init = 0;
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
        if (scale <= 0)
            scale = fitting_scale();
        window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, base_w * scale,
                                   base_h * scale, SDL_WINDOW_RESIZABLE);
        if (!window_) {
            *error = SDL_GetError();
            return false;
        }
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
        if (!renderer_)
            renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        if (!renderer_) {
            *error = SDL_GetError();
            return false;
        }
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
        SDL_StartTextInput();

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
        schedule_frame(machine_.clock().now() + frame_cycles);
        present();
        return true;
    }

    void present() override
    {
        handle_events();
        draw();
        SDL_RenderPresent(renderer_);
    }

    bool closed() const override { return closed_; }

    void linger() override
    {
        sounding_.store(false);
        // The program's frames stop; virtual time goes on in step with the
        // wall clock, so the cursor keeps blinking.
        if (frame_event_) {
            machine_.clock().cancel(frame_event_);
            frame_event_ = 0;
        }
        if (const char* shot = std::getenv("DOSGFX_WINDOW_SHOT"); shot && *shot)
            save_png(shot);
        while (!closed_) {
            SDL_Event event;
            while (SDL_PollEvent(&event)) {
                if (event.type == SDL_QUIT ||
                    (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE))
                    closed_ = true;
                else if (event.type == SDL_KEYDOWN)
                    return;
            }
            machine_.clock().advance(frame_cycles);
            draw();
            SDL_RenderPresent(renderer_);
        }
    }

    void set_title(const std::string& title) override { SDL_SetWindowTitle(window_, title.c_str()); }

    bool save_png(const std::string& path) override
    {
        draw();
        int w = 0, h = 0;
        if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0 || w <= 0 || h <= 0)
            return false;
        pc::Image image;
        image.width = w;
        image.height = h;
        image.rgb.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 3);
        if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGB24, image.rgb.data(), w * 3) != 0)
            return false;
        return pc::write_png(image, path);
    }

private:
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

    static int fitting_scale()
    {
        SDL_DisplayMode mode;
        if (SDL_GetDesktopDisplayMode(0, &mode) != 0)
            return 1;
        int by_w = mode.w * 9 / 10 / base_w;
        int by_h = mode.h * 9 / 10 / base_h;
        return std::max(1, std::min(by_w, by_h));
    }

    void schedule_frame(uint64_t when)
    {
        frame_event_ = machine_.clock().schedule(when, [this, when] { on_frame(when); });
    }

    // Runs inside the clock: show the display, take the window's events, and
    // end the run when the window has been closed.
    void on_frame(uint64_t due)
    {
        frame_event_ = 0;
        present();
        if (closed_)
            throw StopRun{};
        uint64_t now = machine_.clock().now();
        uint64_t next = due + frame_cycles;
        schedule_frame(next > now ? next : now + frame_cycles);
    }

    void draw()
    {
        pc::Image image = pc::render_display(machine_.vga(), machine_.clock().now());
        if (!image.valid())
            return;
        if (!texture_ || image.width != texture_w_ || image.height != texture_h_) {
            if (texture_)
                SDL_DestroyTexture(texture_);
            texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING, image.width,
                                         image.height);
            texture_w_ = image.width;
            texture_h_ = image.height;
            if (!texture_)
                return;
        }
        SDL_UpdateTexture(texture_, nullptr, image.rgb.data(), image.width * 3);
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(renderer_, &w, &h);
        // The largest 4:3 rectangle that fits, centred.
        SDL_Rect dst;
        dst.w = std::min(w, h * aspect_w / aspect_h);
        dst.h = dst.w * aspect_h / aspect_w;
        dst.x = (w - dst.w) / 2;
        dst.y = (h - dst.h) / 2;
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        SDL_RenderCopy(renderer_, texture_, nullptr, &dst);
    }

    void handle_events()
    {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            switch (event.type) {
            case SDL_QUIT:
                closed_ = true;
                break;
            case SDL_WINDOWEVENT:
                if (event.window.event == SDL_WINDOWEVENT_CLOSE)
                    closed_ = true;
                break;
            case SDL_KEYDOWN:
                key_down(event.key.keysym);
                break;
            case SDL_TEXTINPUT:
                text_input(event.text.text);
                break;
            default:
                break;
            }
        }
    }

    void key_down(const SDL_Keysym& sym)
    {
        for (const NamedKey& k : named_keys) {
            if (k.code == sym.sym) {
                if (auto key = pc::key_for_name(k.name))
                    keys_->push(*key);
                return;
            }
        }
        // Letters with Ctrl give control characters, with Alt the scan code
        // alone; plain text arrives as text input.
        bool letter = sym.sym >= SDLK_a && sym.sym <= SDLK_z;
        if (letter && (sym.mod & KMOD_CTRL)) {
            if (auto key = pc::key_for_char(static_cast<char>(sym.sym - SDLK_a + 1)))
                keys_->push(*key);
        } else if (letter && (sym.mod & KMOD_ALT)) {
            if (auto key = pc::key_for_char(static_cast<char>(sym.sym)))
                keys_->push(static_cast<uint16_t>(*key & 0xFF00));
        }
    }

    void text_input(const char* text)
    {
        if (SDL_GetModState() & (KMOD_CTRL | KMOD_ALT))
            return;  // taken as a key press above
        for (const char* p = text; *p; ++p) {
            auto c = static_cast<unsigned char>(*p);
            if (c < 0x20 || c >= 0x7F)
                continue;  // only ASCII has a key on the keyboard of the period
            if (auto key = pc::key_for_char(static_cast<char>(c)))
                keys_->push(*key);
        }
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
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    int texture_w_ = 0;
    int texture_h_ = 0;
    std::shared_ptr<pc::KeyQueue> keys_;
    pc::Clock::EventId frame_event_ = 0;
    bool closed_ = false;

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
