// The demonstration end to end, as a person runs it: `dosgfx demo` headless
// on both adapters, its texts, its waits for a key (counted by the
// screenshots --shots writes as each wait begins), the picture, the mode it
// leaves, and the screen saver after a minute without a key.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/png_reader.h"
#include "support/run_program.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using test_support::read_png;
using test_support::run_dosgfx;
using test_support::RunResult;
using test_support::TempFolder;

constexpr const char* first_message = "Now, we're going to view a 640x480x256 GIF in SVGA mode";
constexpr const char* no_vesa_message = "VESA support not present. You must load an VESA driver as UNIVESA";
constexpr const char* last_message = "Push any key to return to dos";

struct DemoRun {
    RunResult result;
    std::vector<fs::path> shots;  // one a wait for a key, in order
};

DemoRun run_demo(const TempFolder& folder, std::vector<std::string> args)
{
    args.insert(args.begin(), {"demo", "--headless", "--shots", (folder / "shots").string()});
    DemoRun run{run_dosgfx(args), {}};
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder / "shots", ec))
        run.shots.push_back(entry.path());
    std::sort(run.shots.begin(), run.shots.end());
    return run;
}

// The lines the program printed, without the screenshot notes.
std::vector<std::string> console_lines(const std::string& out)
{
    std::vector<std::string> lines;
    size_t pos = 0;
    while (pos <= out.size()) {
        size_t end = out.find('\n', pos);
        if (end == std::string::npos)
            end = out.size();
        std::string line = out.substr(pos, end - pos);
        if (!line.empty() && !line.starts_with("dosgfx demo:"))
            lines.push_back(line);
        pos = end + 1;
    }
    return lines;
}

bool all_black(const test_support::PngImage& image)
{
    return std::all_of(image.rgb.begin(), image.rgb.end(), [](uint8_t v) { return v == 0; });
}

TEST(Demo, WithTheVbeThreeKeysEndItAndThePictureIsTheViewersPicture)
{
    TempFolder folder("demo");
    DemoRun run = run_demo(folder, {});
    ASSERT_EQ(run.result.status, 0) << run.result.output();
    EXPECT_EQ(console_lines(run.result.out), (std::vector<std::string>{first_message, last_message}));
    ASSERT_EQ(run.shots.size(), 3u) << "after the first message, on the picture, after the last prompt";

    auto message = read_png(run.shots[0]);
    EXPECT_EQ(message.width, 720) << "text mode 03h";
    auto picture = read_png(run.shots[1]);
    ASSERT_EQ(picture.width, 640);
    ASSERT_EQ(picture.height, 480);
    // The viewer draws the same file in the same mode: the same screen.
    RunResult view = run_dosgfx({"view", DOSGFX_SOURCE_DIR "/assets/harley.gif", "--headless", "--mode", "0x101",
                                 "--keys", "Enter", "--shot", (folder / "view.png").string()});
    ASSERT_EQ(view.status, 0) << view.output();
    EXPECT_EQ(picture.rgb, read_png(folder / "view.png").rgb);

    auto end = read_png(run.shots[2]);
    EXPECT_EQ(end.width, 720) << "the mode in force before, text mode 03h, is back";
    EXPECT_EQ(end.height, 400);
}

TEST(Demo, WithoutTheVbeTheVesaMessageAndThreeKeys)
{
    TempFolder folder("demo");
    DemoRun run = run_demo(folder, {"--adapter", "vga"});
    ASSERT_EQ(run.result.status, 0) << run.result.output();
    EXPECT_EQ(console_lines(run.result.out),
              (std::vector<std::string>{first_message, no_vesa_message, last_message}));
    ASSERT_EQ(run.shots.size(), 3u) << "after the first message, after the VESA message, after the last prompt";
    for (const fs::path& shot : run.shots)
        EXPECT_EQ(read_png(shot).width, 720) << shot << ": the mode never changes";
}

TEST(Demo, TheBannerSwitchShowsTheBannerAndWaitsOnceMore)
{
    TempFolder folder("demo");
    DemoRun plain = run_demo(folder, {});
    TempFolder other("demo");
    DemoRun banner = run_demo(other, {"/banner"});  // the switch is found in upper case
    ASSERT_EQ(banner.result.status, 0) << banner.result.output();
    std::vector<std::string> lines = console_lines(banner.result.out);
    ASSERT_EQ(lines.size(), 3u) << banner.result.out;
    EXPECT_EQ(lines[0], "dosgfx graphics and screen library for the host runtime (c) 2026 the dosgfx developers");
    EXPECT_EQ(banner.shots.size(), plain.shots.size() + 1);

    TempFolder third("demo");
    DemoRun other_word = run_demo(third, {"/OTHER"});
    EXPECT_EQ(console_lines(other_word.result.out).size(), 2u) << "another word is no banner switch";
    EXPECT_EQ(other_word.shots.size(), plain.shots.size());
}

TEST(Demo, AMissingPictureLeavesModeTheBlankVbeModeThenFadesAndReturns)
{
    TempFolder folder("demo");
    TempFolder empty_drive("drive");
    DemoRun run = run_demo(folder, {"--drive", empty_drive.path().string()});
    ASSERT_EQ(run.result.status, 0) << run.result.output();
    ASSERT_EQ(run.shots.size(), 3u);
    auto nothing = read_png(run.shots[1]);
    EXPECT_EQ(nothing.width, 640) << "mode 101h all the same";
    EXPECT_TRUE(all_black(nothing)) << "nothing drawn";
    EXPECT_EQ(read_png(run.shots[2]).width, 720);
    EXPECT_EQ(console_lines(run.result.out), (std::vector<std::string>{first_message, last_message}));
}

TEST(Demo, TheToneIsWrittenAsSound)
{
    TempFolder folder("demo");
    DemoRun run = run_demo(folder, {"--wav", (folder / "tone.wav").string()});
    ASSERT_EQ(run.result.status, 0) << run.result.output();
    ASSERT_TRUE(fs::exists(folder / "tone.wav"));
    EXPECT_GT(fs::file_size(folder / "tone.wav"), 44u + 2 * 44100 / 19) << "at least one tick of sound";
}

TEST(Demo, TheScreenSaverComesAfterAMinuteAndTakesItsKey)
{
    // Nobody touches the keyboard for 65 seconds in the first wait: the
    // saver opens boxes (a screenshot at each of its waits), the key at 65 s
    // ends it, and the demonstration still waits for its own key.
    TempFolder folder("demo");
    DemoRun run = run_demo(folder, {"--keys", "wait:65,Enter,wait:1,Enter,wait:1,Enter,wait:1,Enter"});
    ASSERT_EQ(run.result.status, 0) << run.result.output();
    EXPECT_EQ(console_lines(run.result.out), (std::vector<std::string>{first_message, last_message}));
    ASSERT_GT(run.shots.size(), 4u) << "the saver waited for its key too";
    auto first = read_png(run.shots[0]);
    auto saver = read_png(run.shots[1]);
    EXPECT_EQ(saver.width, 720) << "a text-mode saver";
    EXPECT_NE(saver.rgb, first.rgb) << "boxes instead of the message";
    auto picture = read_png(run.shots[run.shots.size() - 2]);
    EXPECT_EQ(picture.width, 640) << "after the saver's key the demonstration went on waiting, then showed the picture";
}

TEST(ScreenSaver, ReasonCodesAndTheScreenPutBack)
{
    // The program's own idle procedure hands every reason code on to the
    // library's saver and notes it; the saver runs inside the program's wait,
    // takes the first key itself, and leaves every cell as it found it.
    TempFolder folder("saver");
    const std::string program =
        "STATIC aCodes := {}\n"
        "PROCEDURE Main()\n"
        "   LOCAL cBefore\n"
        "   SETCOLOR(\"GR+/B\")\n"
        "   @ 5, 10 SAY \"the screen before\"\n"
        "   cBefore := SAVESCREEN(0, 0, MAXROW(), MAXCOL())\n"
        "   DOIDLE(\"LOGSAVER\", 60)\n"
        "   INKEY(0)\n"
        "   ? SAVESCREEN(0, 0, MAXROW(), MAXCOL()) == cBefore, SETCOLOR(), ROW(), COL()\n"
        "   AEVAL(aCodes, {|n| QQOUT(\" \" + LTRIM(STR(n)))})\n"
        "   RETURN\n"
        "PROCEDURE LogSaver(nCode)\n"
        "   AADD(aCodes, nCode)\n"
        "   SCRSAVER(nCode)\n"
        "   RETURN\n";
    folder.write("saver.prg", program);
    RunResult r = run_dosgfx({"run", "--headless", "--drive", folder.path().string(), "--keys",
                              "wait:130,Enter,wait:1,Enter", (folder / "saver.prg").string()},
                             {folder.path()});
    ASSERT_EQ(r.status, 0) << r.output();
    // 1000 at the first idle moment; 0 when 60 seconds passed since that
    // call: the saver runs until its key at 130 s; the second key ends the
    // program's wait before the saver's next turn.
    EXPECT_NE(r.out.find(".T. GR+/B,N/W,N/N,N/N,N/W          5         27 1000 0"), std::string::npos) << r.out;
}

TEST(ScreenSaver, AWaitNoKeyCanEndStillEndsAtItsTime)
{
    // No input at all: the saver comes at 60 s inside the 100-second wait,
    // finds that no key can come, puts the screen back and returns; the wait
    // ends at its time with 0 (it used to open boxes for ever).
    RunResult r = run_dosgfx({"run", "--headless", "-e",
                              "@ 3, 3 SAY \"kept\"\ns := SAVESCREEN()\n"
                              "? INKEY(100), SECONDS() - 28800 >= 99.9, SAVESCREEN() == s, __KEYSLEFT()"},
                             {.timeout_seconds = 60});
    ASSERT_EQ(r.status, 0) << r.output();
    EXPECT_NE(r.out.find("         0 .T. .T. .F."), std::string::npos) << r.out;
}

}  // namespace
