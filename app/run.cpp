// dosgfx run: a host program from its .prg files or from -e, loaded by the
// language and run on a session's host.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "app/commands.h"
#include "app/input_file.h"
#include "app/library_program.h"
#include "app/session.h"
#include "app/window.h"
#include "host/ascii.h"
#include "host/host_impl.h"
#include "host/run_clock.h"
#include "host/value.h"
#include "lang/host_functions.h"
#include "lang/program.h"
#include "pc/display.h"
#include "pc/png.h"

namespace dosgfx {

namespace {

// Programs are small; anything this large is not one. The cap holds for a
// pipe or a device too: the text is read in pieces and refused as soon as
// it passes the cap, whatever its size claims to be.
constexpr size_t max_program_bytes = 16 << 20;

bool read_text(const std::filesystem::path& path, std::string* text, std::string* error)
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
    text->clear();
    char buffer[65536];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        text->append(buffer, static_cast<size_t>(in.gcount()));
        if (text->size() > max_program_bytes) {
            *error = "too large for a program (more than 16 MB)";
            return false;
        }
    }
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

// A header's file in `folder`: the name as written (a DOS name's '\\'
// read as '/'), else the one file there whose name differs only in case,
// as DOS sees names.
std::optional<std::filesystem::path> header_in(const std::filesystem::path& folder, std::string name)
{
    std::replace(name.begin(), name.end(), '\\', '/');
    std::filesystem::path path = folder / name;
    std::error_code ec;
    if (std::filesystem::is_regular_file(path, ec))
        return path;
    std::filesystem::path parent = path.parent_path();
    std::string wanted = ascii_lower(path.filename().string());
    if (wanted.empty() || !std::filesystem::is_directory(parent.empty() ? "." : parent, ec))
        return std::nullopt;
    for (const auto& entry : std::filesystem::directory_iterator(parent.empty() ? "." : parent, ec)) {
        if (ascii_lower(entry.path().filename().string()) == wanted && entry.is_regular_file(ec))
            return entry.path();
    }
    return std::nullopt;
}

// Headers a program includes with #include "x.ch": next to the file that
// includes them, then in the -I folders in their order.
lang::HeaderReader header_reader(const std::vector<std::string>& include_dirs)
{
    return [include_dirs](const std::string& name, const std::string& from) -> std::optional<std::string> {
        std::optional<std::filesystem::path> path = header_in(std::filesystem::path(from).parent_path(), name);
        for (size_t i = 0; !path && i < include_dirs.size(); ++i)
            path = header_in(include_dirs[i], name);
        if (!path)
            return std::nullopt;
        std::string text;
        std::string error;
        if (!read_text(*path, &text, &error))
            return std::nullopt;
        return text;
    };
}

// The program's files as the options name them; false (with the message
// given) when one cannot be read.
bool read_program(const Options& options, std::vector<lang::SourceFile>& files)
{
    lang::SourceEncoding encoding = lang::SourceEncoding::guess;
    if (!options.encoding.empty())
        encoding = *lang::source_encoding_named(options.encoding);
    if (options.statements) {
        files.push_back({"-e", *options.statements});
        files.back().encoding = encoding;
        return true;
    }
    for (const std::string& path : options.positional) {
        lang::SourceFile file{path, {}};
        file.encoding = encoding;
        std::string error;
        if (const std::string problem = input_file_problem(path, true); !problem.empty()) {
            report("dosgfx " + options.command + ": " + problem);
            return false;
        }
        if (!read_text(path, &file.text, &error)) {
            report("dosgfx " + options.command + ": cannot read " + path + ": " + error);
            return false;
        }
        files.push_back(std::move(file));
    }
    return true;
}

// run --preprocess: each file as the preprocessor makes it.
int print_preprocessed(const std::vector<lang::SourceFile>& files, const lang::HeaderReader& read_header)
{
    for (const lang::SourceFile& file : files) {
        try {
            std::string text = lang::preprocessed_source(file, read_header, [](const std::string& line) {
                std::cout << line << '\n';
            });
            if (files.size() > 1)
                std::cout << "// " << file.name << '\n';
            std::cout << text;
        } catch (const lang::LangError& e) {
            report(e.format());
            return 1;
        }
    }
    std::cout.flush();
    return 0;
}

}  // namespace

int command_check(const Options& options)
{
    std::vector<lang::SourceFile> files;
    if (!read_program(options, files))
        return 1;
    Options headless = options;
    headless.display = DisplayChoice::headless;
    std::unique_ptr<Session> session;
    try {
        SessionSetup setup;
        setup.start_up = false;
        session = std::make_unique<Session>(headless, setup);
    } catch (const SessionError& e) {
        report(std::string("dosgfx check: ") + e.what());
        return 1;
    }
    lang::HostFunctions functions(session->host());
    std::vector<lang::LangError> errors = lang::check_program(with_library_procedures(std::move(files)), functions,
                                                              header_reader(options.include_dirs), options.link);
    for (const lang::LangError& e : errors)
        report(e.format());
    lang::release_program_cycles();
    return errors.empty() ? 0 : 1;
}

int command_run(const Options& options)
{
    std::vector<lang::SourceFile> files;
    if (!read_program(options, files))
        return 1;
    if (options.preprocess)
        return print_preprocessed(files, header_reader(options.include_dirs));
    set_value_memory_limit(options.memory_mb << 20);

    std::unique_ptr<Session> session;
    try {
        SessionSetup setup;
        setup.start_up = false;  // the program runs INIT$ itself, with its first argument
        setup.terminal_screen = true;
        setup.title = "dosgfx run " + (options.statements ? std::string("-e") : files.front().name);
        session = std::make_unique<Session>(options, setup);
    } catch (const SessionError& e) {
        report(std::string("dosgfx run: ") + e.what());
        return 1;
    } catch (const StopRun&) {
        return 0;  // the window was closed while starting up
    }

    Host& host = session->host();
    if (options.shots) {
        std::error_code ec;
        std::filesystem::create_directories(*options.shots, ec);
        if (ec) {
            report("dosgfx run: cannot make the folder " + *options.shots + ": " + ec.message());
            return 1;
        }
    }
    int waits = 0;
    if (options.shots) {
        pc::Machine& machine = session->machine();
        const bool quiet = session->on_terminal_screen();  // the terminal shows the screen itself
        host.impl().keywait.set_wait_observer([&, quiet] {
            char name[32];
            std::snprintf(name, sizeof name, "wait-%02d.png", ++waits);
            const std::filesystem::path path = std::filesystem::path(*options.shots) / name;
            const pc::Image image = pc::render_display(machine.vga(), machine.clock().now());
            host.flush_console();
            if (!pc::write_png(image, path.string()))
                report("dosgfx run: cannot write the screenshot " + path.string());
            else if (!quiet)
                std::fprintf(stderr, "dosgfx run: screenshot written to %s\n", path.string().c_str());
        });
    }
    lang::HostFunctions functions(host);
    int status = 0;
    // A .prg of drive C: run by name from the command interpreter: loaded
    // and run on the same host; its error ends it alone, shown on the
    // screen as the interpreter goes on.
    host.set_program_runner([&host, &functions](const std::string& dos_name, const std::vector<std::string>& args) {
        std::string text;
        std::string error;
        const auto path = host.impl().drive.resolve(dos_name);
        if (!path || !read_text(*path, &text, &error))
            return;
        try {
            std::unique_ptr<lang::Program> inner = lang::Program::load({{dos_name, text}}, functions, {});
            inner->run(args);
        } catch (const lang::LangError& e) {
            host.call("QOUT", {Value::string(e.format())});
        }
    });
    std::string error;
    {
        std::unique_ptr<lang::Program> program;
        try {
            program = lang::Program::load(with_library_procedures(std::move(files)), functions, header_reader(options.include_dirs),
                                          library_procedures_form());
        } catch (const lang::LangError& e) {
            session->leave_terminal_screen();
            report(e.format());
            return 1;
        }
        try {
            program->run(options.program_args, host_run_setup());
            status = host.exit_status();
        } catch (const lang::LangError& e) {
            session->leave_terminal_screen();
            report(e.format());
            error = e.format();
            status = 1;
        } catch (const CancelRun& c) {
            session->leave_terminal_screen();
            error = cancel_message(c);
            report(error);
            status = 1;
        } catch (const StopRun&) {
            host.end_program();
            return 0;  // the window was closed
        }
        // The tables still open are closed while the program's functions
        // (an index key's UPPER) are all there.
        try {
            if (host.has_function("DBCLOSEALL"))
                host.call("DBCLOSEALL", {});
        } catch (const HostError& e) {
            report(std::string("dosgfx run: closing the tables: ") + e.what());
            status = 1;
        }
        host.end_program();
    }
    host.impl().keywait.set_wait_observer(nullptr);
    lang::release_program_cycles();
    std::cout.flush();
    std::fflush(stdout);
    session->show_end(error);
    return status;
}

}  // namespace dosgfx
