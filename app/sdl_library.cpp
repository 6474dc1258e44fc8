// SDL2 loaded when the window first needs it, not when the program starts.
//
// The program is compiled against SDL's headers but not linked with the
// library: each SDL function the window calls is defined here as a small
// forwarder that opens libSDL2 with dlopen on the first call and looks the
// function up once. A headless run never calls one, so it never loads SDL2
// nor the libraries SDL2 pulls in (about fifty: X11, Wayland, the sound
// servers), which was half of a headless run's start-up.
//
// When the library cannot be loaded, SDL_Init and SDL_InitSubSystem fail and
// SDL_GetError says why, so the window's own error path reports it; the other
// forwarders are never reached then, and return zero if they are.
//
// A new SDL call in the window is one DOSGFX_SDL line below (the link fails
// with the function's name until it is added).
#if DOSGFX_HAVE_SDL2

#include <SDL.h>
#include <dlfcn.h>

#include <cstdlib>
#include <string>
#include <type_traits>

namespace {

// The library's soname on Linux; DOSGFX_SDL2_LIBRARY overrides it (a test
// names a missing one).
constexpr const char* sdl_soname = "libSDL2-2.0.so.0";

struct Library {
    void* handle = nullptr;
    std::string error;
};

Library& library()
{
    static Library lib = [] {
        Library l;
        const char* name = std::getenv("DOSGFX_SDL2_LIBRARY");
        if (!name || !*name)
            name = sdl_soname;
        l.handle = ::dlopen(name, RTLD_NOW | RTLD_LOCAL);
        if (!l.handle) {
            const char* why = ::dlerror();
            l.error = std::string("cannot load SDL2 (") + name + "): " + (why ? why : "not found");
        }
        return l;
    }();
    return lib;
}

void* symbol(const char* name)
{
    Library& lib = library();
    if (!lib.handle)
        return nullptr;
    void* found = ::dlsym(lib.handle, name);
    if (!found && lib.error.empty())
        lib.error = std::string("SDL2 has no function ") + name;
    return found;
}

template <class R>
R missing()
{
    if constexpr (!std::is_void_v<R>)
        return R{};
}

}  // namespace

// One forwarder: the function's return type, name, parameters and the
// arguments passed on.
#define DOSGFX_SDL(ret, name, params, args)                                                \
    extern "C" ret name params                                                             \
    {                                                                                      \
        static const auto real = reinterpret_cast<decltype(&name)>(symbol(#name));        \
        if (!real)                                                                         \
            return missing<ret>();                                                         \
        return real args;                                                                  \
    }

// The two that start SDL fail when it is not there, so the caller asks
// SDL_GetError and gets the reason.
#define DOSGFX_SDL_INIT(name)                                                              \
    extern "C" int name(Uint32 flags)                                                      \
    {                                                                                      \
        static const auto real = reinterpret_cast<decltype(&name)>(symbol(#name));        \
        return real ? real(flags) : -1;                                                    \
    }

DOSGFX_SDL_INIT(SDL_Init)
DOSGFX_SDL_INIT(SDL_InitSubSystem)

extern "C" const char* SDL_GetError(void)
{
    static const auto real = reinterpret_cast<decltype(&SDL_GetError)>(symbol("SDL_GetError"));
    return real ? real() : library().error.c_str();
}

DOSGFX_SDL(void, SDL_Quit, (void), ())
DOSGFX_SDL(const char*, SDL_GetCurrentVideoDriver, (void), ())
DOSGFX_SDL(const char*, SDL_GetCurrentAudioDriver, (void), ())
DOSGFX_SDL(SDL_bool, SDL_SetHint, (const char* name, const char* value), (name, value))
DOSGFX_SDL(SDL_Window*, SDL_CreateWindow, (const char* title, int x, int y, int w, int h, Uint32 flags),
           (title, x, y, w, h, flags))
DOSGFX_SDL(void, SDL_DestroyWindow, (SDL_Window * window), (window))
DOSGFX_SDL(void, SDL_SetWindowTitle, (SDL_Window * window, const char* title), (window, title))
DOSGFX_SDL(int, SDL_SetWindowFullscreen, (SDL_Window * window, Uint32 flags), (window, flags))
DOSGFX_SDL(SDL_Surface*, SDL_GetWindowSurface, (SDL_Window * window), (window))
DOSGFX_SDL(int, SDL_UpdateWindowSurface, (SDL_Window * window), (window))
DOSGFX_SDL(int, SDL_UpdateWindowSurfaceRects, (SDL_Window * window, const SDL_Rect* rects, int count),
           (window, rects, count))
DOSGFX_SDL(int, SDL_GetDisplayUsableBounds, (int index, SDL_Rect* rect), (index, rect))
DOSGFX_SDL(int, SDL_GetDesktopDisplayMode, (int index, SDL_DisplayMode* mode), (index, mode))
DOSGFX_SDL(int, SDL_LockSurface, (SDL_Surface * surface), (surface))
DOSGFX_SDL(void, SDL_UnlockSurface, (SDL_Surface * surface), (surface))
DOSGFX_SDL(int, SDL_FillRect, (SDL_Surface * surface, const SDL_Rect* rect, Uint32 colour), (surface, rect, colour))
DOSGFX_SDL(Uint32, SDL_MapRGB, (const SDL_PixelFormat* format, Uint8 r, Uint8 g, Uint8 b), (format, r, g, b))
DOSGFX_SDL(int, SDL_ConvertPixels,
           (int w, int h, Uint32 src_format, const void* src, int src_pitch, Uint32 dst_format, void* dst,
            int dst_pitch),
           (w, h, src_format, src, src_pitch, dst_format, dst, dst_pitch))
DOSGFX_SDL(int, SDL_PollEvent, (SDL_Event * event), (event))
DOSGFX_SDL(int, SDL_WaitEventTimeout, (SDL_Event * event, int timeout_ms), (event, timeout_ms))
DOSGFX_SDL(void, SDL_StopTextInput, (void), ())
DOSGFX_SDL(Uint64, SDL_GetTicks64, (void), ())
DOSGFX_SDL(SDL_AudioDeviceID, SDL_OpenAudioDevice,
           (const char* device, int iscapture, const SDL_AudioSpec* desired, SDL_AudioSpec* obtained,
            int allowed_changes),
           (device, iscapture, desired, obtained, allowed_changes))
DOSGFX_SDL(void, SDL_PauseAudioDevice, (SDL_AudioDeviceID device, int pause_on), (device, pause_on))
DOSGFX_SDL(void, SDL_CloseAudioDevice, (SDL_AudioDeviceID device), (device))

#endif
