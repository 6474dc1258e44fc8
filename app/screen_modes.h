// The 256-colour modes of the virtual adapter that the viewer and the player
// choose from.
#pragma once

#include <array>
#include <filesystem>
#include <string>

#include "app/commands.h"
#include "host/value.h"

namespace dosgfx {

inline constexpr int mode_13h = 0x13;  // 320x200
inline constexpr int first_vbe_mode = 0x100;

struct VbeMode {
    int number;
    int width;
    int height;
};
inline constexpr std::array<VbeMode, 5> vbe_modes = {{
    {0x100, 640, 400},
    {0x101, 640, 480},
    {0x103, 800, 600},
    {0x105, 1024, 768},
    {0x107, 1280, 1024},
}};

class Host;

// A file named on the command line as the host sees it: with no --drive,
// drive C: is the file's folder and the file its bare name there; with one,
// the name is a path on that drive.
struct DriveFile {
    std::filesystem::path host_path;  // where it is on this machine
    std::string dos_name;             // what a host program opens
    Options session_options;          // the options with drive C: set
};
DriveFile place_on_drive(const Options& options, const std::filesystem::path& file);

// Sets `mode` (a BIOS mode, or a VBE mode from 100h on) through the library
// and returns the mode it replaced, for restore_mode.
Value select_mode(Host& host, int mode);
void restore_mode(Host& host, const Value& previous);

}  // namespace dosgfx
