// dosgfx run: a host program from a file or from -e, run by the statement
// interpreter on a session's host.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

#include "app/commands.h"
#include "app/session.h"
#include "app/window.h"
#include "host/interpreter.h"

namespace dosgfx {

namespace {

// Programs are small; anything this large is not one.
constexpr std::streamoff max_program_bytes = 16 << 20;

bool read_program(const std::string& path, std::string* text, std::string* error)
{
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        *error = "is a folder";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *error = std::strerror(errno);
        return false;
    }
    in.seekg(0, std::ios::end);
    std::streamoff size = in.tellg();
    if (size > max_program_bytes) {
        *error = "too large for a program";
        return false;
    }
    in.seekg(0, std::ios::beg);
    text->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) {
        *error = "read error";
        return false;
    }
    return true;
}

void report(const std::string& line)
{
    std::cout.flush();
    std::fflush(stdout);
    std::fprintf(stderr, "%s\n", line.c_str());
}

}  // namespace

int command_run(const Options& options)
{
    std::string source;
    std::string file_label;
    if (options.statements) {
        source = *options.statements;
        file_label = "-e";
    } else {
        file_label = options.positional.at(0);
        std::string error;
        if (!read_program(file_label, &source, &error)) {
            report("dosgfx run: cannot read " + file_label + ": " + error);
            return 1;
        }
    }

    // Parse before anything boots, so a typing error shows at once.
    Program program;
    try {
        program = parse_program(source);
    } catch (const ScriptError& e) {
        report(e.format(file_label));
        return 1;
    }

    std::unique_ptr<Session> session;
    try {
        SessionSetup setup;
        setup.title = "dosgfx run " + (options.statements ? std::string("-e") : file_label);
        session = std::make_unique<Session>(options, setup);
    } catch (const SessionError& e) {
        report(std::string("dosgfx run: ") + e.what());
        return 1;
    } catch (const StopRun&) {
        return 0;  // the window was closed while starting up
    }

    Host& host = session->host();
    Interpreter interpreter(CallTarget{
        [&host](std::string_view name) { return host.has_function(name); },
        [&host](std::string_view name, const std::vector<Value>& args) { return host.call(name, args); }});
    try {
        interpreter.run(program);
    } catch (const ScriptError& e) {
        report(e.format(file_label));
        return 1;
    } catch (const StopRun&) {
        return 0;  // the window was closed
    }
    std::cout.flush();
    std::fflush(stdout);
    if (session->windowed()) {
        session->window()->set_title("dosgfx: the program has ended; press a key or close the window");
        session->linger();
    }
    return 0;
}

}  // namespace dosgfx
