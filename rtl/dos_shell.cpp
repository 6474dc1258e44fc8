#include "rtl/dos_shell.h"

#include <algorithm>
#include <ctime>

#include "host/ascii.h"
#include "host/date.h"
#include "host/dos.h"

namespace dosgfx {

namespace {

constexpr std::string_view version_text = dos_version_text;
constexpr char file_not_found[] = "File not found";
constexpr char parameter_missing[] = "Required parameter missing";
constexpr char too_many_parameters[] = "Too many parameters";
// Keys of the line editor.
constexpr int key_enter = 13;
constexpr int key_escape = 27;
constexpr int key_backspace = 8;

std::string trimmed(std::string_view text)
{
    const size_t a = text.find_first_not_of(" \t");
    if (a == std::string_view::npos)
        return {};
    const size_t b = text.find_last_not_of(" \t");
    return std::string(text.substr(a, b - a + 1));
}

// The words of a command's rest, split at blanks.
std::vector<std::string> words_of(std::string_view text)
{
    std::vector<std::string> words;
    size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && (text[at] == ' ' || text[at] == '\t'))
            ++at;
        size_t end = at;
        while (end < text.size() && text[end] != ' ' && text[end] != '\t')
            ++end;
        if (end > at)
            words.emplace_back(text.substr(at, end - at));
        at = end;
    }
    return words;
}

bool has_wildcard(std::string_view name)
{
    return name.find_first_of("*?") != std::string_view::npos;
}

// The folder part of a name, with its separator ("" for none).
std::string folder_part(std::string_view name)
{
    const size_t cut = name.find_last_of("\\/:");
    return cut == std::string_view::npos ? std::string() : std::string(name.substr(0, cut + 1));
}

std::string two(int n)
{
    char text[8];
    std::snprintf(text, sizeof text, "%02d", n % 100);
    return text;
}

// A listing's name column: an 8.3 name as base and extension in their
// columns, a longer one as it is.
std::string dir_name(const std::string& name)
{
    const size_t dot = name.rfind('.');
    const std::string base = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
    const std::string ext = dot == std::string::npos || dot == 0 ? std::string() : name.substr(dot + 1);
    if (base.size() > 8 || ext.size() > 3)
        return name.size() < 12 ? name + std::string(12 - name.size(), ' ') : name;
    return base + std::string(8 - base.size(), ' ') + ' ' + ext + std::string(3 - ext.size(), ' ');
}

std::string stamp_text(int64_t seconds)
{
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm local{};
    localtime_r(&t, &local);
    int hour = local.tm_hour % 12;
    if (hour == 0)
        hour = 12;
    char text[32];
    std::snprintf(text, sizeof text, "%02d-%02d-%s %2d:%02d%c", local.tm_mon + 1, local.tm_mday,
                  two(local.tm_year + 1900).c_str(), hour, local.tm_min, local.tm_hour < 12 ? 'a' : 'p');
    return text;
}

std::string padded_left(const std::string& text, size_t width)
{
    return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

}  // namespace

DosEnvironment default_dos_environment()
{
    DosEnvironment environment;
    for (const auto& [name, value] : dos_environment)
        environment[std::string(name)] = std::string(value);
    return environment;
}

DosShell::DosShell(Host::Impl& host, DosEnvironment& environment) : host_(host), environment_(environment) {}

void DosShell::say(std::string_view text)
{
    if (capture_ != nullptr)
        capture_->append(text);
    else
        host_.terminal.console(text);
}

void DosShell::line(std::string_view text)
{
    say(text);
    say("\r\n");
}

std::optional<std::string> DosShell::read_line()
{
    if (input_ != nullptr) {
        if (input_->empty())
            return std::nullopt;
        std::string first = std::move(input_->front());
        input_->erase(input_->begin());
        return first;
    }
    // The keyboard, with the editing DOS gives a line: Backspace takes the
    // last character back, Esc starts the line again.
    std::string text;
    for (;;) {
        const int key = host_.keywait.inkey(0.0);
        if (key == key_enter) {
            host_.terminal.console("\r\n");
            return text;
        }
        if (key == key_backspace) {
            if (!text.empty()) {
                text.pop_back();
                host_.terminal.console("\b");
            }
        } else if (key == key_escape) {
            host_.terminal.console("\\\r\n");
            text.clear();
        } else if (key >= 32 && key <= 255 && text.size() < 127) {
            text += static_cast<char>(key);
            host_.terminal.console(std::string_view(&text.back(), 1));
        }
    }
}

std::string DosShell::prompt_text() const
{
    auto found = environment_.find("PROMPT");
    const std::string pattern = found == environment_.end() ? "$N$G" : found->second;
    std::string text;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '$' || i + 1 == pattern.size()) {
            text += pattern[i];
            continue;
        }
        switch (ascii_upper(pattern[++i])) {
        case 'P':
            text += "C:\\" + host_.drive.current_folder();
            break;
        case 'N':
            text += 'C';
            break;
        case 'G':
            text += '>';
            break;
        case 'L':
            text += '<';
            break;
        case 'B':
            text += '|';
            break;
        case 'Q':
            text += '=';
            break;
        case '$':
            text += '$';
            break;
        case '_':
            text += "\r\n";
            break;
        case 'V':
            text += std::string(version_text);
            break;
        default:
            break;
        }
    }
    return text;
}

void DosShell::interactive()
{
    for (;;) {
        if (echo_on_)
            host_.terminal.console("\r\n" + prompt_text());
        std::optional<std::string> command = read_line();
        if (!command)
            return;
        if (!execute(*command))
            return;
    }
}

bool DosShell::execute(std::string_view text)
{
    // The redirections first: each takes the word after it.
    std::string command_text;
    std::optional<std::string> out_name, in_name;
    bool append = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '>' && c != '<') {
            command_text += c;
            continue;
        }
        const bool doubled = c == '>' && i + 1 < text.size() && text[i + 1] == '>';
        size_t at = i + (doubled ? 2 : 1);
        while (at < text.size() && text[at] == ' ')
            ++at;
        size_t end = at;
        while (end < text.size() && text[end] != ' ' && text[end] != '<' && text[end] != '>')
            ++end;
        const std::string name(text.substr(at, end - at));
        if (name.empty()) {
            line("Syntax error");
            return true;
        }
        if (c == '<') {
            in_name = name;
        } else {
            out_name = name;
            append = doubled;
        }
        i = end - 1;
    }
    const std::string command_line = trimmed(command_text);
    if (command_line.empty())
        return true;

    std::vector<std::string> input_lines;
    if (in_name) {
        std::optional<std::string> input = read_file(*in_name);
        if (!input) {
            line(file_not_found);
            return true;
        }
        size_t at = 0;
        while (at < input->size()) {
            size_t end = input->find('\n', at);
            if (end == std::string::npos)
                end = input->size();
            std::string one = input->substr(at, end - at);
            if (!one.empty() && one.back() == '\r')
                one.pop_back();
            input_lines.push_back(std::move(one));
            at = end + 1;
        }
    }
    std::string captured;
    if (out_name && append) {
        if (std::optional<std::string> before = read_file(*out_name))
            captured = *before;
    }

    // The command word: letters up to a blank, a slash, a backslash, or
    // the dots of "CD.." and the like.
    size_t end = 0;
    while (end < command_line.size() && command_line[end] != ' ' && command_line[end] != '/' &&
           command_line[end] != '\\' && !(command_line[end] == '.' && end > 0 && command_line.compare(end, 2, "..") == 0))
        ++end;
    const std::string command = ascii_upper(std::string_view(command_line).substr(0, end));
    const std::string rest = trimmed(std::string_view(command_line).substr(end));

    std::string* const saved_capture = capture_;
    std::vector<std::string>* const saved_input = input_;
    if (out_name)
        capture_ = &captured;
    if (in_name)
        input_ = &input_lines;
    bool go_on = true;
    try {
        go_on = run_command(command, rest);
    } catch (...) {
        capture_ = saved_capture;
        input_ = saved_input;
        throw;
    }
    capture_ = saved_capture;
    input_ = saved_input;
    if (out_name) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(captured.data());
        if (!host_.drive.write_file(*out_name, std::span(bytes, captured.size())))
            line("File creation error");
    }
    return go_on;
}

bool DosShell::run_command(const std::string& command, const std::string& rest)
{
    if (command == "EXIT")
        return false;
    if (command == "DIR")
        dir(rest);
    else if (command == "TYPE")
        type(rest);
    else if (command == "COPY")
        copy(rest);
    else if (command == "DEL" || command == "ERASE")
        del(rest);
    else if (command == "REN" || command == "RENAME")
        ren(rest);
    else if (command == "MD" || command == "MKDIR")
        md(rest);
    else if (command == "CD" || command == "CHDIR")
        cd(rest);
    else if (command == "RD" || command == "RMDIR")
        rd(rest);
    else if (command == "CLS") {
        host_.terminal.console("");
        for (int row = 0; row <= host_.terminal.max_row(); ++row)
            host_.terminal.write_at(row, 0, std::string(static_cast<size_t>(host_.terminal.cols()), ' '),
                                    host_.terminal.standard());
        host_.terminal.set_pos(0, 0);
    } else if (command == "VER") {
        line("");
        line(version_text);
    } else if (command == "DATE")
        date();
    else if (command == "TIME")
        time();
    else if (command == "ECHO")
        echo(rest);
    else if (command == "SET")
        set(rest);
    else if (command == "C:" && rest.empty())
        ;  // the only drive is the current one
    else if (command.size() == 2 && command[1] == ':' && rest.empty())
        line("Invalid drive specification");
    else if (!program(command, rest))
        line(bad_command);
    return true;
}

std::optional<std::string> DosShell::read_file(const std::string& name)
{
    const int handle = host_.drive.open(name, 0x40);
    if (handle < 0)
        return std::nullopt;
    std::string text;
    char chunk[0x4000];
    while (size_t got = host_.drive.read(handle, chunk, sizeof chunk)) {
        text.append(chunk, got);
        if (text.size() > (size_t{1} << 24))
            break;  // as much as a program could read
    }
    host_.drive.close(handle);
    return text;
}

void DosShell::dir(const std::string& rest)
{
    bool wide = false;
    std::string pattern;
    for (const std::string& word : words_of(rest)) {
        if (ascii_upper(word) == "/W")
            wide = true;
        else if (word.front() == '/')
            continue;  // switches DOS has and this one need not
        else
            pattern = word;
    }
    // A folder's name lists the folder.
    if (!pattern.empty() && !has_wildcard(pattern) && host_.drive.has_folder(pattern))
        pattern += "\\";
    const std::vector<Drive::Entry> entries = host_.drive.list(pattern, true);
    std::string folder = folder_part(pattern);
    if (!host_.drive.has_folder(folder.empty() ? std::string(".") : folder)) {
        line("Invalid directory");
        return;
    }
    // The folder listed, as DOS names it.
    const std::string saved = host_.drive.current_folder();
    std::string shown = "C:\\" + saved;
    if (!folder.empty() && host_.drive.change_folder(folder)) {
        shown = "C:\\" + host_.drive.current_folder();
        host_.drive.change_folder("\\" + saved);
    }
    line("");
    line(" Volume in drive C has no label");
    line(" Directory of  " + shown);
    line("");
    if (entries.empty()) {
        line(file_not_found);
        return;
    }
    int64_t bytes = 0;
    int files = 0;
    std::string row;
    for (const Drive::Entry& e : entries) {
        if (wide) {
            std::string cell = e.folder ? "[" + e.name + "]" : e.name;
            cell.resize(std::max<size_t>(cell.size() + 1, 16), ' ');
            if (row.size() + cell.size() > 80) {
                line(row);
                row.clear();
            }
            row += cell;
        } else {
            line(dir_name(e.name) + (e.folder ? std::string(" <DIR>    ") : padded_left(std::to_string(e.size), 10)) +
                 " " + stamp_text(e.modified));
        }
        if (!e.folder) {
            ++files;
            bytes += e.size;
        }
    }
    if (!row.empty())
        line(row);
    line(padded_left(std::to_string(files), 9) + " file(s)" + padded_left(std::to_string(bytes), 15) + " bytes");
}

void DosShell::type(const std::string& rest)
{
    const std::vector<std::string> words = words_of(rest);
    if (words.empty()) {
        line(parameter_missing);
        return;
    }
    if (words.size() > 1) {
        line(too_many_parameters);
        return;
    }
    std::optional<std::string> text = has_wildcard(words[0]) ? std::nullopt : read_file(words[0]);
    if (!text) {
        line(file_not_found + std::string(" - ") + ascii_upper(words[0]));
        return;
    }
    // A text file ends at its end-of-file mark.
    if (size_t mark = text->find('\x1A'); mark != std::string::npos)
        text->resize(mark);
    say(*text);
}

void DosShell::copy(const std::string& rest)
{
    const std::vector<std::string> words = words_of(rest);
    if (words.empty()) {
        line(parameter_missing);
        return;
    }
    const std::string& source = words[0];
    const std::string target = words.size() > 1 ? words[1] : std::string();
    const std::string source_folder = folder_part(source);
    std::vector<std::string> names;
    if (has_wildcard(source)) {
        for (const Drive::Entry& e : host_.drive.list(source, false))
            names.push_back(source_folder + e.name);
    } else if (host_.drive.has_file(source)) {
        names.push_back(source);
    }
    if (names.empty()) {
        line(file_not_found + std::string(" - ") + ascii_upper(source));
        return;
    }
    // Into a folder each file keeps its name; into one file they are joined.
    const bool into_folder = target.empty() || target.back() == '\\' || host_.drive.has_folder(target);
    std::string joined;
    int copied = 0;
    for (const std::string& name : names) {
        std::optional<std::string> bytes = read_file(name);
        if (!bytes)
            continue;
        const std::string base = name.substr(name.find_last_of("\\/:") + 1);
        if (into_folder) {
            std::string to = target.empty() ? base : target + (target.back() == '\\' ? "" : "\\") + base;
            const auto from_path = host_.drive.resolve(name);
            const auto to_path = host_.drive.resolve(to);
            if (from_path && to_path && *from_path == *to_path) {
                line("File cannot be copied onto itself");
                continue;
            }
            line(ascii_upper(name));
            const auto* data = reinterpret_cast<const uint8_t*>(bytes->data());
            if (!host_.drive.write_file(to, std::span(data, bytes->size()))) {
                line("File creation error");
                continue;
            }
        } else {
            line(ascii_upper(name));
            joined += *bytes;
        }
        ++copied;
    }
    if (!into_folder && copied > 0) {
        const auto* data = reinterpret_cast<const uint8_t*>(joined.data());
        if (!host_.drive.write_file(target, std::span(data, joined.size()))) {
            line("File creation error");
            copied = 0;
        } else {
            copied = 1;
        }
    }
    line(padded_left(std::to_string(copied), 9) + " file(s) copied");
}

void DosShell::del(const std::string& rest)
{
    const std::vector<std::string> words = words_of(rest);
    if (words.empty()) {
        line(parameter_missing);
        return;
    }
    std::string pattern = words[0];
    if (!has_wildcard(pattern) && host_.drive.has_folder(pattern))
        pattern += "\\*.*";  // DEL of a folder empties it, as DOS's does
    if (!has_wildcard(pattern)) {
        if (!host_.drive.erase(pattern))
            line(host_.drive.error() == 5 ? "Access denied" : file_not_found);
        return;
    }
    const std::string folder = folder_part(pattern);
    const std::vector<Drive::Entry> entries = host_.drive.list(pattern, false);
    if (entries.empty()) {
        line(file_not_found);
        return;
    }
    for (const Drive::Entry& e : entries)
        if (!host_.drive.erase(folder + e.name))
            line("Access denied - " + e.name);
}

void DosShell::ren(const std::string& rest)
{
    const std::vector<std::string> words = words_of(rest);
    if (words.size() < 2) {
        line(words.empty() ? parameter_missing : "Invalid number of parameters");
        return;
    }
    // The new name is a name in the old one's folder.
    if (words[1].find_first_of("\\/:") != std::string::npos) {
        line("Invalid parameter");
        return;
    }
    if (!host_.drive.rename(words[0], folder_part(words[0]) + words[1]))
        line("Duplicate file name or file not found");
}

void DosShell::md(const std::string& rest)
{
    const std::vector<std::string> words = words_of(rest);
    if (words.empty()) {
        line(parameter_missing);
        return;
    }
    if (!host_.drive.make_folder(words[0]))
        line("Unable to create directory");
}

void DosShell::cd(const std::string& rest)
{
    const std::vector<std::string> words = words_of(rest);
    if (words.empty()) {
        line("C:\\" + host_.drive.current_folder());
        return;
    }
    if (!host_.drive.change_folder(words[0]))
        line("Invalid directory");
}

void DosShell::rd(const std::string& rest)
{
    const std::vector<std::string> words = words_of(rest);
    if (words.empty()) {
        line(parameter_missing);
        return;
    }
    if (!host_.drive.remove_folder(words[0])) {
        line("Invalid path, not directory,");
        line("or directory not empty");
    }
}

void DosShell::date()
{
    static constexpr const char* days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    const Value today = host_.host.call("DATE", {});
    const CivilDate d = civil_date(today.as_date());
    const int weekday = static_cast<int>((today.as_date() + 1) % 7);
    char text[48];
    std::snprintf(text, sizeof text, "Current date is %s %02d-%02d-%04d", days[weekday], d.month, d.day, d.year);
    line(text);
    say("Enter new date (mm-dd-yy): ");
    std::optional<std::string> answer = read_line();
    if (input_ != nullptr || capture_ != nullptr)
        line(answer.value_or(""));
    // The PC's calendar is the machine's: an answer is taken as read, not set.
    if (answer && !trimmed(*answer).empty())
        line("The date of this PC follows its clock and stays as it is");
}

void DosShell::time()
{
    const std::string now = host_.host.call("TIME", {}).as_string();
    line("Current time is " + now);
    say("Enter new time: ");
    std::optional<std::string> answer = read_line();
    if (input_ != nullptr || capture_ != nullptr)
        line(answer.value_or(""));
    if (answer && !trimmed(*answer).empty())
        line("The time of this PC follows its clock and stays as it is");
}

void DosShell::echo(const std::string& rest)
{
    const std::string word = ascii_upper(rest);
    if (rest.empty())
        line(echo_on_ ? "ECHO is on" : "ECHO is off");
    else if (word == "ON")
        echo_on_ = true;
    else if (word == "OFF")
        echo_on_ = false;
    else
        line(rest);
}

void DosShell::set(const std::string& rest)
{
    if (rest.empty()) {
        for (const auto& [name, value] : environment_)
            line(name + "=" + value);
        return;
    }
    const size_t equals = rest.find('=');
    if (equals == std::string::npos || equals == 0) {
        line("Syntax error");
        return;
    }
    const std::string name = ascii_upper(trimmed(rest.substr(0, equals)));
    const std::string value = rest.substr(equals + 1);
    if (value.empty())
        environment_.erase(name);
    else
        environment_[name] = value;
}

bool DosShell::program(const std::string& command, const std::string& rest)
{
    const Host::ProgramRunner& runner = host_.host.program_runner();
    if (!runner || command.empty())
        return false;
    // NAME or NAME.PRG, a file of the drive.
    std::string name = command;
    if (!name.ends_with(".PRG")) {
        if (name.find('.') != std::string::npos)
            return false;
        name += ".PRG";
    }
    // The current folder first, then each folder of PATH, as DOS looks.
    std::vector<std::string> places = {name};
    if (name.find_first_of("\\/:") == std::string::npos) {
        const auto path = environment_.find("PATH");
        const std::string folders = path == environment_.end() ? std::string() : path->second;
        size_t at = 0;
        while (at <= folders.size()) {
            size_t end = folders.find(';', at);
            if (end == std::string::npos)
                end = folders.size();
            std::string folder = trimmed(std::string_view(folders).substr(at, end - at));
            if (!folder.empty())
                places.push_back(folder + (folder.back() == '\\' ? "" : "\\") + name);
            at = end + 1;
        }
    }
    for (const std::string& place : places) {
        if (host_.drive.has_file(place)) {
            runner(place, words_of(rest));
            return true;
        }
    }
    return false;
}

}  // namespace dosgfx
