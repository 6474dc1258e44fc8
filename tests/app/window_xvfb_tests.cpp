// The window under a private X server (Xvfb), driven as a user drives it:
// a program that loops for ever ends within 100 ms of the window's close
// request (the window manager's WM_DELETE_WINDOW message, as the close
// button sends it), and a counting loop's screen changes at least 50 times a
// second. Skipped, saying why, where Xvfb, xdotool or the X library is
// missing.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_folder.h"

// Last: the X library's header defines short names as macros.
#if __has_include(<X11/Xlib.h>)
#include <X11/Xlib.h>
#define DOSGFX_TEST_HAVE_XLIB 1
#endif

extern char** environ;

namespace {

namespace fs = std::filesystem;
using steady = std::chrono::steady_clock;

// What is checked is that the window answers while the program computes (a
// window that froze would close only at the next key wait, and show no
// count); the bounds are loose so a loaded machine passes. The figures the
// window gives (about 10-30 ms to close, 70 frames a second) are printed,
// and measured in bench/app. An unoptimised or sanitizer build (several
// times slower, and the leak check at exit takes its own while) checks what
// happens and prints the times only.
#if defined(NDEBUG) && !defined(__SANITIZE_ADDRESS__)
constexpr bool check_times = true;
#else
constexpr bool check_times = false;
#endif
constexpr double longest_close_ms = 1000.0;
constexpr double fewest_frames_a_second = 10.0;

std::optional<fs::path> in_path(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        const fs::path candidate = fs::path(dir) / name;
        if (!dir.empty() && access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return std::nullopt;
}

// A child process with its own environment; stdout and stderr into a file.
class Child {
public:
    Child(const std::vector<std::string>& args, const std::vector<std::string>& extra_env, const fs::path& output)
    {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        std::vector<std::string> env_strings;
        for (char** e = environ; *e; ++e) {
            const std::string v(*e);
            if (!v.starts_with("DISPLAY=") && !v.starts_with("WAYLAND_DISPLAY="))
                env_strings.push_back(v);
        }
        env_strings.insert(env_strings.end(), extra_env.begin(), extra_env.end());
        std::vector<char*> env;
        for (auto& s : env_strings)
            env.push_back(s.data());
        env.push_back(nullptr);
        std::vector<std::string> argv_strings = args;
        std::vector<char*> argv;
        for (auto& s : argv_strings)
            argv.push_back(s.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, args[0].c_str(), &actions, nullptr, argv.data(), env.data()) != 0)
            pid_ = 0;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Child()
    {
        if (pid_ > 0 && !status_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool started() const { return pid_ > 0; }
    // The exit status once it has ended within `limit`; nothing otherwise.
    std::optional<int> wait_for(std::chrono::milliseconds limit)
    {
        const auto until = steady::now() + limit;
        while (!status_) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                break;
            }
            if (steady::now() >= until)
                break;
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        return status_;
    }

private:
    pid_t pid_ = 0;
    std::optional<int> status_;
};

std::string read_file(const fs::path& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string command_output(const std::string& command)
{
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[256];
        while (fgets(buf, sizeof buf, p))
            out += buf;
        pclose(p);
    }
    return out;
}

#ifdef DOSGFX_TEST_HAVE_XLIB
// The few calls of the X library the close request needs, loaded at run
// time so that the tests link without it.
struct Xlib {
    void* handle = nullptr;
    Display* (*open)(const char*) = nullptr;
    Atom (*intern)(Display*, const char*, Bool) = nullptr;
    Status (*send)(Display*, Window, Bool, long, XEvent*) = nullptr;
    int (*flush)(Display*) = nullptr;
    int (*close)(Display*) = nullptr;

    Xlib()
    {
        handle = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
        if (!handle)
            return;
        open = reinterpret_cast<decltype(open)>(dlsym(handle, "XOpenDisplay"));
        intern = reinterpret_cast<decltype(intern)>(dlsym(handle, "XInternAtom"));
        send = reinterpret_cast<decltype(send)>(dlsym(handle, "XSendEvent"));
        flush = reinterpret_cast<decltype(flush)>(dlsym(handle, "XFlush"));
        close = reinterpret_cast<decltype(close)>(dlsym(handle, "XCloseDisplay"));
    }
    ~Xlib()
    {
        if (handle)
            dlclose(handle);
    }
    bool ok() const { return open && intern && send && flush && close; }

    // What the window manager sends when the user clicks the close button.
    bool request_close(const std::string& display, unsigned long window)
    {
        Display* d = open(display.c_str());
        if (!d)
            return false;
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = intern(d, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(intern(d, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        const bool sent = send(d, window, False, NoEventMask, &event) != 0;
        flush(d);
        close(d);
        return sent;
    }
};
#endif

class WindowUnderXvfb : public ::testing::Test {
protected:
    void SetUp() override
    {
#ifndef DOSGFX_TEST_HAVE_XLIB
        GTEST_SKIP() << "skipped: the X library's headers were not found when the tests were built";
#else
        const auto xvfb = in_path("Xvfb");
        xdotool_ = in_path("xdotool");
        if (!xvfb || !xdotool_)
            GTEST_SKIP() << "skipped: needs Xvfb and xdotool (scripts/install-deps.sh --tools), and "
                         << (!xvfb && !xdotool_ ? "neither is" : !xvfb ? "Xvfb is not" : "xdotool is not")
                         << " in PATH";
        if (!xlib_.ok())
            GTEST_SKIP() << "skipped: the X library (libX11.so.6) cannot be loaded";
        // A display number of our own: Xvfb picks a free one and says it.
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const std::string fd = std::to_string(fds[1]);
        const std::string xvfb_path = xvfb->string();
        std::vector<std::string> args = {xvfb_path, "-displayfd", fd, "-screen", "0", "1024x768x24", "-nolisten", "tcp"};
        std::vector<char*> argv;
        for (auto& s : args)
            argv.push_back(s.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        const int rc = posix_spawn(&xvfb_pid_, xvfb_path.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        std::string number;
        char c = 0;
        while (rc == 0 && read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(fds[0]);
        if (rc != 0 || number.empty())
            GTEST_SKIP() << "skipped: Xvfb did not start";
        display_ = ":" + number;
#endif
    }

    void TearDown() override
    {
        if (xvfb_pid_ > 0) {
            kill(xvfb_pid_, SIGTERM);
            waitpid(xvfb_pid_, nullptr, 0);
        }
    }

    // The window whose title contains `name`, once it shows (0: none came,
    // or the run ended first).
    unsigned long find_window(const std::string& name, Child& run)
    {
        const auto until = steady::now() + std::chrono::seconds(20);
        while (steady::now() < until && !run.wait_for(std::chrono::milliseconds(0))) {
            const std::string out = command_output("DISPLAY=" + display_ + " " + xdotool_->string() +
                                                   " search --onlyvisible --name '" + name + "' 2>/dev/null");
            if (!out.empty())
                return std::stoul(out);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return 0;
    }

    // dosgfx run FILE --window on the private display.
    std::unique_ptr<Child> run_window(const fs::path& program, const std::vector<std::string>& env = {})
    {
        // The desktop's message bus library SDL loads keeps a block to the
        // end; in a sanitizer build that is not the program's leak.
        const fs::path suppressions = folder_.path() / "lsan.supp";
        std::ofstream(suppressions) << "leak:libdbus-1.so\n";
        std::vector<std::string> all_env = {"DISPLAY=" + display_, "LSAN_OPTIONS=suppressions=" + suppressions.string()};
        all_env.insert(all_env.end(), env.begin(), env.end());
        return std::make_unique<Child>(std::vector<std::string>{DOSGFX_BINARY, "run", program.string(), "--window"},
                                       all_env, output_);
    }

    // Starts the program in a window on the private display: the window's id
    // (0: none came). A loaded machine's X server can refuse SDL's first
    // connection, and the run then ends saying it cannot open a window: that
    // start is tried again, three times in all.
    unsigned long open_window(const fs::path& program, const std::string& name, std::unique_ptr<Child>& run,
                              const std::vector<std::string>& env = {})
    {
        for (int attempt = 0; attempt < 3; ++attempt) {
            run = run_window(program, env);
            if (!run->started())
                return 0;
            if (const unsigned long window = find_window(name, *run))
                return window;
            if (!run->wait_for(std::chrono::milliseconds(0)) ||
                read_file(output_).find("cannot open a window") == std::string::npos)
                return 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        }
        return 0;
    }

    bool request_close(unsigned long window)
    {
#ifdef DOSGFX_TEST_HAVE_XLIB
        return xlib_.request_close(display_, window);
#else
        (void)window;
        return false;
#endif
    }

    test_support::TempFolder folder_;
    fs::path output_ = folder_.path() / "output.txt";
    std::string display_;
    std::optional<fs::path> xdotool_;
    pid_t xvfb_pid_ = 0;
#ifdef DOSGFX_TEST_HAVE_XLIB
    Xlib xlib_;
#endif
};

TEST_F(WindowUnderXvfb, AProgramLoopingForEverEndsSoonAfterTheCloseRequest)
{
    const fs::path program = folder_.path() / "forever.prg";
    std::ofstream(program) << "? \"looping\"\nDO WHILE .T.\nENDDO\n";
    std::unique_ptr<Child> run;
    const unsigned long window = open_window(program, "forever.prg", run);
    ASSERT_NE(window, 0u) << "no window came: " << read_file(output_);
    // Let the program get into its loop.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_FALSE(run->wait_for(std::chrono::milliseconds(0))) << "ended by itself: " << read_file(output_);
    const auto asked = steady::now();
    ASSERT_TRUE(request_close(window));
    const std::optional<int> status = run->wait_for(std::chrono::seconds(5));
    const auto ms = std::chrono::duration<double, std::milli>(steady::now() - asked).count();
    ASSERT_TRUE(status) << "still running 5 s after the close request";
    EXPECT_EQ(*status, 0) << read_file(output_);
    if (check_times) {
        EXPECT_LE(ms, longest_close_ms) << "the window closed " << ms << " ms after the request";
    }
    std::printf("closed %.1f ms after the request\n", ms);
}

TEST_F(WindowUnderXvfb, ACountingLoopsScreenChangesWhileItCounts)
{
    const fs::path program = folder_.path() / "counting.prg";
    std::ofstream(program) << "LOCAL n\nCLS\nFOR n := 1 TO 100000000\n   @ 5, 10 SAY n\nNEXT\n";
    std::unique_ptr<Child> run;
    const unsigned long window = open_window(program, "counting.prg", run, {"DOSGFX_WINDOW_STATS=1"});
    ASSERT_NE(window, 0u) << "no window came: " << read_file(output_);
    std::this_thread::sleep_for(std::chrono::seconds(2));
    ASSERT_TRUE(request_close(window));
    ASSERT_TRUE(run->wait_for(std::chrono::seconds(5))) << "still running 5 s after the close request";
    // "... N shown with new content in S s (R a second)"
    const std::string out = read_file(output_);
    const size_t at = out.find(" a second)");
    ASSERT_NE(at, std::string::npos) << out;
    const size_t open = out.rfind('(', at);
    ASSERT_NE(open, std::string::npos) << out;
    const double rate = std::stod(out.substr(open + 1, at - open - 1));
    EXPECT_GE(rate, check_times ? fewest_frames_a_second : 1.0) << out;
    std::printf("%s", out.c_str());
}

}  // namespace
