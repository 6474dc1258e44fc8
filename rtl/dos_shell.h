// The command interpreter of the virtual DOS, what RUN and `!` start: a
// small COMMAND.COM on drive C: with DIR, TYPE, COPY, DEL (ERASE), REN
// (RENAME), MD (MKDIR), CD (CHDIR), RD (RMDIR), CLS, VER, DATE, TIME, ECHO,
// SET, EXIT, the redirections `> file`, `>> file` and `< file`, and host
// programs (.prg files of the drive) run by name. It never reaches a shell
// of the machine it runs on: every name is a name of drive C:.
//
// Output goes to the console (as `?` writes) or to the file of a `>`;
// input (the DATE and TIME questions, and the lines of the interactive
// interpreter) comes from the keyboard or from the file of a `<`.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/host_impl.h"

namespace dosgfx {

// The virtual DOS's environment, names upper case (SET, GETENV, PROMPT).
using DosEnvironment = std::map<std::string, std::string>;
DosEnvironment default_dos_environment();

class DosShell {
public:
    DosShell(Host::Impl& host, DosEnvironment& environment);

    // Runs one command line; false when it was EXIT.
    bool execute(std::string_view line);
    // The interactive interpreter: a prompt, a line read from the keyboard,
    // run, until EXIT.
    void interactive();

    // What DOS answers to a command it does not know.
    static constexpr const char* bad_command = "Bad command or file name";

private:
    void say(std::string_view text);
    void line(std::string_view text);
    std::optional<std::string> read_line();
    std::string prompt_text() const;
    bool run_command(const std::string& command, const std::string& rest);

    void dir(const std::string& rest);
    void type(const std::string& rest);
    void copy(const std::string& rest);
    void del(const std::string& rest);
    void ren(const std::string& rest);
    void md(const std::string& rest);
    void cd(const std::string& rest);
    void rd(const std::string& rest);
    void date();
    void time();
    void echo(const std::string& rest);
    void set(const std::string& rest);
    bool program(const std::string& command, const std::string& rest);

    std::optional<std::string> read_file(const std::string& name);

    Host::Impl& host_;
    DosEnvironment& environment_;
    std::string* capture_ = nullptr;        // where output goes while redirected
    std::vector<std::string>* input_ = nullptr;  // lines of a `<` file, taken from the front
    bool echo_on_ = true;
};

}  // namespace dosgfx
