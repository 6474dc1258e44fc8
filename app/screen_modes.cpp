/*
 * Places a command-line file on drive C: and switches video modes through library calls; the
 * caller keeps select_mode's result and hands it to restore_mode when done.
 */
#include "app/screen_modes.h"

#include "host/host.h"

namespace dosgfx {

DriveFile place_on_drive(const Options& options, const std::filesystem::path& file)
{
    DriveFile placed{file, file.string(), options};
    if (options.drive == std::filesystem::path(".")) {
        // A bare name such as a.fli has no parent path, so the current folder becomes the drive.
        placed.session_options.drive = file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
        placed.dos_name = file.filename().string();
    } else {
        placed.host_path = options.drive / file;
    }
    return placed;
}

Value select_mode(Host& host, int mode)
{
    // VIDEOMODE(0) only reads the mode; 100h sets mode 0 (the low byte).
    if (mode >= first_vbe_mode)
        return host.call("VESAMODE", {Value::integer(mode)});
    return host.call("VIDEOMODE", {Value::integer(mode == 0 ? 0x100 : mode)});
}

void restore_mode(Host& host, const Value& previous)
{
    // A previous value that is no number falls back to mode 3, 80x25 text.
    const int found = previous.is_number() ? static_cast<int>(previous.as_double()) : 3;
    select_mode(host, found);
}

}  // namespace dosgfx
