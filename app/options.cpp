#include "app/options.h"

#include <algorithm>
#include <cstdlib>
#include <charconv>
#include <filesystem>
#include <optional>
#include <string_view>

#include "app/key_script.h"
#include "host/ascii.h"
#include "lang/source_text.h"

namespace dosgfx {

namespace {

// 257, 0x101 or 101h.
std::optional<long> parse_mode_number(std::string_view text)
{
    // Without a prefix or suffix the number is decimal: "13" is 13, while "13h" and "0x13" are
    // both 19. The size tests leave a lone "h" or "0x" to the decimal parse, which then fails.
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        base = 16;
    } else if (text.size() > 1 && (text.back() == 'h' || text.back() == 'H')) {
        text.remove_suffix(1);
        base = 16;
    }
    long value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    // from_chars stops at the first character it cannot use without calling that an error, so
    // "12ab" is caught only by comparing end. It does accept a minus sign; the caller checks the
    // range.
    if (ec != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

// HH:MM:SS (hours 0-23, minutes and seconds 0-59, two digits each) in
// seconds since midnight.
std::optional<double> parse_time_of_day(std::string_view text)
{
    // With the length and both colons fixed, the pairs start at 0, 3 and 6 and stay inside the
    // text.
    if (text.size() != 8 || text[2] != ':' || text[5] != ':')
        return std::nullopt;
    int parts[3] = {};
    for (int i = 0; i < 3; ++i) {
        std::string_view digits = text.substr(static_cast<size_t>(i) * 3, 2);
        auto [end, ec] = std::from_chars(digits.data(), digits.data() + 2, parts[i]);
        if (ec != std::errc() || end != digits.data() + 2)
            return std::nullopt;
    }
    if (parts[0] > 23 || parts[1] > 59 || parts[2] > 59)
        return std::nullopt;
    // 08:30:15 gives 28800 + 1800 + 15 = 30615.
    return parts[0] * 3600.0 + parts[1] * 60.0 + parts[2];
}

bool is_command(std::string_view word)
{
    return word == "run" || word == "check" || word == "view" || word == "play" || word == "demo";
}

}  // namespace

namespace {

constexpr char shared_options[] =
    "Options of every command:\n"
    "  --drive DIR            the folder that is drive C: (default: the working folder)\n"
    "  --keys SCRIPT          scripted keys: Enter, Esc, Space, Tab, Backspace, F1..F12,\n"
    "                         Up, Down, Left, Right, Home, End, PgUp, PgDn, Ins, Del,\n"
    "                         Quote (\"), a letter or digit, any of them after Alt+,\n"
    "                         Ctrl+ or Shift+ (Alt+X, Ctrl+A, Shift+Tab, Ctrl+Left),\n"
    "                         \"text\" (\\\" in it is a quote), wait:SECONDS (virtual\n"
    "                         time), separated by commas, e.g. 'wait:2,Enter,\"abc\"'\n"
    "  --adapter svga|svga12|vga  the VESA BIOS extension 2.0 (default) or 1.2, or\n"
    "                         a plain VGA without it\n"
    "  --headless             no window (the default when there is no display);\n"
    "                         console output and key waits go through the terminal\n"
    "  --window               a window even so\n"
    "  --scale N              window size 640x480 times N\n"
    "  --dpmi                 run the library in protected mode under the DOS\n"
    "                         extender (its blocks above 1 MB, through descriptors)\n"
    "  --time HH:MM:SS        the time of day the PC starts at (default: 08:00:00\n"
    "                         headless, the real time of day in a window)\n"
    "  --wav FILE             write what the speaker played (TONE) as a WAV file\n"
    "  --speed period|max     how fast the program's own work runs: as on a fast PC\n"
    "                         of the period (default), or as fast as this machine\n"
    "                         can while timers and key waits keep real time\n"
    "  --plain                no text screen on the terminal: console output only\n"
    "  -h, --help             help (after a command: that command's own)\n";

constexpr char run_text[] =
    "usage: dosgfx run FILE.prg [MORE.prg ...] [options] [-- ARGS]\n"
    "       dosgfx run -e 'STATEMENTS' [options]\n"
    "\n"
    "Runs a host program: from its files, or the statements given with -e (lines,\n"
    "or ';' between them; several -e make several lines). ARGS reach the program's\n"
    "start routine as its parameters, and the first of them the library's start-up\n"
    "procedure INIT$.\n"
    "\n"
    "A host program is written in the host language: PROCEDURE and FUNCTION\n"
    "routines, LOCAL/STATIC/PRIVATE/PUBLIC variables, IF, DO WHILE, FOR, DO CASE,\n"
    "BEGIN SEQUENCE, arrays, code blocks, the preprocessor (#define, #include,\n"
    "#command, #translate) and the standard commands (? ?? @ SAY, @ BOX, CLS, SET,\n"
    "STORE, SAVE TO, ...; see docs/preprocessor.md). Any library or host function\n"
    "can be called by name ('dosgfx' alone lists the library's);\n"
    "SCREENSHOT(\"file.png\") saves the display as a PNG file on drive C:.\n"
    "Errors are reported as FILE:LINE:COLUMN: message with exit status 1;\n"
    "usage errors exit with 2.\n"
    "\n"
    "Options of run:\n"
    "  --memory MB            the most memory the program's strings and arrays take\n"
    "                         (default 64)\n"
    "  --preprocess           print each file as the preprocessor makes it (its\n"
    "                         #define, #command and #translate applied) and stop\n"
    "  --encoding cp437|utf-8 how the files are read (default: UTF-8 when a file is\n"
    "                         valid UTF-8 with characters above 127, else code page 437)\n"
    "  -I DIR, --include DIR  a folder #include looks in after the including file's\n"
    "                         own (may be given more than once)\n"
    "  --shots DIR            write a PNG screenshot to DIR as each wait for a key\n"
    "                         begins (wait-01.png, ...)\n"
    "\n"
    "With no window and a terminal on standard output, the text screen is drawn in\n"
    "the terminal and keys are read from it (--plain: only the console's output).\n"
    "Alt+C and Ctrl+Break stop the program (\"Cancelled at ROUTINE (line)\") unless\n"
    "it turned that off with SETCANCEL(.F.); Ctrl+C ends the run at once (status 130).\n";

constexpr char check_text[] =
    "usage: dosgfx check FILE.prg [MORE.prg ...] [options]\n"
    "\n"
    "Compiles a host program without running it and lists every error found in\n"
    "every file, each as FILE:LINE:COLUMN: message. Exit status 0 when there is\n"
    "none, 1 when there is one or more.\n"
    "\n"
    "A call of a routine that none of the files defines is left to the linking\n"
    "of the other modules, as a compiler leaves it (--link makes it an error).\n"
    "\n"
    "Options of check:\n"
    "  --encoding cp437|utf-8 how the files are read (as for run)\n"
    "  -I DIR, --include DIR  a folder #include looks in after the including file's\n"
    "                         own (as for run; may be given more than once)\n"
    "  --link                 calls of routines that no file defines are errors\n";

constexpr char view_text[] =
    "usage: dosgfx view FILE.gif [options]\n"
    "\n"
    "Shows a GIF picture as a host program would, with GIFVIEW: in the smallest\n"
    "256-colour mode its logical screen fits (13h 320x200, 100h 640x400, 101h\n"
    "640x480, 103h 800x600, 105h 1024x768, 107h 1280x1024; centred, and clipped when\n"
    "larger still), each image where the file puts it, interlaced or not, with its\n"
    "colours, transparency and disposal; an animation plays (a key ends it) as many\n"
    "times as the file says (once headless without keys). Then it waits for a key\n"
    "and sets the mode it found again.\n"
    "\n"
    "Options of view:\n"
    "  --mode M               the mode: 13h, 100h, 101h, 103h, 105h or 107h (also as\n"
    "                         0x101 or 257)\n"
    "  --shot FILE.png        write a screenshot of the picture to FILE.png\n"
    "  --times N              play an animation N times\n"
    "  --shots DIR            write a PNG of every image shown to DIR\n"
    "  --library              show it with GIFSHOW or GIFSHOWVES instead: the pixels\n"
    "                         as one stream from the top left, in the mode as wide as\n"
    "                         the picture (a warning when none is)\n"
    "\n"
    "Headless, the screen is always written as a PNG: to the --shot file, or else to\n"
    "the first free name of FILE.png, FILE-1.png, FILE-2.png... in the working folder\n"
    "(the picture's name with .png for .gif), and the key wait is skipped when no\n"
    "key can come. In a window only --shot writes one. The exit status is 1 when the\n"
    "picture is damaged (an image that ends before its last row is shown as far as\n"
    "it goes) or a screenshot cannot be written.\n";

constexpr char play_text[] =
    "usage: dosgfx play FILE.fli [options]\n"
    "\n"
    "Plays an FLI or FLC animation as a host program would with FLIPLAY: in mode\n"
    "13h when it is 320x200, else in the VESA mode as wide as its frames, at the\n"
    "file's speed; a key ends it. Then the mode it found is set again.\n"
    "\n"
    "Options of play:\n"
    "  --times N              play the animation N times (default once)\n"
    "  --frames N             stop after N frames\n"
    "  --shots DIR            write a PNG of every frame shown to DIR\n";

constexpr char demo_text[] =
    "usage: dosgfx demo [/SWITCH] [options]\n"
    "\n"
    "The demonstration: a GIF picture in 640x480 with 256 colours, a tone, a fade to\n"
    "black and back to the mode it found; after 60 idle seconds in a wait for a key,\n"
    "the screen saver. Drive C: is the folder of the program's own files (it holds\n"
    "harley.gif: share/dosgfx beside the program's folder) unless --drive says otherwise. The switch goes to the library's\n"
    "start-up procedure: /BANNER shows the banner first. In a window when a display\n"
    "is there; headless, a key comes two seconds into every wait unless --keys gives\n"
    "the keys.\n"
    "\n"
    "Options of demo:\n"
    "  --shots DIR            write a PNG screenshot to DIR as each wait for a key\n"
    "                         begins (wait-01.png, ...)\n";

}  // namespace

std::string usage_text()
{
    return std::string("usage: dosgfx COMMAND [options]\n"
                       "\n"
                       "Commands:\n"
                       "  run FILE.prg           run a host program\n"
                       "  run -e 'STATEMENTS'    run statements given here (lines or ';' between them)\n"
                       "  check FILE.prg ...     compile a host program and list every error\n"
                       "  view FILE.gif          show a GIF picture\n"
                       "  play FILE.fli          play an FLI or FLC animation (a key ends it)\n"
                       "  demo                   the demonstration\n"
                       "\n") +
           shared_options +
           "  --version              the program's version\n"
           "\n"
           "'dosgfx help COMMAND' (or 'dosgfx COMMAND --help') tells more of a command and\n"
           "its own options;\n"
           "'dosgfx' alone also lists the library's functions a program can call.\n";
}

std::string command_named_in(const std::vector<std::string>& args)
{
    for (const std::string& arg : args) {
        if (arg == "--")
            break;
        if (is_command(arg))
            return arg;
    }
    return {};
}

std::string command_help_text(const std::string& command)
{
    const char* text = command == "run"    ? run_text
                       : command == "check" ? check_text
                       : command == "view" ? view_text
                       : command == "play" ? play_text
                       : command == "demo" ? demo_text
                                           : nullptr;
    if (text == nullptr)
        return usage_text();
    return std::string(text) + "\n" + shared_options;
}

std::string function_list_text(const std::vector<std::string_view>& names)
{
    std::string text = "Library functions a program can call by name (dosgfx run -e '? VESAVER()'):\n";
    constexpr size_t column = 13;
    constexpr size_t per_line = 6;
    for (size_t i = 0; i < names.size(); ++i) {
        if (i % per_line == 0)
            text += "  ";
        text += names[i];
        // The last name of a row, or of the whole list, gets a line break instead of padding.
        // Other names are filled up to 13 columns: VESAVER, with 7 letters, gets 6 blanks. The min
        // keeps the subtraction from going below 1, so a name of 12 letters or more is still
        // followed by one blank.
        if (i % per_line == per_line - 1 || i + 1 == names.size())
            text += "\n";
        else
            text.append(column - std::min(column - 1, names[i].size()), ' ');
    }
    return text;
}

ParsedCommandLine parse_command_line(const std::vector<std::string>& args)
{
    ParsedCommandLine parsed;
    Options& o = parsed.options;
    if (args.empty()) {
        parsed.bare = true;
        return parsed;
    }
    bool headless = false;
    bool window = false;
    bool only_positional = false;
    bool help_word = false;  // `dosgfx help [COMMAND]`

    for (size_t i = 0; i < args.size(); ++i) {
        std::string_view arg = args[i];
        if (only_positional || arg.empty() || arg[0] != '-' || arg == "-") {
            if (o.command.empty() && !help_word && arg == "help") {
                help_word = true;
                parsed.help = true;
                continue;
            }
            if (help_word) {
                if (!o.command.empty() || !is_command(arg))
                    throw UsageError("help takes one command name (run, check, view, play or demo), not '" +
                                     std::string(arg) + "'");
                o.command = std::string(arg);
                continue;
            }
            if (o.command.empty()) {
                if (!is_command(arg))
                    throw UsageError("unknown command '" + std::string(arg) + "' (run, check, view, play or demo)");
                o.command = std::string(arg);
            } else if (only_positional && o.command == "run") {
                o.program_args.emplace_back(arg);
            } else {
                o.positional.emplace_back(arg);
            }
            continue;
        }
        if (arg == "--") {
            only_positional = true;
            continue;
        }
        std::string name(arg);
        std::optional<std::string> inline_value;
        if (auto eq = name.find('='); eq != std::string::npos && name.starts_with("--")) {
            inline_value = name.substr(eq + 1);
            name.resize(eq);
        }
        auto value = [&]() -> std::string {
            if (inline_value)
                return *inline_value;
            if (i + 1 >= args.size())
                throw UsageError("option " + name + " needs a value");
            return args[++i];
        };
        auto no_value = [&] {
            if (inline_value)
                throw UsageError("option " + name + " takes no value");
        };

        if (name == "-h" || name == "--help") {
            no_value();
            parsed.help = true;
        } else if (name == "--version") {
            no_value();
            parsed.version = true;
        } else if (name == "--dpmi") {
            no_value();
            o.dpmi = true;
        } else if (name == "--library") {
            no_value();
            o.library = true;
        } else if (name == "--headless") {
            no_value();
            headless = true;
        } else if (name == "--window") {
            no_value();
            window = true;
        } else if (name == "--drive") {
            std::string dir = value();
            std::error_code ec;
            if (dir.empty() || !std::filesystem::is_directory(dir, ec))
                throw UsageError("--drive: '" + dir + "' is not a folder");
            o.drive = dir;
            o.drive_given = true;
        } else if (name == "--keys") {
            o.keys = value();
            std::string error;
            if (!try_parse_key_script(*o.keys, &error))
                throw UsageError("--keys: " + error);
        } else if (name == "--adapter") {
            std::string a = ascii_lower(value());
            if (a == "svga")
                o.adapter = pc::Adapter::svga;
            else if (a == "vga")
                o.adapter = pc::Adapter::vga;
            else if (a == "svga12")
                o.adapter = pc::Adapter::svga12;
            else
                throw UsageError("--adapter: '" + a + "' is not svga, svga12 or vga");
        } else if (name == "--scale") {
            std::string s = value();
            int n = 0;
            auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
            if (ec != std::errc() || end != s.data() + s.size() || n < 1 || n > 16)
                throw UsageError("--scale: '" + s + "' is not a whole number from 1 to 16");
            o.scale = n;
        } else if (name == "--wav") {
            std::string file = value();
            if (file.empty())
                throw UsageError("--wav needs a file name");
            o.wav = file;
        } else if (name == "--time") {
            std::string t = value();
            o.time_of_day = parse_time_of_day(t);
            if (!o.time_of_day)
                throw UsageError("--time: '" + t + "' is not a time of day HH:MM:SS (00:00:00 to 23:59:59)");
        } else if (name == "--speed") {
            std::string speed = value();
            if (speed != "max" && speed != "period")
                throw UsageError("--speed: '" + speed + "' is neither 'period' nor 'max'");
            o.full_speed = speed == "max";
        } else if (name == "--plain") {
            no_value();
            o.plain = true;
        } else if (name == "-e") {
            // Several -e options make several lines of one program.
            std::string text = value();
            o.statements = o.statements ? *o.statements + "\n" + text : text;
        } else if (name == "--memory") {
            std::string m = value();
            char* end = nullptr;
            unsigned long long mb = std::strtoull(m.c_str(), &end, 10);
            if (m.empty() || *end != '\0' || mb < 1 || mb > 65536)
                throw UsageError("--memory: '" + m + "' is not a number of megabytes from 1 to 65536");
            o.memory_mb = static_cast<size_t>(mb);
        } else if (name == "--preprocess") {
            no_value();
            o.preprocess = true;
        } else if (name == "-I" || name == "--include") {
            std::string d = value();
            if (d.empty())
                throw UsageError("option " + name + " needs a folder");
            o.include_dirs.push_back(d);
        } else if (name == "--link") {
            no_value();
            o.link = true;
        } else if (name == "--encoding") {
            std::string e = value();
            if (!lang::source_encoding_named(e))
                throw UsageError("--encoding: '" + e + "' is not cp437 or utf-8");
            o.encoding = e;
        } else if (name == "--mode") {
            std::string m = value();
            auto n = parse_mode_number(m);
            if (!n || *n < 0 || *n > 0xFFFF)
                throw UsageError("--mode: '" + m + "' is not a mode number (13h, 0x101, 257)");
            o.mode = static_cast<int>(*n);
        } else if (name == "--times" || name == "--frames") {
            std::string s = value();
            int n = 0;
            auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
            if (ec != std::errc() || end != s.data() + s.size() || n < 1 || n > 32767)
                throw UsageError(name + ": '" + s + "' is not a whole number from 1 to 32767");
            (name == "--times" ? o.times : o.frames) = n;
        } else if (name == "--shots") {
            o.shots = value();
            if (o.shots->empty())
                throw UsageError("--shots needs a folder");
        } else if (name == "--shot") {
            o.shot = value();
            if (o.shot->empty())
                throw UsageError("--shot needs a file name");
        } else {
            throw UsageError("unknown option " + name);
        }
    }

    if (parsed.help || parsed.version)
        return parsed;
    if (headless && window)
        throw UsageError("--headless and --window exclude each other");
    o.display = headless ? DisplayChoice::headless : window ? DisplayChoice::window : DisplayChoice::automatic;

    if (o.command.empty())
        throw UsageError("no command given");
    if (o.statements && o.command != "run")
        throw UsageError("-e belongs to the run command");
    if (o.preprocess && o.command != "run")
        throw UsageError("--preprocess belongs to the run command");
    if (!o.include_dirs.empty() && o.command != "run" && o.command != "check")
        throw UsageError("-I belongs to the run and check commands");
    if (o.link && o.command != "check")
        throw UsageError("--link belongs to the check command");
    if (!o.encoding.empty() && o.command != "run" && o.command != "check")
        throw UsageError("--encoding belongs to the run and check commands");
    if (o.shots && o.command != "play" && o.command != "demo" && o.command != "view" && o.command != "run")
        throw UsageError("--shots belongs to the run, view, play and demo commands");
    if (o.times && o.command != "play" && o.command != "view")
        throw UsageError("--times belongs to the view and play commands");
    if (o.frames && o.command != "play")
        throw UsageError("--frames belongs to the play command");
    if (o.library && o.command != "view")
        throw UsageError("--library belongs to the view command");
    if (o.library && (o.times || o.shots))
        throw UsageError(std::string(o.times ? "--times" : "--shots") +
                         " plays an animation, which --library does not");
    if ((o.mode || o.shot) && o.command != "view")
        throw UsageError(std::string(o.mode ? "--mode" : "--shot") + " belongs to the view command");

    if (o.command == "run") {
        if (o.statements && !o.positional.empty())
            throw UsageError("run takes either a FILE.prg or -e STATEMENTS, not both");
        if (!o.statements && o.positional.empty())
            throw UsageError("run needs a FILE.prg or -e STATEMENTS");
    } else if (o.command == "check") {
        if (o.positional.empty())
            throw UsageError("check needs the program's files (FILE.prg ...)");
    } else if (o.command == "view") {
        if (o.positional.size() != 1)
            throw UsageError("view takes one picture file");
    } else if (o.command == "play") {
        if (o.positional.size() != 1)
            throw UsageError("play takes one animation file");
    } else if (o.command == "demo") {
        if (o.positional.size() > 1 || (!o.positional.empty() && !o.positional[0].starts_with("/")))
            throw UsageError("demo takes at most one switch such as /BANNER ('" + o.positional.back() + "')");
    }
    return parsed;
}

}  // namespace dosgfx
