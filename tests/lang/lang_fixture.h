// Running programs of the host language in the test process: on a real
// host over a virtual PC (its console echoed into a string), or on a small
// table of functions of the test's own.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "host/host.h"
#include "lang/host_functions.h"
#include "lang/program.h"
#include "pc/machine.h"
#include "rtl/builtins.h"

namespace dosgfx::testing_lang {

struct RunResult {
    std::string out;    // the console's lines
    std::string error;  // the error as `dosgfx run` prints it, or ""
};

// Runs `files` (name, text) on a fresh host; `args` reach the start routine.
// `drive` is the folder of drive C: (the working folder when empty).
// `library_form` is the compiled form of its library files (Program::load).
inline RunResult run_on_host(const std::vector<lang::SourceFile>& files, const std::vector<std::string>& args = {},
                             const std::filesystem::path& drive = {}, std::string_view library_form = {})
{
    RunResult r;
    std::ostringstream echo;
    {
        pc::Machine machine;
        HostConfig config;
        if (!drive.empty())
            config.drive_c = drive;
        config.echo_console = true;
        config.echo_stream = &echo;
        Host host(machine, config);
        register_builtins(host);
        lang::HostFunctions functions(host);
        try {
            std::unique_ptr<lang::Program> program = lang::Program::load(files, functions, {}, library_form);
            program->run(args);
        } catch (const lang::LangError& e) {
            r.error = e.format();
        }
        host.flush_console();
    }
    lang::release_program_cycles();
    r.out = echo.str();
    return r;
}

inline RunResult run_on_host(const std::string& source)
{
    return run_on_host({{"t.prg", source}});
}

// A table of functions: each call is recorded; F gives its argument count,
// ID its first argument, BOOM the host's error, LIST its arguments as an
// array, QOUT/QQOUT write to `out`.
class TestFunctions : public lang::Functions {
public:
    struct Call {
        std::string name;
        std::vector<Value> args;
    };
    std::vector<Call> calls;
    std::string out;

    const void* find(std::string_view name) override
    {
        static const char* const known[] = {"F", "ID", "BOOM", "LIST", "QOUT", "QQOUT", "STOP"};
        for (const char* k : known)
            if (name == k)
                return k;
        auto it = defined_.find(std::string(name));
        return it == defined_.end() ? nullptr : &it->second;
    }
    Value call(const void* function, const std::vector<Value>& args) override
    {
        for (auto& [name, f] : defined_)
            if (&f == function)
                return f(args);
        std::string name = static_cast<const char*>(function);
        calls.push_back({name, args});
        if (name == "BOOM")
            throw HostError("memory exhausted");
        if (name == "STOP")
            throw StopRun{};
        if (name == "ID")
            return args.empty() ? Value() : args[0];
        if (name == "LIST")
            return Value::array(args);
        if (name == "QOUT" || name == "QQOUT") {
            if (name == "QOUT")
                out += "\n";
            for (size_t i = 0; i < args.size(); ++i)
                out += (i ? " " : "") + std::string(args[i].is_string() ? args[i].as_string() : "?");
            return Value();
        }
        return Value::integer(static_cast<int64_t>(args.size()));
    }
    void define(std::string_view name, std::function<Value(const std::vector<Value>&)> function) override
    {
        defined_[std::string(name)] = std::move(function);
    }

private:
    std::map<std::string, std::function<Value(const std::vector<Value>&)>> defined_;
};

}  // namespace dosgfx::testing_lang
