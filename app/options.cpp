#include "app/options.h"

#include <cctype>
#include <cstdlib>
#include <charconv>
#include <filesystem>
#include <optional>
#include <string_view>

#include "pc/keyboard.h"

namespace dosgfx {

namespace {

std::string lower(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// 257, 0x101 or 101h.
std::optional<long> parse_mode_number(std::string_view text)
{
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
    if (ec != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

// HH:MM:SS (hours 0-23, minutes and seconds 0-59, two digits each) in
// seconds since midnight.
std::optional<double> parse_time_of_day(std::string_view text)
{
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
    return parts[0] * 3600.0 + parts[1] * 60.0 + parts[2];
}

bool is_command(std::string_view word)
{
    return word == "run" || word == "view" || word == "demo";
}

}  // namespace

std::string usage_text()
{
    return "usage: dosgfx COMMAND [options]\n"
           "\n"
           "Commands:\n"
           "  run FILE.prg [MORE.prg ...] [-- ARGS]\n"
           "                         run a host program; ARGS reach its start routine\n"
           "  run -e 'STATEMENTS'    run statements given here (lines or ';' between them)\n"
           "  view FILE.gif          show a GIF picture\n"
           "  demo [/SWITCH]         the demonstration (its drive C: holds harley.gif);\n"
           "                         the switch goes to the start-up procedure\n"
           "\n"
           "Options of every command:\n"
           "  --drive DIR            the folder that is drive C: (default: the working folder)\n"
           "  --keys SCRIPT          scripted keys: Enter, Esc, Space, Tab, Backspace, F1..F12,\n"
           "                         Up, Down, Left, Right, Home, End, PgUp, PgDn, Ins, Del,\n"
           "                         a letter or digit, \"text\", wait:SECONDS (virtual time),\n"
           "                         separated by commas, e.g. 'wait:2,Enter,\"abc\"'\n"
           "  --adapter svga|vga     with the VESA BIOS extension (default) or a plain VGA\n"
           "  --dpmi                 run the library in protected mode under the DOS\n"
           "                         extender (its blocks above 1 MB, through descriptors)\n"
           "  --headless             no window (the default when there is no display);\n"
           "                         console output and key waits go through the terminal\n"
           "  --window               a window even so\n"
           "  --scale N              window size 640x480 times N\n"
           "  --time HH:MM:SS        the time of day the PC starts at (default: 08:00:00\n"
           "                         headless, the real time of day in a window)\n"
           "  -h, --help             this text\n"
           "\n"
           "Options of run:\n"
           "  --memory MB            the most memory the program's strings and arrays take\n"
           "                         (default 64)\n"
           "\n"
           "Options of demo:\n"
           "  --shots DIR            a PNG screenshot at every wait for a key\n"
           "  --wav FILE             the speaker's tones as a WAV file\n"
           "  Headless and without --keys, a key comes two seconds into every wait.\n"
           "\n"
           "Options of view:\n"
           "  --mode M               video mode (13h, 101h, 0x103, 261, ...)\n"
           "  --shot FILE.png        write a screenshot of the picture\n"
           "\n"
           "A host program is written in the host language: PROCEDURE and FUNCTION\n"
           "routines, LOCAL/STATIC/PRIVATE/PUBLIC variables, IF, DO WHILE, FOR, DO CASE,\n"
           "BEGIN SEQUENCE, arrays, code blocks, #define and #include, and the commands\n"
           "? ?? @ SAY, @ BOX, CLS, SET COLOR. Any library or host function can be called\n"
           "by name; SCREENSHOT(\"file.png\") saves the display.\n"
           "Errors are reported as FILE:LINE:COLUMN: message with exit status 1;\n"
           "usage errors exit with 2.\n";
}

ParsedCommandLine parse_command_line(const std::vector<std::string>& args)
{
    ParsedCommandLine parsed;
    Options& o = parsed.options;
    bool headless = false;
    bool window = false;
    bool only_positional = false;

    for (size_t i = 0; i < args.size(); ++i) {
        std::string_view arg = args[i];
        if (only_positional || arg.empty() || arg[0] != '-' || arg == "-") {
            if (o.command.empty()) {
                if (!is_command(arg))
                    throw UsageError("unknown command '" + std::string(arg) + "' (run, view or demo)");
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
        } else if (name == "--dpmi") {
            no_value();
            o.dpmi = true;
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
            if (!pc::KeyScript::try_parse(*o.keys, &error))
                throw UsageError("--keys: " + error);
        } else if (name == "--adapter") {
            std::string a = lower(value());
            if (a == "svga")
                o.adapter = pc::Adapter::svga;
            else if (a == "vga")
                o.adapter = pc::Adapter::vga;
            else
                throw UsageError("--adapter: '" + a + "' is neither svga nor vga");
        } else if (name == "--scale") {
            std::string s = value();
            int n = 0;
            auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
            if (ec != std::errc() || end != s.data() + s.size() || n < 1 || n > 16)
                throw UsageError("--scale: '" + s + "' is not a whole number from 1 to 16");
            o.scale = n;
        } else if (name == "--shots") {
            std::string dir = value();
            if (dir.empty())
                throw UsageError("--shots needs a folder");
            o.shots = dir;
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
        } else if (name == "--mode") {
            std::string m = value();
            auto n = parse_mode_number(m);
            if (!n || *n < 0 || *n > 0xFFFF)
                throw UsageError("--mode: '" + m + "' is not a mode number (13h, 0x101, 257)");
            o.mode = static_cast<int>(*n);
        } else if (name == "--shot") {
            o.shot = value();
            if (o.shot->empty())
                throw UsageError("--shot needs a file name");
        } else {
            throw UsageError("unknown option " + name);
        }
    }

    if (parsed.help)
        return parsed;
    if (headless && window)
        throw UsageError("--headless and --window exclude each other");
    o.display = headless ? DisplayChoice::headless : window ? DisplayChoice::window : DisplayChoice::automatic;

    if (o.command.empty())
        throw UsageError("no command given");
    if (o.statements && o.command != "run")
        throw UsageError("-e belongs to the run command");
    if ((o.shots || o.wav) && o.command != "demo")
        throw UsageError(std::string(o.shots ? "--shots" : "--wav") + " belongs to the demo command");
    if ((o.mode || o.shot) && o.command != "view")
        throw UsageError(std::string(o.mode ? "--mode" : "--shot") + " belongs to the view command");

    if (o.command == "run") {
        if (o.statements && !o.positional.empty())
            throw UsageError("run takes either a FILE.prg or -e STATEMENTS, not both");
        if (!o.statements && o.positional.empty())
            throw UsageError("run needs a FILE.prg or -e STATEMENTS");
    } else if (o.command == "view") {
        if (o.positional.size() != 1)
            throw UsageError("view takes one picture file");
    } else if (o.command == "demo") {
        if (o.positional.size() > 1 || (!o.positional.empty() && !o.positional[0].starts_with("/")))
            throw UsageError("demo takes at most one switch such as /BANNER ('" + o.positional.back() + "')");
    }
    return parsed;
}

}  // namespace dosgfx
