// What the fuzz targets that drive the library through a host share: the
// virtual PC and a host with the library registered and its segment table
// built, a C: drive in a folder of the process's own (removed when the
// process ends), and the host's usage to compare with after each call.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "library/registry.h"
#include "host/host.h"
#include "pc/machine.h"
#include "rtl/builtins.h"

namespace fuzz_support {

struct LibraryWorld {
    std::filesystem::path drive;
    std::unique_ptr<pc::Machine> machine;
    std::unique_ptr<dosgfx::Host> host;
    dosgfx::Host::Usage baseline;

    // `tag` names the drive folder: dosgfx-fuzz-TAG-PID.
    explicit LibraryWorld(const std::string& tag)
    {
        drive = std::filesystem::temp_directory_path() / ("dosgfx-fuzz-" + tag + "-" + std::to_string(::getpid()));
        std::filesystem::create_directories(drive);
        machine = std::make_unique<pc::Machine>();
        dosgfx::HostConfig config;
        config.drive_c = drive;
        host = std::make_unique<dosgfx::Host>(*machine, config);
        dosgfx::register_builtins(*host);
        dosgfx::register_library(*host);
        host->call("VINITVIDEO", {host->call("VIDEOMODE", {})});
        baseline = host->usage();
        static std::filesystem::path folder;
        folder = drive;
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        });
    }

    // The bytes as a file of the C: drive, replacing what it held.
    void write_file(const std::string& name, const uint8_t* data, size_t size) const
    {
        std::ofstream out(drive / name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }

    // Every block, file and pointer a call took has been given back.
    bool all_given_back() const
    {
        const auto u = host->usage();
        return u.movable_blocks == 0 && u.open_files == 0 && u.fixed_blocks == baseline.fixed_blocks &&
               u.bytes == baseline.bytes && u.real_pointers == baseline.real_pointers;
    }
};

}  // namespace fuzz_support
