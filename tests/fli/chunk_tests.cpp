// The chunk decoders on hand-made chunks: each case a chunk, the frame it is
// decoded into (filled with a marker first, with guard bytes past its end)
// and the bytes that must change; every other byte, the guard included, must
// keep the marker.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "fli_fixture.h"
#include "support/library_fixture.h"
#include "graphics/flc_chunks.h"
#include "graphics/fli.h"

namespace flitest {
namespace {

// No value that the tables expect to be written equals it, so a byte a decoder fails to write
// differs from the expected one and is seen.
constexpr uint8_t marker = 0xEE;
// The decoders are told the size without these bytes, or in the palette's case no size at all, so
// a write up to 64 bytes past the end lands here and fails the comparison instead of corrupting
// the heap.
constexpr uint32_t guard = 64;

Bytes rep(uint32_t n, uint8_t v)
{
    // Parentheses matter here: with braces the vector would hold the two values n and v instead of
    // n copies of v.
    return Bytes(n, v);
}
Bytes seq(uint32_t n, uint8_t first)
{
    Bytes b(n);
    for (uint32_t i = 0; i < n; ++i)
        b[i] = static_cast<uint8_t>(first + i);
    return b;
}
Bytes cat(std::initializer_list<Bytes> parts)
{
    // The parts are joined in the order given. A braced part such as {1, 0x80} becomes a Bytes of
    // those two values, which lets a case put a short header before generated data.
    Bytes b;
    for (const auto& p : parts)
        b.insert(b.end(), p.begin(), p.end());
    return b;
}

// A stretch of bytes the decoder must change, `at` being the offset from the start of the frame or
// palette. Writes are applied in list order, so where two overlap the later one wins, as it does
// when a row overwrites what the row before it ran into.
struct Write {
    uint32_t at;
    Bytes bytes;
};

enum class Decoder : uint8_t { brun, lc, word_delta };

// The table fills this by position, so the order of the fields is part of the table's format.
// Width comes last so that the rows can leave it out and take 320.
struct PixelCase {
    const char* name;
    Decoder decoder;
    Bytes chunk;
    uint16_t lines = 1;      // byte-run only
    uint32_t pitch = 320;
    // The size the decoder is told. The buffer itself is longer by the guard.
    uint32_t frame_size = 64000;
    std::vector<Write> writes;
    uint32_t width = 320;    // word delta only
};

// 200 rows of one packet each, a run of 1 of the row's number.
Bytes two_hundred_rows()
{
    Bytes b;
    // Packet count 1, size 1, then the value. Row 199 is the last, so the row number still fits a
    // byte.
    for (uint32_t r = 0; r < 200; ++r)
        b.insert(b.end(), {1, 1, static_cast<uint8_t>(r)});
    return b;
}
std::vector<Write> two_hundred_writes()
{
    std::vector<Write> w;
    // The last write is at 320 * 199 = 63680, inside the default frame of 64000 bytes.
    for (uint32_t r = 0; r < 200; ++r)
        w.push_back({320 * r, {static_cast<uint8_t>(r)}});
    return w;
}

// Sizes are signed bytes, and their sign means the opposite in the first two formats. In byte-run
// 0xFE is -2 and copies two bytes, so {2, 0xFE, 4, 5, 3, 6} gives 4 5 6 6 6. In line-compressed
// data 0xFE repeats the next byte twice. Word delta counts in words: size 1 copies two bytes and
// 0xFE writes the pair 7, 8 twice. Its line word 0xFFFE skips two lines, and 0x802A puts 0x2A in
// the row's last pixel, byte 2 * 320 + 319 = 959.
const PixelCase pixel_cases[] = {
    // Byte-run: per row a packet count, then S >= 0 repeats, S < 0 copies.
    {"brun_row_with_no_packets_untouched_next_row_320_on", Decoder::brun, {0, 1, 2, 7}, 2, 320, 64000,
     {{320, {7, 7}}}},
    {"brun_size_0_consumes_its_value", Decoder::brun, {2, 0, 9, 1, 5}, 1, 320, 64000, {{0, {5}}}},
    {"brun_size_7f_repeats_127_times", Decoder::brun, {1, 0x7F, 3}, 1, 320, 64000, {{0, rep(127, 3)}}},
    {"brun_size_80_copies_128_bytes", Decoder::brun, cat({{1, 0x80}, seq(128, 1)}), 1, 320, 64000,
     {{0, seq(128, 1)}}},
    {"brun_copy_then_repeat", Decoder::brun, {2, 0xFE, 4, 5, 3, 6}, 1, 320, 64000, {{0, {4, 5, 6, 6, 6}}}},
    {"brun_runs_past_the_row_go_on_into_the_next", Decoder::brun,
     {4, 100, 1, 100, 1, 100, 1, 100, 1, 1, 10, 2}, 2, 320, 64000,
     {{0, rep(400, 1)}, {320, rep(10, 2)}}},
    {"brun_short_row_next_row_still_320_on", Decoder::brun, {1, 10, 1, 1, 10, 2}, 2, 320, 64000,
     {{0, rep(10, 1)}, {320, rep(10, 2)}}},
    {"brun_200_lines_row_r_at_320r", Decoder::brun, two_hundred_rows(), 200, 320, 64000, two_hundred_writes()},
    {"brun_packet_count_obeyed_extra_bytes_are_the_next_row", Decoder::brun, {1, 2, 3, 1, 1, 4}, 2, 320, 64000,
     {{0, {3, 3}}, {320, {4}}}},
    {"brun_pitch_128", Decoder::brun, {1, 1, 7, 1, 1, 8}, 2, 128, 256, {{0, {7}}, {128, {8}}}},
    {"brun_lines_0_changes_nothing", Decoder::brun, {1, 5, 9}, 0, 320, 64000, {}},
    {"brun_run_cut_at_the_frame_end", Decoder::brun, {1, 1, 1, 1, 20, 2}, 2, 320, 330, {{0, {1}}, {320, rep(10, 2)}}},
    {"brun_copy_cut_at_the_frame_end", Decoder::brun, cat({{1, 0xF0}, seq(16, 1)}), 1, 320, 5, {{0, seq(5, 1)}}},
    {"brun_rows_past_the_frame_not_decoded", Decoder::brun, {1, 2, 1, 1, 2, 2}, 2, 320, 320, {{0, {1, 1}}}},
    {"brun_copy_past_the_chunk_end_ends_it", Decoder::brun, {2, 1, 7, 0xFB, 1, 2, 3}, 1, 320, 64000, {{0, {7}}}},
    {"brun_size_without_value_ends_it", Decoder::brun, {2, 1, 7, 3}, 1, 320, 64000, {{0, {7}}}},
    {"brun_missing_rows_end_it", Decoder::brun, {1, 1, 7}, 3, 320, 64000, {{0, {7}}}},

    // Line-compressed: first line, line count, per row packets of a skip and
    // a size, S > 0 copies, S < 0 repeats.
    {"lc_first_line_10_at_byte_3200", Decoder::lc, {10, 0, 1, 0, 1, 0, 1, 9}, 0, 320, 64000, {{3200, {9}}}},
    {"lc_skip_255_then_size_1_column_255", Decoder::lc, {0, 0, 1, 0, 1, 255, 1, 4}, 0, 320, 64000, {{255, {4}}}},
    {"lc_size_0_consumes_nothing_further", Decoder::lc, {0, 0, 1, 0, 2, 0, 0, 3, 1, 6}, 0, 320, 64000,
     {{3, {6}}}},
    {"lc_size_ff_repeats_once", Decoder::lc, {0, 0, 1, 0, 1, 0, 0xFF, 5}, 0, 320, 64000, {{0, {5}}}},
    {"lc_size_80_repeats_128_times", Decoder::lc, {0, 0, 1, 0, 1, 0, 0x80, 5}, 0, 320, 64000, {{0, rep(128, 5)}}},
    {"lc_skips_count_from_the_previous_packet_end", Decoder::lc, {0, 0, 1, 0, 2, 2, 2, 1, 2, 1, 0xFE, 8}, 0, 320,
     64000, {{2, {1, 2}}, {5, {8, 8}}}},
    {"lc_rows_f_to_f_plus_n_minus_1", Decoder::lc, {1, 0, 2, 0, 1, 0, 1, 1, 1, 4, 1, 2}, 0, 320, 64000,
     {{320, {1}}, {644, {2}}}},
    {"lc_row_with_no_packets_untouched", Decoder::lc, {0, 0, 2, 0, 0, 1, 0, 1, 3}, 0, 320, 64000, {{320, {3}}}},
    {"lc_runs_past_the_row_go_on", Decoder::lc, {0, 0, 1, 0, 1, 250, 0x9C, 7}, 0, 320, 64000, {{250, rep(100, 7)}}},
    {"lc_line_count_0_changes_nothing", Decoder::lc, {0, 0, 0, 0, 1, 0, 1, 9}, 0, 320, 64000, {}},
    {"lc_pitch_640", Decoder::lc, {2, 0, 1, 0, 1, 0, 1, 9}, 0, 640, 2000, {{1280, {9}}}},
    {"lc_first_line_past_the_frame_changes_nothing", Decoder::lc, {0xFF, 0xFF, 1, 0, 1, 0, 1, 9}, 0, 320, 64000,
     {}},
    {"lc_repeat_cut_at_the_frame_end", Decoder::lc, {0, 0, 1, 0, 1, 0, 0x80, 5}, 0, 320, 100, {{0, rep(100, 5)}}},
    {"lc_copy_past_the_chunk_end_ends_it", Decoder::lc, {0, 0, 1, 0, 2, 0, 1, 7, 0, 4, 1, 2}, 0, 320, 64000,
     {{0, {7}}}},
    {"lc_header_cut_short_changes_nothing", Decoder::lc, {0, 0, 1}, 0, 320, 64000, {}},

    // Word delta (FLC): line words, packets of a skip and a size in words.
    {"word_delta_copy_and_repeat", Decoder::word_delta, {1, 0, 2, 0, 1, 1, 5, 6, 2, 0xFE, 7, 8}, 0, 320, 64000,
     {{1, {5, 6}}, {5, {7, 8, 7, 8}}}},
    {"word_delta_skip_lines_and_last_pixel", Decoder::word_delta,
     {1, 0, 0xFE, 0xFF, 0x2A, 0x80, 1, 0, 0, 1, 3, 4}, 0, 320, 64000, {{640, {3, 4}}, {959, {0x2A}}}},
    {"word_delta_skipped_lines_not_counted", Decoder::word_delta, {2, 0, 1, 0, 0, 1, 1, 1, 0xFF, 0xFF, 1, 0, 0, 1, 2, 2},
     0, 320, 64000, {{0, {1, 1}}, {640, {2, 2}}}},
    {"word_delta_repeat_cut_at_the_frame_end", Decoder::word_delta, {1, 0, 1, 0, 0, 0xFD, 1, 2}, 0, 320, 5,
     {{0, {1, 2, 1, 2, 1}}}},
    {"word_delta_undefined_word_ends_it", Decoder::word_delta, {2, 0, 1, 0, 0, 1, 1, 1, 0, 0x40, 1, 0, 0, 1, 2, 2}, 0,
     320, 64000, {{0, {1, 1}}}},
};

// gtest lists a parameter by its bytes (pointers among them) unless it has a
// print of its own: the name keeps the test's name the same from run to run.
void PrintTo(const PixelCase& c, std::ostream* os) { *os << c.name; }

class PixelChunks : public ::testing::TestWithParam<PixelCase> {};

TEST_P(PixelChunks, ChangeExactlyTheirBytes)
{
    const PixelCase& c = GetParam();
    // Marked all over, guard included, so that a byte written by mistake is seen wherever in the
    // buffer it falls.
    Bytes frame(c.frame_size + guard, marker);
    // Copied while the frame still holds nothing but the marker. The case's writes then make it
    // the full picture the decoder must leave, and a case without writes expects no change at all.
    Bytes expected = frame;
    // The offsets are not checked against the buffer, so a case's writes must fit in its frame
    // size plus the guard.
    for (const auto& w : c.writes)
        std::copy(w.bytes.begin(), w.bytes.end(), expected.begin() + w.at);
    // The chunk alone in a buffer of its own size, so reading past it is a
    // fault the sanitizers see.
    const Bytes chunk = c.chunk;
    // Byte-run data does not say how many rows it has, so the line count is passed in. The other
    // two read theirs from the chunk, and word delta also takes the width.
    switch (c.decoder) {
    case Decoder::brun:
        // The limit passed is c.frame_size, not frame.size(). With the latter the guard would
        // count as frame and the cases cut at the frame end would fail.
        dosgfx::fli_decode_brun(chunk.data(), static_cast<uint32_t>(chunk.size()), frame.data(), c.frame_size, c.lines,
                                c.pitch);
        break;
    case Decoder::lc:
        dosgfx::fli_decode_lc(chunk.data(), static_cast<uint32_t>(chunk.size()), frame.data(), c.frame_size, c.pitch);
        break;
    case Decoder::word_delta:
        dosgfx::flc_decode_word_delta(chunk.data(), static_cast<uint32_t>(chunk.size()), frame.data(), c.frame_size,
                                      c.width, c.pitch);
        break;
    }
    // Stops at the first difference, so a decoder that goes wrong early reports one offset and not
    // thousands.
    for (size_t i = 0; i < frame.size(); ++i)
        if (frame[i] != expected[i]) {
            ADD_FAILURE() << "byte " << i << " is " << int(frame[i]) << ", expected " << int(expected[i]);
            break;
        }
}

// The suite's full name becomes Table/PixelChunks, which keeps it apart from the plain PixelChunks
// test below. The case name is used as the test's name, so it must be unique in the table and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, PixelChunks, ::testing::ValuesIn(pixel_cases),
                         [](const auto& test) { return std::string(test.param.name); });

// The FLI routines take 320 as their pitch when none is given.
TEST(PixelChunks, RowsAre320BytesApartByDefault)
{
    // Both chunks skip row 0 and put one byte at the start of row 1, so the byte lands at 320 only
    // if the default pitch is right. The second decoder works on the same frame and must replace
    // the 3 with a 4, so the first one's result cannot pass for its own.
    Bytes frame(64000, marker);
    const Bytes brun = {0, 1, 1, 3};
    dosgfx::fli_decode_brun(brun.data(), 4, frame.data(), 64000, 2);
    EXPECT_EQ(frame[320], 3);
    const Bytes lc = {1, 0, 1, 0, 1, 0, 1, 4};
    dosgfx::fli_decode_lc(lc.data(), 8, frame.data(), 64000);
    EXPECT_EQ(frame[320], 4);
}

// Colour chunks into a palette: the 768 bytes and a guard after them.
struct ColourCase {
    const char* name;
    Bytes chunk;
    // Entry n starts at byte 3 * n.
    std::vector<Write> writes;  // offsets in the palette
    bool levels_256 = false;    // FLC type 4: 8-bit levels stored as value / 4
};

Bytes triples(uint32_t count, uint8_t first)
{
    // The mask keeps the values in the DAC's 6 bits. An entry depends only on `first` and its own
    // number, so triples(2, 10) is the beginning of triples(4, 10), which the case of dropped
    // entries relies on.
    Bytes b;
    for (uint32_t i = 0; i < count; ++i)
        b.insert(b.end(), {static_cast<uint8_t>((first + i) & 63), static_cast<uint8_t>((first + 2 * i) & 63),
                           static_cast<uint8_t>((first + 3 * i) & 63)});
    return b;
}

// A packet is a skip, a count and the colours, and the skip counts from the entry after the last
// one set. After entry 0 the next is 1, and a skip of 2 leads to entry 3, byte 9. From entry 254 a
// count of 4 keeps only 254 and 255, bytes 762 to 767. After entry 200 a skip of 100 leads to 301,
// so that packet is dropped. A packet cut short by the chunk's end sets none of its entries, even
// those whose bytes are there.
const ColourCase colour_cases[] = {
    {"count_0_sets_256_entries", cat({{1, 0, 0, 0}, triples(256, 1)}), {{0, triples(256, 1)}}},
    {"packet_count_0_changes_nothing", {0, 0, 0, 1, 9, 9, 9}, {}},
    {"skip_2_after_entry_0_sets_entry_3", {2, 0, 0, 1, 1, 2, 3, 2, 1, 4, 5, 6}, {{0, {1, 2, 3}}, {9, {4, 5, 6}}}},
    {"values_stored_unscaled", {1, 0, 5, 1, 0x3F, 0x40, 0xFF}, {{15, {0x3F, 0x40, 0xFF}}}},
    {"entries_past_255_dropped", cat({{1, 0, 254, 4}, triples(4, 10)}), {{762, Bytes(triples(2, 10))}}},
    {"skips_past_255_drop_the_packet", {2, 0, 200, 1, 1, 1, 1, 100, 1, 2, 2, 2}, {{600, {1, 1, 1}}}},
    {"packet_past_the_chunk_end_ends_it", {2, 0, 0, 1, 1, 2, 3, 0, 2, 4, 5, 6}, {{0, {1, 2, 3}}}},
    {"256_levels_divided_by_4", {1, 0, 1, 1, 0xFF, 0x80, 0x07}, {{3, {0x3F, 0x20, 0x01}}}, true},
};

// Must stay in the namespace of ColourCase, since gtest finds it by the type of its argument.
void PrintTo(const ColourCase& c, std::ostream* os) { *os << c.name; }

class ColourChunks : public ::testing::TestWithParam<ColourCase> {};

TEST_P(ColourChunks, SetExactlyTheirEntries)
{
    const ColourCase& c = GetParam();
    // The routines get only a pointer to the palette, so they must keep to 768 bytes by
    // themselves. The guard shows when they do not.
    Bytes palette(768 + guard, marker);
    Bytes expected = palette;
    for (const auto& w : c.writes)
        std::copy(w.bytes.begin(), w.bytes.end(), expected.begin() + w.at);
    const Bytes chunk = c.chunk;
    if (c.levels_256)
        dosgfx::flc_color256_to_palette(chunk.data(), static_cast<uint32_t>(chunk.size()), palette.data());
    else
        dosgfx::fli_color_to_palette(chunk.data(), static_cast<uint32_t>(chunk.size()), palette.data());
    EXPECT_EQ(palette, expected);
}

INSTANTIATE_TEST_SUITE_P(Table, ColourChunks, ::testing::ValuesIn(colour_cases),
                         [](const auto& test) { return std::string(test.param.name); });

// To the DAC: the write index before every colour, then its three values;
// the index's low 8 bits only.
TEST(ColourToDac, SetsTheIndexBeforeEveryColourAndWraps)
{
    using dosgfx::testing::out8;
    dosgfx::testing::LibraryFixture f;
    // Entries 254 and 255, then 256 and 257 (DAC 0 and 1), then 301 (DAC 45)
    // after a skip of 43.
    const Bytes chunk = {2, 0, 254, 4, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 43, 1, 13, 14, 15};
    // Tracing is on only around the call, so accesses made by the setup or by reading the DAC
    // later do not get into the comparison.
    f.io().clear_trace();
    f.io().set_tracing(true);
    dosgfx::fli_color_to_dac(chunk.data(), static_cast<uint32_t>(chunk.size()));
    f.io().set_tracing(false);
    const auto trace = dosgfx::testing::untimed(f.io().trace());
    // Port 0x3C8 takes the write index and 0x3C9 the colour values. The skip of 43 counts from
    // 258, giving 301, whose low 8 bits are 45. The same entries would be dropped when decoding
    // into a palette; here they wrap.
    const std::vector<pc::IoAccess> expected = {
        out8(0x3C8, 254), out8(0x3C9, 1),  out8(0x3C9, 2),  out8(0x3C9, 3),  out8(0x3C8, 255), out8(0x3C9, 4),
        out8(0x3C9, 5),   out8(0x3C9, 6),  out8(0x3C8, 0),  out8(0x3C9, 7),  out8(0x3C9, 8),   out8(0x3C9, 9),
        out8(0x3C8, 1),   out8(0x3C9, 10), out8(0x3C9, 11), out8(0x3C9, 12), out8(0x3C8, 45),  out8(0x3C9, 13),
        out8(0x3C9, 14),  out8(0x3C9, 15),
    };
    EXPECT_EQ(trace, expected);
    const auto dac = f.dac();
    // The DAC's own contents confirm the wrap: entry 0 holds the colour sent as 256, and entry 45,
    // at byte 135, the one sent as 301.
    EXPECT_EQ((std::array<uint8_t, 3>{dac[0], dac[1], dac[2]}), (std::array<uint8_t, 3>{7, 8, 9}));
    EXPECT_EQ((std::array<uint8_t, 3>{dac[135], dac[136], dac[137]}), (std::array<uint8_t, 3>{13, 14, 15}));
}

TEST(ColourToDac, CutChunkAndNoPacketsWriteNothing)
{
    dosgfx::testing::LibraryFixture f;
    // No packets, then a packet of two colours with bytes for one, then a chunk too short for its
    // packet count. For the second even the index write must be missing, so the packet's length
    // has to be checked before the first port is touched.
    for (const Bytes& chunk : {Bytes{0, 0, 0, 1, 1, 2, 3}, Bytes{1, 0, 0, 2, 1, 2, 3}, Bytes{1}}) {
        f.io().clear_trace();
        f.io().set_tracing(true);
        dosgfx::fli_color_to_dac(chunk.data(), static_cast<uint32_t>(chunk.size()));
        f.io().set_tracing(false);
        EXPECT_TRUE(f.io().trace().empty());
    }
}

}  // namespace
}  // namespace flitest
