#include "library/registry.h"

#include "graphics/fli.h"
#include "graphics/gif.h"
#include "graphics/palette.h"
#include "graphics/vesa.h"
#include "graphics/video.h"
#include "host/host.h"
#include "idle/idle.h"
#include "textscreen/boxes.h"
#include "util/fine_clock.h"
#include "util/random.h"
#include "util/sound.h"
#include "util/strings.h"
#include "util/utilities.h"

namespace dosgfx {

namespace {

struct LibraryFunction {
    const char* name;
    void (*function)();
};

// Every host-callable function of the library, by the name host programs use.
constexpr LibraryFunction library_functions[] = {
    // Video modes, segment table and VGA registers.
    {"VINITVIDEO", VINITVIDEO},
    {"VIDEOMODE", VIDEOMODE},
    {"EGAMODE", EGAMODE},
    {"VGAMODE", VGAMODE},
    {"MCGAMODE", MCGAMODE},
    {"TEXTMODE", TEXTMODE},
    {"SETORIGIN", SETORIGIN},
    {"GETPIXEL", GETPIXEL},
    {"ALLPLANES", ALLPLANES},
    // VESA BIOS services.
    {"ISVESA", ISVESA},
    {"VESAVER", VESAVER},
    {"VESAOEM", VESAOEM},
    {"VESAMODE", VESAMODE},
    {"VESASTART", VESASTART},
    // Palettes and fades.
    {"GETPALETTE", GETPALETTE},
    {"SETPALETTE", SETPALETTE},
    {"PAL8TO6", PAL8TO6},
    {"DEGRADE", DEGRADE},
    {"FADEIN", FADEIN},
    {"ISSCREEN12", ISSCREEN12},
    // GIF pictures.
    {"GIFSHOWVES", GIFSHOWVES},
    {"GIFSHOW", GIFSHOW},
    {"GIFVIEW", GIFVIEW},
    // The idle procedure trigger.
    {"DOIDLE", DOIDLE},
    {"DOEVERY", DOEVERY},
    // FLI and FLC animations.
    {"FLIPLAY", FLIPLAY},
    // Boxes and shadows on the text screen.
    {"OTHERBOX", OTHERBOX},
    {"GROWBOX", GROWBOX},
    // Character strings and the random number.
    {"ASCIIADD", ASCIIADD},
    {"ASCIISUM", ASCIISUM},
    {"ASCIIPUT", ASCIIPUT},
    {"ASCIIGET", ASCIIGET},
    {"ODDCHARS", ODDCHARS},
    {"EVENCHARS", EVENCHARS},
    {"INTERLEAVE", INTERLEAVE},
    {"NRANDOM", NRANDOM},
    // Hardware helpers.
    {"FINEDELAY", FINEDELAY},
    {"ISSOUND", ISSOUND},
};

}  // namespace

void register_library(Host& host)
{
    // A new host starts its program with no segment table, no cached fonts
    // and no idle procedure; whatever an earlier host built died with it.
    reset_video_state();
    reset_idle_state();
    reset_utility_state();
    for (const auto& entry : library_functions)
        host.register_function(entry.name, entry.function);
}

std::vector<std::string_view> library_function_names()
{
    std::vector<std::string_view> names;
    for (const auto& entry : library_functions)
        names.emplace_back(entry.name);
    return names;
}

}  // namespace dosgfx
