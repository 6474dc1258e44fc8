// Whole runs of the program from the shell's point of view: start, run one
// statement headless, exit. Each iteration starts the built dosgfx and then
// Lua 5.4's interpreter (`lua5.4 -e 'print(1)'`, when it is installed) one
// after the other, so both meet the same machine load; the iteration's time
// is dosgfx's, and the counters give Lua's time and the ratio of the two.
// Repeated, with the medians reported. The goal: dosgfx at most 3x Lua.
//
//   build/bench_startup
//   DOSGFX_BENCH_BINARY=old/dosgfx build/bench_startup   (another build)
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace {

// Runs a program with its output to /dev/null and no display; the seconds
// it took from start to exit, or a negative number when it failed.
double run_seconds(const std::vector<std::string>& argv)
{
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<char*> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        if (!entry.starts_with("DISPLAY=") && !entry.starts_with("WAYLAND_DISPLAY="))
            env.push_back(*e);
    }
    env.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// DOSGFX_BENCH_BINARY names another build of the program (an older one, to
// compare).
std::string dosgfx_binary()
{
    const char* other = std::getenv("DOSGFX_BENCH_BINARY");
    return other && *other ? other : DOSGFX_BINARY;
}

const std::vector<std::string> dosgfx_run = {dosgfx_binary(), "run", "--headless", "-e", "? 1"};
const std::vector<std::string> lua_run = {"lua5.4", "-e", "print(1)"};

void Startup_RunOneStatementBesideLua(benchmark::State& state)
{
    const bool have_lua = run_seconds(lua_run) >= 0;
    double lua_total = 0;
    double dosgfx_total = 0;
    for (auto _ : state) {
        const double dosgfx = run_seconds(dosgfx_run);
        if (dosgfx < 0) {
            state.SkipWithError("dosgfx run -e '? 1' failed");
            return;
        }
        state.SetIterationTime(dosgfx);
        dosgfx_total += dosgfx;
        if (have_lua)
            lua_total += run_seconds(lua_run);
    }
    if (have_lua && state.iterations() > 0) {
        const double n = static_cast<double>(state.iterations());
        state.counters["lua_ms"] = lua_total / n * 1e3;
        state.counters["dosgfx_ms"] = dosgfx_total / n * 1e3;
        state.counters["x_lua"] = dosgfx_total / lua_total;
    }
}
BENCHMARK(Startup_RunOneStatementBesideLua)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(40)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

// The same without Lua beside it: the program's own start-up and exit.
void Startup_HelpOnly(benchmark::State& state)
{
    const std::vector<std::string> help = {dosgfx_binary(), "--help"};
    for (auto _ : state) {
        const double t = run_seconds(help);
        if (t < 0) {
            state.SkipWithError("dosgfx --help failed");
            return;
        }
        state.SetIterationTime(t);
    }
}
BENCHMARK(Startup_HelpOnly)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
BENCHMARK_MAIN();
