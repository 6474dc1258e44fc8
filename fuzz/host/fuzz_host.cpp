// Fuzz target for the host's parsers of outside input: colour strings (one
// pair at a moving index, and SETCOLOR's whole string with its normalised
// text) and DOS names on the C: drive.
//
// The first byte picks the parser; the rest is the input.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "host/color.h"
#include "host/drive.h"

namespace {

void fuzz_colours(std::string_view text)
{
    // Every pair in turn: the index always moves on and never passes the end.
    size_t index = 0;
    size_t pairs = 0;
    while (index < text.size()) {
        size_t before = index;
        (void)dosgfx::parse_color_pair(text, &index);
        if (index <= before || index > text.size())
            std::abort();
        ++pairs;
    }
    dosgfx::ColorSetting setting;
    setting.apply(text);
    if (setting.slots.size() < dosgfx::color_slot::count || setting.slots.size() > pairs + dosgfx::color_slot::count)
        std::abort();
    // The normalised text sets exactly the same slots again.
    dosgfx::ColorSetting again;
    again.apply(setting.text());
    if (again.slots != setting.slots)
        std::abort();
}

const std::filesystem::path& drive_folder()
{
    static const std::filesystem::path folder = [] {
        auto dir = std::filesystem::temp_directory_path() / ("dosgfx-fuzz-drive-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir / "sub");
        std::ofstream(dir / "File.GIF") << "x";
        std::ofstream(dir / "sub" / "a.txt") << "y";
        return std::filesystem::canonical(dir);
    }();
    return folder;
}

void fuzz_names(std::string_view name)
{
    dosgfx::Drive drive(drive_folder());
    auto path = drive.resolve(name);
    if (path) {
        // Whatever resolves lies inside the drive's folder.
        auto [root_end, it] = std::mismatch(drive_folder().begin(), drive_folder().end(), path->begin(), path->end());
        if (root_end != drive_folder().end())
            std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
    if ((data[0] & 1) == 0)
        fuzz_colours(input);
    else
        fuzz_names(input);
    return 0;
}
