#include "graphics/graphics.h"

#include "graphics/gif.h"
#include "graphics/palette.h"
#include "graphics/vesa.h"
#include "graphics/video.h"
#include "host/host.h"
#include "idle/idle.h"
#include "textscreen/boxes.h"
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
    // The idle procedure trigger.
    {"DOIDLE", DOIDLE},
    {"DOEVERY", DOEVERY},
};

}  // namespace

void register_library(Host& host)
{
    // A new host starts its program with no segment table, no cached fonts
    // and no idle procedure; whatever an earlier host built died with it.
    reset_video_state();
    reset_idle_state();
    for (const auto& entry : library_functions)
        host.register_function(entry.name, entry.function);
    register_utilities(host);
    register_boxes(host);
}

}  // namespace dosgfx
