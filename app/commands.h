// The subcommands of the dosgfx program and the options they share.
//
// main.cpp parses the command line into Options and hands them to the
// command's function, which returns the process exit code: 0 on success, 1
// when the program or picture failed, 2 for a usage error.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "pc/machine.h"

namespace dosgfx {

enum class DisplayChoice : uint8_t {
    automatic,  // a window when a display is there, headless otherwise
    headless,   // --headless
    window,     // --window
};

struct Options {
    std::string command;                       // "run", "check", "view", "play", "demo"
    std::vector<std::string> positional;       // arguments after the command
    std::filesystem::path drive = ".";         // --drive DIR: the folder that is drive C:
    bool drive_given = false;                  // whether --drive was given
    std::optional<std::string> keys;           // --keys SCRIPT
    pc::Adapter adapter = pc::Adapter::svga;   // --adapter svga|svga12|vga
    bool dpmi = false;                         // --dpmi: the library under the DOS extender
    DisplayChoice display = DisplayChoice::automatic;
    int scale = 0;                             // --scale N; 0 picks one that fits
    // --time HH:MM:SS: the time of day the PC boots at, in seconds since
    // midnight. Without it a headless run boots at a fixed time (08:00:00)
    // and a window run at the real time of day.
    std::optional<double> time_of_day;
    // --speed max: the program's own work costs no virtual time; the clock
    // follows the wall clock (in a window), so the program runs as fast as
    // it can while timers and key waits keep real time.
    bool full_speed = false;
    // --plain: no text screen drawn on the terminal, only the console's
    // output (as when standard output is not a terminal).
    bool plain = false;

    // run
    std::optional<std::string> statements;     // -e STATEMENTS
    std::vector<std::string> program_args;     // after --: the start routine's parameters
    size_t memory_mb = 64;                     // --memory MB: the budget of the program's values
    bool preprocess = false;                   // --preprocess: print the preprocessed program instead
    std::string encoding;                      // --encoding cp437|utf-8 (run, check); empty: a guess
    std::vector<std::string> include_dirs;     // -I DIR (run, check): #include looks there after the file's folder
    bool link = false;                         // --link (check): calls no file defines are errors

    // demo
    std::optional<std::filesystem::path> wav;    // --wav FILE: the speaker's tones

    // view
    std::optional<int> mode;                   // --mode M (decimal, 0x101 or 101h)
    std::optional<std::string> shot;           // --shot FILE.png
    bool library = false;                      // --library: GIFSHOW / GIFSHOWVES instead of GIFVIEW

    // play
    std::optional<int> times;                  // --times N: the animation N times (play, view)
    std::optional<int> frames;                 // --frames N: stop after N frames
    std::optional<std::string> shots;          // --shots DIR: a PNG of every frame (play), of every key wait (demo)
};

// A usage error found by a command itself (a missing file name, say): main
// prints the message with a hint to --help and exits with 2.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

int command_run(const Options& options);
int command_check(const Options& options);
int command_view(const Options& options);
int command_play(const Options& options);
int command_demo(const Options& options);

}  // namespace dosgfx
