// FLIPLAY on hand-made files: the walk over frames and chunks (good files
// and a table of bad structures), passes with and without a ring frame, the
// file's speed in virtual time, a key, the screens it draws in, and what it
// leaves alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fli_fixture.h"
#include "host/host_impl.h"
#include "pc/keyboard.h"
#include "pc/machine.h"

namespace flitest {
namespace {

using dosgfx::Value;
using giftest::GifMachine;
using giftest::Screen;

// The magic decides how the speed is counted and which chunk types are accepted; animation() also
// lays out the speed field by it.
constexpr uint16_t fli = 0xAF11;
constexpr uint16_t flc = 0xAF12;

// A full frame of one colour index, with the index's colour set.
Bytes solid_frame(uint32_t width, uint32_t height, uint8_t index, bool with_colour = true)
{
    std::vector<Bytes> chunks;
    // The colour goes before the pixels, and its red is the index itself (in 6 bits), so the DAC
    // shows which frame set the entry.
    if (with_colour)
        chunks.push_back(chunk(11, one_colour(index, index & 63, 10, 20)));
    chunks.push_back(chunk(15, brun_fill(width, height, index)));
    return frame(chunks);
}

// Hashes the rows with nothing between them, as FliPlay::rectangle() collects them, so the result
// does not depend on the screen's pitch.
std::string solid_hash(uint32_t width, uint32_t height, uint8_t index)
{
    return sha256_hex(Bytes(static_cast<size_t>(width) * height, index));
}

// Frames of colours 1, 2, 3, and (when asked) the ring frame back to 1.
Bytes three_frames(bool ring, Header h = {})
{
    // Stays 3 with a ring frame too: the header does not count that frame, so the file then has
    // one record more than it says.
    h.frames = 3;
    std::vector<Bytes> records = {solid_frame(h.width, h.height, 1), solid_frame(h.width, h.height, 2),
                                  solid_frame(h.width, h.height, 3)};
    if (ring)
        records.push_back(solid_frame(h.width, h.height, 1));
    return animation(h, records);
}

struct Played {
    Value result;
    std::vector<Shown> shown;
};

// Width, height and pitch go only to the recorder, which uses them to find the frame on the
// screen; FLIPLAY takes its size from the file. The pitch must therefore match the screen selected
// before the call. Values in `extra` follow the file name as arguments.
Played play(GifMachine& m, const Bytes& file, uint32_t width, uint32_t height, uint32_t pitch = 320,
            std::vector<Value> extra = {})
{
    m.write_file("A.FLI", file);
    FliPlay p(m);
    Value result = p.play("A.FLI", width, height, pitch, std::move(extra));
    // Checked on each play through this helper, so the plays that fail must release what they took
    // as well.
    m.expect_nothing_held("after FLIPLAY");
    return {result, p.shown()};
}

TEST(FliPlayer, ShowsEachFrameAndTheRingFrame)
{
    GifMachine m;
    m.select(Screen::mode13);
    m.scramble_dac();
    // Taken after the scramble, as the state that entries the file does not set must still have at
    // the end.
    const Bytes before = m.dac();
    const Played p = play(m, three_frames(true), 320, 200);
    ASSERT_TRUE(p.result.as_logical());
    ASSERT_EQ(p.shown.size(), 4u);
    const uint8_t expected[] = {1, 2, 3, 1};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(p.shown[i].pixels, solid_hash(320, 200, expected[i])) << "frame " << i;
    // Entries 1 to 3 are the file's colours; the others keep the DAC's.
    Bytes after = m.dac();
    // Three bytes an entry: entry 1 is at 3 to 5 and entry 3 at 9 to 11.
    EXPECT_EQ((Bytes{after[3], after[4], after[5], after[9], after[10], after[11]}), (Bytes{1, 10, 20, 3, 10, 20}));
    // Puts the old values back in entries 1 to 3, so that one comparison covers the rest of the
    // DAC.
    for (size_t i = 3; i < 12; ++i)
        after[i] = before[i];
    EXPECT_EQ(after, before);
}

// Frames without colour chunks leave the DAC alone.
TEST(FliPlayer, NoColourChunkNoDacLoad)
{
    GifMachine m;
    m.select(Screen::mode13);
    m.scramble_dac();
    const Bytes before = m.dac();
    Header h;
    h.width = 32;
    h.height = 4;
    const Played p = play(m, animation(h, {frame({chunk(15, brun_fill(32, 4, 7))})}), 32, 4);
    EXPECT_TRUE(p.result.as_logical());
    EXPECT_EQ(m.dac(), before);
    // Interrupt 10h function 0x1012 loads a block of DAC registers and 0x1017 reads one. The count
    // of loads tells a DAC left alone from one rewritten with the same values, which the
    // comparison above cannot.
    const std::vector<uint16_t> functions = m.functions();
    EXPECT_EQ(std::count(functions.begin(), functions.end(), 0x1012), 0);
    EXPECT_EQ(std::count(functions.begin(), functions.end(), 0x1017), 1);
}

// Round again: on from frame 1 after the ring frame, from frame 0 without one.
TEST(FliPlayer, TimesPlaysTheAnimationAgain)
{
    struct Case {
        const char* name;
        Bytes file;
        int times;
        std::vector<uint8_t> colours;
    };
    Header single;
    // With a ring frame the first pass shows 3 + 1 frames and each further one 3, since the ring
    // frame already stands for frame 0: two passes give 7. Without one it is 3 a pass. In the file
    // of one frame the ring frame has its own colour, which shows that later passes repeat the
    // ring frame and not frame 0.
    const std::vector<Case> cases = {
        {"ring", three_frames(true), 2, {1, 2, 3, 1, 2, 3, 1}},
        {"no_ring", three_frames(false), 2, {1, 2, 3, 1, 2, 3}},
        {"one_frame_and_ring", animation(single, {solid_frame(320, 200, 4), solid_frame(320, 200, 5)}), 3,
         {4, 5, 5, 5}},
        {"times_0_is_once", three_frames(true), 0, {1, 2, 3, 1}},
        {"negative_times_is_once", three_frames(false), -4, {1, 2, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GifMachine m;
        m.select(Screen::mode13);
        const Played p = play(m, c.file, 320, 200, 320, {Value::integer(c.times)});
        EXPECT_TRUE(p.result.as_logical());
        ASSERT_EQ(p.shown.size(), c.colours.size());
        for (size_t i = 0; i < c.colours.size(); ++i)
            EXPECT_EQ(p.shown[i].pixels, solid_hash(320, 200, c.colours[i])) << "frame " << i;
    }
}

// FLI speeds count 1/70 s, FLC speeds milliseconds.
TEST(FliPlayer, FramesComeAtTheFilesSpeed)
{
    struct Case {
        uint16_t magic;
        uint32_t speed;
        // The distance between frames in PIT cycles, at 1193182 a second: 7/70 s is 119318 and 40
        // ms is 47727.
        uint64_t cycles;
    };
    for (const Case& c : {Case{fli, 7, 119318}, Case{flc, 40, 47727}, Case{fli, 0, 0}}) {
        SCOPED_TRACE(c.speed);
        GifMachine m;
        m.select(Screen::mode13);
        Header h;
        h.magic = c.magic;
        h.speed = c.speed;
        h.width = 64;
        h.height = 8;
        const Played p = play(m, three_frames(true, h), 64, 8);
        ASSERT_EQ(p.shown.size(), 4u);
        // Starts at 1 because a gap needs a frame before it. The ring frame is timed like the
        // others.
        for (size_t i = 1; i < p.shown.size(); ++i) {
            const uint64_t gap = p.shown[i].time - p.shown[i - 1].time;
            // Within the clock's reading and polling steps.
            EXPECT_LE(gap > c.cycles ? gap - c.cycles : c.cycles - gap, 1000u) << "frame " << i;
        }
    }
}

// With no key to come, the waits between frames let their polls' time pass
// at once: every frame is shown at the same virtual time as when polling
// through the wait, a scripted key ends the play at the same frame, and the
// keyboard BIOS is asked a small part as often.
TEST(FliPlayer, WaitsWithNoKeyToComePassAtOnceWithTheTimesOfPolling)
{
    struct Case {
        const char* name;
        uint16_t magic;
        uint32_t speed;
        int times;
        uint64_t key_at;  // a scripted Esc at this time; 0 none
        bool waits;       // whether frames come early enough to wait at all
    };
    const Case cases[] = {
        {"fli_speed_7", fli, 7, 3, 0, true},
        {"flc_40_ms", flc, 40, 2, 0, true},
        {"flc_1_ms_frames_late", flc, 1, 2, 0, false},
        {"fli_slow_across_ticks", fli, 200, 1, 0, true},
        {"a_key_midway", fli, 20, 5, 500000, true},
    };
    struct Run {
        std::vector<uint64_t> times;
        bool result = false;
        uint64_t end = 0;
        uint64_t polls = 0;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto run = [&](bool skip) {
            GifMachine m;
            m.host().impl().keywait.set_skip_empty_polls(skip);
            m.select(Screen::mode13);
            if (c.key_at != 0) {
                const uint64_t offset = c.key_at - m.machine().clock().now();
                m.machine().keyboard().add_source(
                    std::make_shared<pc::KeyScript>(std::vector<pc::ScriptedKey>{{offset, 0x011B}}));
            }
            Run r;
            auto original = std::make_shared<pc::InterruptTable>(m.machine().interrupts());
            m.machine().interrupts().set(0x16, [&r, original](pc::Regs& regs) {
                ++r.polls;
                original->dispatch(0x16, regs);
            });
            Header h;
            h.magic = c.magic;
            h.speed = c.speed;
            h.width = 64;
            h.height = 8;
            const Played p = play(m, three_frames(true, h), 64, 8, 320, {Value::integer(c.times)});
            for (const Shown& s : p.shown)
                r.times.push_back(s.time);
            r.result = p.result.as_logical();
            r.end = m.machine().clock().now();
            return r;
        };
        const Run polled = run(false);
        const Run skipped = run(true);
        EXPECT_EQ(skipped.times, polled.times);
        EXPECT_EQ(skipped.result, polled.result);
        EXPECT_EQ(skipped.end, polled.end);
        EXPECT_EQ(polled.result, c.key_at == 0);
        if (c.waits)
            EXPECT_LT(skipped.polls * 20, polled.polls) << skipped.polls << " polls against " << polled.polls;
        else
            EXPECT_EQ(skipped.polls, polled.polls);
    }
}

TEST(FliPlayer, AKeyEndsThePlayAndIsTaken)
{
    GifMachine m;
    m.select(Screen::mode13);
    // The key waits in the buffer before the play starts. The first frame is shown all the same,
    // and the play ends before the second.
    ASSERT_TRUE(m.machine().keyboard().store(0x011B));  // Esc
    const Played p = play(m, three_frames(true), 320, 200);
    EXPECT_FALSE(p.result.as_logical());
    EXPECT_EQ(p.shown.size(), 1u);
    pc::Regs regs;
    // Function 1 of interrupt 16h only looks for a key without taking it, and sets the zero flag
    // when none is waiting.
    regs.ax = 0x0100;
    m.machine().interrupt(0x16, regs);
    EXPECT_TRUE(regs.zf()) << "the key is still waiting";
}

// The frame goes to the top left of the screen of the current mode, and
// nothing else of video memory changes.
TEST(FliPlayer, DrawsOnlyTheFramesRectangle)
{
    struct Case {
        const char* name;
        Screen screen;
        uint16_t width, height;
        uint32_t pitch;
        bool fits;
    };
    // The 333 x 300 frame reaches byte 299 * 800 + 332 = 239532, far past one 64 KB window, so
    // drawing it needs the bank switched on the way. The last two are larger than their screen and
    // must be refused whole, not clipped.
    const Case cases[] = {
        {"small_in_mode_13h", Screen::mode13, 100, 50, 320, true},
        {"full_width_in_101h", Screen::vbe101, 640, 480, 640, true},
        {"rows_across_windows_in_103h", Screen::vbe103, 333, 300, 800, true},
        {"too_tall_for_mode_13h", Screen::mode13, 320, 240, 320, false},
        {"too_wide_for_101h", Screen::vbe101, 800, 10, 640, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GifMachine m;
        m.select(c.screen);
        const Bytes before = m.screen();
        Header h;
        h.magic = flc;
        h.width = c.width;
        h.height = c.height;
        const Played p = play(m, animation(h, {solid_frame(c.width, c.height, 9)}), c.width, c.height, c.pitch);
        EXPECT_EQ(p.result.as_logical(), c.fits);
        const Bytes after = m.screen();
        size_t changed_outside = 0, wrong_inside = 0;
        for (size_t i = 0; i < after.size(); ++i) {
            // For a frame that does not fit no byte counts as inside, so the entire screen must be
            // as it was.
            const bool inside = c.fits && i / c.pitch < c.height && i % c.pitch < c.width;
            if (inside)
                wrong_inside += after[i] != 9;
            else
                changed_outside += after[i] != before[i];
        }
        EXPECT_EQ(changed_outside, 0u);
        EXPECT_EQ(wrong_inside, 0u);
    }
}

TEST(FliPlayer, NeedsA256ColourMode)
{
    GifMachine m;
    // Mode 3 is a text mode. The file is a good one, so only the mode can be the reason for .F.
    // here.
    m.int10(0x0003);
    const Played p = play(m, three_frames(true), 320, 200);
    EXPECT_FALSE(p.result.as_logical());
    EXPECT_TRUE(p.shown.empty());
}

// Bad structure ends the play with .F.; the frame being decoded when it is
// found is shown as far as it got.
TEST(FliPlayer, BadStructureEndsWithFalse)
{
    const Bytes good = solid_frame(320, 200, 1);
    auto with_size = [](Bytes record, uint32_t size) {
        for (int i = 0; i < 4; ++i)
            record[i] = static_cast<uint8_t>(size >> (8 * i));
        return record;
    };
    Header fli1;
    Header flc1;
    flc1.magic = flc;
    Header wide = flc1;
    wide.width = 4096;
    Header zero_width = fli1;
    zero_width.width = 0;
    Header zero_height = fli1;
    zero_height.height = 0;
    Header deep = flc1;
    deep.depth = 16;
    Header two = fli1;
    two.frames = 2;
    Header bad_magic = fli1;
    bad_magic.magic = 0xAF13;
    // The good frame less its last ten bytes (copied, not resized: GCC 12 at
    // -O3 takes a shrinking resize for a fill of a huge size and warns).
    Bytes chunk_past_frame(good.begin(), good.end() - 10);
    chunk_past_frame = with_size(chunk_past_frame, static_cast<uint32_t>(chunk_past_frame.size()));
    const Bytes two_chunks_counted = [&] {
        Bytes f = frame({chunk(13, {})});
        f[6] = 2;
        return f;
    }();

    struct Case {
        const char* name;
        Bytes file;
        size_t frames_shown;
    };
    const std::vector<Case> cases = {
        {"frame_size_0", animation(fli1, {with_size(good, 0)}), 0},
        {"frame_size_below_its_header", animation(fli1, {with_size(good, 15)}), 0},
        {"frame_past_the_file", animation(fli1, {with_size(good, static_cast<uint32_t>(good.size() + 1))}), 1},
        {"chunk_size_0", animation(fli1, {frame({with_size(chunk(13, {}), 0)})}), 1},
        {"chunk_past_its_frame", animation(fli1, {chunk_past_frame}), 1},
        {"chunk_header_past_its_frame", animation(fli1, {two_chunks_counted}), 1},
        {"unknown_chunk_type", animation(fli1, {frame({chunk(99, {1, 2, 3})})}), 1},
        {"flc_chunk_in_an_fli_file", animation(fli1, {frame({chunk(7, {0, 0})})}), 1},
        {"width_past_the_screen", animation(wide, {good}), 0},
        {"width_0", animation(zero_width, {good}), 0},
        {"height_0", animation(zero_height, {good}), 0},
        {"depth_16", animation(deep, {good}), 0},
        {"unknown_magic", animation(bad_magic, {good}), 0},
        {"fewer_frames_than_the_header_says", animation(two, {good}), 1},
        {"unknown_record_in_place_of_a_frame", animation(two, {good, frame({}, 0x1234)}), 1},
        {"header_cut_short", Bytes(100, 0x11), 0},
        {"empty_file", {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GifMachine m;
        m.select(Screen::mode13);
        const Played p = play(m, c.file, 320, 200);
        ASSERT_TRUE(p.result.is_logical());
        EXPECT_FALSE(p.result.as_logical());
        EXPECT_EQ(p.shown.size(), c.frames_shown);
    }
}

// What a good file may hold besides frames of the chunks above.
TEST(FliPlayer, PassesOverWhatIsNotShown)
{
    Header flc1;
    flc1.magic = flc;
    // Holds a chunk of type 99, which ends the play when it is in a frame. The file plays only if
    // the record is passed over whole, its chunks unread.
    Bytes prefix = frame({chunk(99, {1, 2, 3, 4})}, 0xF100);
    const Bytes stamp = chunk(18, Bytes(40, 7));
    struct Case {
        const char* name;
        Bytes file;
        size_t frames_shown;
    };
    Header empty_frames;
    empty_frames.frames = 3;
    // A frame without chunks changes nothing but still counts as shown, so 3 are recorded. The
    // last two cases have something else where a ring frame could be, and the play must end there
    // with .T. and no extra frame.
    const std::vector<Case> cases = {
        {"flc_prefix_record", animation(flc1, {prefix, solid_frame(320, 200, 1)}), 1},
        {"flc_stamp_chunk", animation(flc1, {frame({stamp, chunk(15, brun_fill(320, 200, 1))})}), 1},
        {"frames_without_chunks", animation(empty_frames, {solid_frame(320, 200, 1), frame({}), frame({})}), 3},
        {"bytes_after_the_last_frame", animation(flc1, {solid_frame(320, 200, 1), Bytes(10, 0xAB)}), 1},
        {"other_record_after_the_last_frame", animation(flc1, {solid_frame(320, 200, 1), frame({}, 0xF1FB)}), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GifMachine m;
        m.select(Screen::mode13);
        const Played p = play(m, c.file, 320, 200);
        EXPECT_TRUE(p.result.as_logical());
        ASSERT_EQ(p.shown.size(), c.frames_shown);
        // The last frame shown must still be the solid picture, so what was passed over has drawn
        // nothing on it.
        EXPECT_EQ(p.shown.back().pixels, solid_hash(320, 200, 1));
    }
}

TEST(FliPlayer, BlackAndCopyChunks)
{
    GifMachine m;
    m.select(Screen::mode13);
    Header h;
    h.frames = 2;
    h.width = 16;
    h.height = 2;
    Bytes pixels(32);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<uint8_t>(i * 3);
    // Type 16 holds the pixels uncompressed, 16 * 2 = 32 bytes, and type 13 has no data and clears
    // the frame to index 0. The black frame comes second, so it has to erase pixels that are not
    // 0.
    const Played p = play(m, animation(h, {frame({chunk(16, pixels)}), frame({chunk(13, {})})}), 16, 2);
    EXPECT_TRUE(p.result.as_logical());
    ASSERT_EQ(p.shown.size(), 2u);
    EXPECT_EQ(p.shown[0].pixels, sha256_hex(pixels));
    EXPECT_EQ(p.shown[1].pixels, sha256_hex(Bytes(32, 0)));
}

TEST(FliPlayer, AFileThatIsNotThere)
{
    GifMachine m;
    m.select(Screen::mode13);
    // Uses FliPlay directly, since the play() helper would first write a file.
    FliPlay p(m);
    EXPECT_FALSE(p.play("NONE.FLI", 320, 200, 320).as_logical());
    // Without a file name the call must also give .F. and not raise an error.
    EXPECT_FALSE(m.call("FLIPLAY", {}).as_logical());
    m.expect_nothing_held("after FLIPLAY");
}

}  // namespace
}  // namespace flitest
