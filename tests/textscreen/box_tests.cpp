// OTHERBOX and GROWBOX called by name, the screen compared cell by cell
// (character and attribute) with the screen each test expects.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "box_fixture.h"
#include "host/host_api.h"
#include "pc/pit.h"

namespace dosgfx::testing {
namespace {

using namespace std::string_literals;

constexpr double cycles_per_unit = pc::bios_tick_cycles / 256.0;
constexpr uint8_t default_colour = 0x07;  // W/N, the host's colour at the start

double units_between(uint64_t from, uint64_t to)
{
    return static_cast<double>(to - from) / cycles_per_unit;
}

// The cells of a box area a blanking step has reached: buffer index j (row
// by row from the top-left cell) with j mod steps <= last_step.
void blank_steps(Screen& s, int top, int left, int bottom, int right, int steps, int last_step, uint8_t fill)
{
    const int width = right - left + 1;
    for (int r = top; r <= bottom; ++r)
        for (int c = left; c <= right; ++c)
            if (((r - top) * width + (c - left)) % steps <= last_step)
                s.put(r, c, ' ', fill);
}

TEST(OtherBox, NoParametersBlankTheWholeScreenInTenTimedStepsThenFrameIt)
{
    BoxFixture f;
    StepWatch watch(f);
    const uint64_t start = f.now();
    EXPECT_EQ(f.call("OTHERBOX"), nil());
    const uint64_t end = f.now();

    Screen expected;
    blank_steps(expected, 0, 0, 24, 79, 1, 0, 0x00);
    expected.frame(0, 0, 24, 79, single_frame, default_colour);
    EXPECT_SCREEN(f.dump(), expected);

    // The watch sees the screen after steps 1 to 9 (after the tenth comes
    // the frame, with no reading between): 200 more cells each time.
    const auto& seen = watch.seen();
    ASSERT_EQ(seen.size(), 9u);
    for (size_t i = 0; i < seen.size(); ++i) {
        Screen step = pattern_screen();
        blank_steps(step, 0, 0, 24, 79, 10, static_cast<int>(i), 0x00);
        EXPECT_SCREEN(seen[i].screen, step) << "after step " << i;
    }
    // A wait of 100 units before each step, the first included: step i
    // shows about (i + 1) x 100 units after the call began.
    for (size_t i = 0; i < seen.size(); ++i)
        EXPECT_NEAR(units_between(start, seen[i].time), 100.0 * static_cast<double>(i + 1), 1.5) << "step " << i;
    EXPECT_NEAR(units_between(start, end), 1000.0, 1.5);
}

struct PatternCase {
    const char* name;
    int top, left, bottom, right;
    int steps, delay;
    uint8_t fill;
};

void PrintTo(const PatternCase& c, std::ostream* os)
{
    *os << c.name;
}

class BlankingPattern : public ::testing::TestWithParam<PatternCase> {};

// Each step writes the whole area back with one more share of its cells
// blanked; after the last every cell is a blank in the fill attribute.
TEST_P(BlankingPattern, EachStepAddsItsShareAfterItsWait)
{
    const PatternCase& c = GetParam();
    BoxFixture f;
    StepWatch watch(f);
    const uint64_t start = f.now();
    f.call("OTHERBOX", {num(c.top), num(c.left), num(c.bottom), num(c.right), nil(), nil(), nil(), nil(),
                        num(c.steps), num(c.delay), num(c.fill)});
    const uint64_t end = f.now();

    Screen expected = pattern_screen();
    blank_steps(expected, c.top, c.left, c.bottom, c.right, 1, 0, c.fill);
    expected.frame(c.top, c.left, c.bottom, c.right, single_frame, default_colour);
    EXPECT_SCREEN(f.dump(), expected);

    const int cells = (c.bottom - c.top + 1) * (c.right - c.left + 1);
    const int changing_steps = std::min(c.steps, cells);
    const auto& seen = watch.seen();
    // Steps past the number of cells change nothing the watch could see.
    ASSERT_EQ(seen.size(), static_cast<size_t>(changing_steps - (changing_steps == c.steps ? 1 : 0)));
    for (size_t i = 0; i < seen.size(); ++i) {
        Screen step = pattern_screen();
        blank_steps(step, c.top, c.left, c.bottom, c.right, c.steps, static_cast<int>(i), c.fill);
        EXPECT_SCREEN(seen[i].screen, step) << "after step " << i;
        EXPECT_NEAR(units_between(start, seen[i].time), 10.0 * c.delay * static_cast<double>(i + 1), 1.5) << "step " << i;
    }
    // Every step waits, those that change nothing too.
    EXPECT_NEAR(units_between(start, end), 10.0 * c.delay * c.steps, 1.5);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, BlankingPattern,
    ::testing::Values(
        // 5 divides the width of 20: vertical stripes, columns left + i, left + i + 5, ...
        PatternCase{"StepsDivideTheWidth", 2, 5, 7, 24, 5, 3, 0x1F},
        // 7 does not: the pattern shifts from row to row.
        PatternCase{"StepsDoNotDivideTheWidth", 2, 5, 7, 24, 7, 2, 0x4E},
        PatternCase{"OneStepAfterOneWait", 10, 10, 14, 30, 1, 5, 0x70},
        // Six cells, twelve steps: the last six wait and write the area back unchanged.
        PatternCase{"MoreStepsThanCells", 20, 70, 21, 72, 12, 1, 0x2A}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(OtherBox, StepCountsOutsideOneTo32767BlankNothingAndWaitNothing)
{
    for (int steps : {0, 32768, -1, -32768}) {
        BoxFixture f;
        const uint64_t start = f.now();
        f.call("OTHERBOX", {num(3), num(4), num(9), num(20), nil(), nil(), nil(), nil(), num(steps), num(10), num(0x1F)});
        EXPECT_LT(units_between(start, f.now()), 1.0) << steps;
        Screen expected = pattern_screen();
        expected.frame(3, 4, 9, 20, single_frame, default_colour);
        EXPECT_SCREEN(f.dump(), expected) << "steps " << steps;
    }
}

TEST(OtherBox, TheDelayIsTensOfUnitsKeptIn16Bits)
{
    struct Case {
        Value delay;
        double units;  // per step
    };
    const Case cases[] = {{num(0), 0}, {num(3), 30}, {num(-1), 65526}, {str("x"), 0}, {nil(), 100}};
    for (const Case& c : cases) {
        BoxFixture f;
        const uint64_t start = f.now();
        f.call("OTHERBOX", {num(1), num(1), num(2), num(2), nil(), nil(), nil(), nil(), num(2), c.delay});
        // Within a unit of the waits, and each wait's last reading on top.
        const double units = units_between(start, f.now());
        EXPECT_GE(units, 2 * c.units - 1) << show(c.delay);
        EXPECT_LE(units, 2 * c.units + 2.5) << show(c.delay);
    }
}

struct ShadowCase {
    const char* name;
    int top, left, bottom, right;
    Value shadow;
    // The shadow strips expected: the row under the box from left + 2 and
    // the two columns right of it from top + 1, clipped at the screen edge.
    bool strips;
};

void PrintTo(const ShadowCase& c, std::ostream* os)
{
    *os << c.name;
}

class Shadow : public ::testing::TestWithParam<ShadowCase> {};

TEST_P(Shadow, DarkensTheStripsBesideTheBox)
{
    const ShadowCase& c = GetParam();
    for (const char* function : {"OTHERBOX", "GROWBOX"}) {
        SCOPED_TRACE(function);
        BoxFixture f;
        const Host::Usage before = f.host().usage();
        f.call(function, {num(c.top), num(c.left), num(c.bottom), num(c.right), nil(), nil(), c.shadow, nil(),
                          std::string(function) == "OTHERBOX" ? num(1) : logical(false), num(0)});
        Screen expected = pattern_screen();
        blank_steps(expected, c.top, c.left, c.bottom, c.right, 1, 0,
                    0);  // OTHERBOX blanks; GROWBOX's area keeps the pattern inside the frame
        if (std::string(function) == "GROWBOX")
            expected = pattern_screen();
        expected.frame(c.top, c.left, c.bottom, c.right, single_frame, default_colour);
        if (c.strips) {
            expected.shade(c.bottom + 1, c.left + 2, c.bottom + 1, c.right, 0x08);
            expected.shade(c.top + 1, c.right + 1, c.bottom + 1, c.right + 2, 0x08);
        }
        EXPECT_SCREEN(f.dump(), expected);
        EXPECT_EQ(f.host().usage(), before);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, Shadow,
    ::testing::Values(ShadowCase{"InTheMiddle", 5, 10, 10, 30, logical(true), true},
                      ShadowCase{"NotWanted", 5, 10, 10, 30, logical(false), false},
                      ShadowCase{"NotALogical", 5, 10, 10, 30, num(1), false},
                      // Touching the last row or column: no shadow at all.
                      ShadowCase{"OnTheLastRow", 15, 10, 24, 30, logical(true), false},
                      ShadowCase{"OnTheLastColumn", 5, 50, 10, 79, logical(true), false},
                      // One column short of the edge: the right strip is cut to column 79.
                      ShadowCase{"ReachingPastTheRightEdge", 5, 50, 10, 78, logical(true), true},
                      ShadowCase{"OneRowAboveTheLast", 20, 0, 23, 10, logical(true), true},
                      // Narrow boxes: the row under them has nothing right of left + 1.
                      ShadowCase{"TwoColumnsWide", 3, 3, 6, 4, logical(true), true},
                      ShadowCase{"OneColumnWide", 3, 3, 6, 3, logical(true), true},
                      ShadowCase{"OneCell", 3, 3, 3, 3, logical(true), true}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

struct TitleCase {
    const char* name;
    int left, right;
    std::string title;
    int column;          // of the opening space
    std::string shown;   // between the two spaces
};

void PrintTo(const TitleCase& c, std::ostream* os)
{
    *os << c.name;
}

class Title : public ::testing::TestWithParam<TitleCase> {};

TEST_P(Title, IsCentredOnTheTopRowBetweenTwoSpaces)
{
    const TitleCase& c = GetParam();
    for (const char* function : {"OTHERBOX", "GROWBOX"}) {
        SCOPED_TRACE(function);
        BoxFixture f;
        f.call(function, {num(3), num(c.left), num(8), num(c.right), str(c.title), nil(), logical(false), str("GR+/B"),
                          std::string(function) == "OTHERBOX" ? num(0) : logical(false)});
        Screen expected = pattern_screen();
        expected.frame(3, c.left, 8, c.right, single_frame, 0x1E);
        expected.text(3, c.column, " " + c.shown + " ", 0x1E);
        EXPECT_SCREEN(f.dump(), expected);
        // The cursor is left after the closing space.
        const int after = c.column + static_cast<int>(c.shown.size()) + 2;
        if (after < screen_cols) {
            EXPECT_EQ(f.cursor_pos(), std::make_pair(3, after));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Titles, Title,
    ::testing::Values(
        // w = 20, 5 characters: (20 - 5) >> 1 = 7 columns in.
        TitleCase{"FiveInTwenty", 10, 29, "Hello", 16, "Hello"},
        TitleCase{"AsWideAsTheBox", 10, 29, "abcdefghijklmnopqrst", 9, "abcdefghijklmnopqrst"},
        TitleCase{"OneNarrower", 10, 29, "abcdefghijklmnopqrs", 9, "abcdefghijklmnopqrs"},
        // Wider than the box: cut to its width, placed as a title that wide.
        TitleCase{"WiderThanTheBox", 10, 29, "abcdefghijklmnopqrstuvwxyz", 9, "abcdefghijklmnopqrst"},
        // A zero first byte: only the two spaces, where an empty text's go.
        TitleCase{"ZeroFirstByte", 10, 29, "\0abc"s, 19, ""},
        TitleCase{"StopsAtAZeroByte", 10, 29, "ab\0cd"s, 18, "ab"},
        // At the left edge the opening space falls off the screen.
        TitleCase{"FullWidthAtTheLeftEdge", 0, 5, "abcdefgh", -1, "abcdef"},
        TitleCase{"AtTheRightEdge", 70, 79, "abcdefghij", 69, "abcdefghij"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(Title, AnEmptyOrNonCharacterTitleIsNotDrawn)
{
    for (const Value& title : {str(""), num(12), logical(true), nil()}) {
        BoxFixture f;
        f.call("GROWBOX", {num(3), num(10), num(8), num(29), title, nil(), nil(), nil(), logical(false)});
        Screen expected = pattern_screen();
        expected.frame(3, 10, 8, 29, single_frame, default_colour);
        EXPECT_SCREEN(f.dump(), expected) << show(title);
        // Without a title the cursor stays where the frame left it.
        EXPECT_EQ(f.cursor_pos(), std::make_pair(4, 11));
    }
}

TEST(BoxColour, OnlyTheFirstPairOfTheColourTextIsUsed)
{
    struct Case {
        Value colour;
        uint8_t attribute;
    };
    const Case cases[] = {
        {str("GR+/R, W/B, N/W"), 0x4E},
        {str("W+/B"), 0x1F},
        {str(""), default_colour},   // no pair: the current colour
        {num(5), default_colour},     // not a text
        {nil(), default_colour},
    };
    for (const Case& c : cases) {
        BoxFixture f;
        const ColorRecord before = f.colour();
        f.call("OTHERBOX", {num(2), num(2), num(6), num(20), str("T"), str("12345678"), nil(), c.colour, num(1), num(0), num(0x30)});
        Screen expected = pattern_screen();
        blank_steps(expected, 2, 2, 6, 20, 1, 0, 0x30);
        expected.frame(2, 2, 6, 20, "12345678", c.attribute);
        expected.text(2, 10, " T ", c.attribute);
        EXPECT_SCREEN(f.dump(), expected) << show(c.colour);
        EXPECT_TRUE(same_record(f.colour(), before)) << "the current colour is as before";
    }
}

TEST(BoxFrame, TheFrameTextGoesToTheHostAsItStands)
{
    struct Case {
        Value frame;
        const char* chars;  // eight, as the host draws them
        char fill;          // 0: the inside is not filled
    };
    const Case cases[] = {
        {str("\xC9\xCD\xBB\xBA\xBC\xCD\xC8\xBA"), "\xC9\xCD\xBB\xBA\xBC\xCD\xC8\xBA", 0},
        {str("+-+|+-+|"), "+-+|+-+|", 0},
        {str("+-+|+-+|."), "+-+|+-+|", '.'},  // a ninth character fills the inside
        {str("*"), "********", 0},             // fewer than eight repeat the last
        {num(3), single_frame, 0},             // not a text: the host's default
    };
    for (const Case& c : cases) {
        BoxFixture f;
        f.call("GROWBOX", {num(4), num(4), num(9), num(15), nil(), c.frame, nil(), nil(), logical(false)});
        Screen expected = pattern_screen();
        if (c.fill != 0)
            for (int r = 5; r < 9; ++r)
                for (int col = 5; col < 15; ++col)
                    expected.put(r, col, static_cast<uint8_t>(c.fill), default_colour);
        expected.frame(4, 4, 9, 15, c.chars, default_colour);
        EXPECT_SCREEN(f.dump(), expected) << show(c.frame);
    }
}

// The frames GROWBOX draws, seen through the cursor position each one
// leaves at (top + 1, left + 1): the video BIOS's set-cursor calls.
std::vector<std::pair<int, int>> cursor_moves(const InterruptLog& log)
{
    std::vector<std::pair<int, int>> moves;
    for (const auto& call : log.calls())
        if ((call.in.ax >> 8) == 0x02)
            moves.emplace_back(call.in.dx >> 8, call.in.dx & 0xFF);
    return moves;
}

TEST(GrowBox, TheWholeScreenGrowsIn40FramesFromTheCentre)
{
    BoxFixture f;
    InterruptLog log(f.machine(), {0x10});
    f.call("GROWBOX", {num(0), num(0), num(24), num(79)});

    // Centre (12, 39); frame k is (12 - k, 39 - k, 12 + k, 39 + k) held at
    // the box's edges: from (11, 38, 13, 40) to (0, 0, 24, 79) at k = 40.
    Screen expected = pattern_screen();
    std::vector<std::pair<int, int>> frames;
    for (int k = 1; k <= 40; ++k) {
        const int top = std::max(12 - k, 0), left = std::max(39 - k, 0);
        const int bottom = std::min(12 + k, 24), right = std::min(39 + k, 79);
        expected.frame(top, left, bottom, right, single_frame, default_colour);
        frames.emplace_back(top + 1, left + 1);
    }
    EXPECT_EQ(frames.front(), std::make_pair(12, 39));
    frames.emplace_back(1, 1);  // the full box once more
    EXPECT_EQ(cursor_moves(log), frames);
    EXPECT_SCREEN(f.dump(), expected);
}

TEST(GrowBox, SmallBoxesAndNoAnimation)
{
    struct Case {
        const char* name;
        int top, left, bottom, right;
        Value animate;
        std::vector<std::array<int, 4>> frames;  // every frame drawn, the last the box's own
    };
    const Case cases[] = {
        {"OneCell", 5, 5, 5, 5, nil(), {{5, 5, 5, 5}}},
        // Grows sideways only: centre column 15.
        {"OneRow", 5, 10, 5, 20, nil(),
         {{5, 14, 5, 16}, {5, 13, 5, 17}, {5, 12, 5, 18}, {5, 11, 5, 19}, {5, 10, 5, 20}, {5, 10, 5, 20}}},
        // Centre (4, 13): the rows reach their edges after one frame.
        {"Wide", 3, 10, 6, 17, logical(true),
         {{3, 12, 5, 14}, {3, 11, 6, 15}, {3, 10, 6, 16}, {3, 10, 6, 17}, {3, 10, 6, 17}}},
        {"NotAnimated", 2, 2, 20, 60, logical(false), {{2, 2, 20, 60}}},
        {"AnimateNotALogical", 2, 2, 20, 60, num(1), {{2, 2, 20, 60}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoxFixture f;
        InterruptLog log(f.machine(), {0x10});
        std::vector<Value> args = {num(c.top), num(c.left), num(c.bottom), num(c.right), nil(), nil(), nil(), nil()};
        if (!c.animate.is_nil())
            args.push_back(c.animate);
        f.call("GROWBOX", args);
        Screen expected = pattern_screen();
        std::vector<std::pair<int, int>> moves;
        for (const auto& fr : c.frames) {
            expected.frame(fr[0], fr[1], fr[2], fr[3], single_frame, default_colour);
            moves.emplace_back(fr[0] + 1, fr[1] + 1);
        }
        EXPECT_EQ(cursor_moves(log), moves);
        EXPECT_SCREEN(f.dump(), expected);
    }
}

TEST(BoxState, CursorShapeAndColourAreKeptAndTheCursorHiddenMeanwhile)
{
    for (const char* function : {"OTHERBOX", "GROWBOX"}) {
        SCOPED_TRACE(function);
        BoxFixture f;
        f.call("SETCOLOR", {str("GR+/B,W/R")});
        f.call_with({}, [] { host_cursor_set(3); });  // a block cursor
        const ColorRecord before = f.colour();
        InterruptLog log(f.machine(), {0x10});
        f.call(function, {num(2), num(2), num(10), num(40), str("Title"), nil(), logical(true), str("W+/R")});
        EXPECT_EQ(f.cursor_shape(), 3);
        EXPECT_TRUE(same_record(f.colour(), before));
        // Cursor shape calls (AH = 01h): hidden first (CH bit 5), then the
        // block (start line 0, end line 15) again.
        std::vector<uint16_t> shapes;
        for (const auto& call : log.calls())
            if ((call.in.ax >> 8) == 0x01)
                shapes.push_back(call.in.cx);
        EXPECT_EQ(shapes, (std::vector<uint16_t>{0x2000, 0x000F}));
        // Writing after the call uses the colour from before it.
        f.call_with({}, [] {
            host_pos_set(24, 0);
            host_write("z", 1);
        });
        EXPECT_EQ(f.dump().at(24, 0), 'z' | 0x1E << 8);
    }
}

TEST(BoxRange, OutOfRangeBoxesDrawNothing)
{
    struct Case {
        const char* name;
        int top, left, bottom, right;
    };
    const Case cases[] = {
        {"NegativeTop", -1, 5, 10, 20},   {"NegativeLeft", 2, -3, 10, 20}, {"NegativeBottom", 2, 5, -10, 20},
        {"ReversedRows", 10, 5, 2, 20},   {"ReversedColumns", 2, 20, 10, 5},
        // 201 x 201 cells are 80,802 bytes: more than a 16-bit buffer.
        {"TooManyCells", 0, 0, 200, 200}, {"FarOffTheScreen", 0, 0, 32767, 32767},
    };
    for (const Case& c : cases) {
        for (const char* function : {"OTHERBOX", "GROWBOX"}) {
            SCOPED_TRACE(std::string(c.name) + " " + function);
            BoxFixture f;
            InterruptLog log(f.machine(), {0x10});
            const Host::Usage before = f.host().usage();
            const uint64_t start = f.now();
            EXPECT_EQ(f.call(function, {num(c.top), num(c.left), num(c.bottom), num(c.right), str("Title"), nil(),
                                        logical(true), str("W+/B")}),
                      nil());
            EXPECT_SCREEN(f.dump(), pattern_screen());
            EXPECT_TRUE(log.calls().empty()) << "no cursor change";
            EXPECT_LT(units_between(start, f.now()), 1.0);
            EXPECT_EQ(f.host().usage(), before);
        }
    }
}

TEST(BoxRange, TheLargestBufferAndBoxesPartlyOffTheScreen)
{
    // 181 x 181 cells are 65,522 bytes: in range, drawn where the screen is.
    BoxFixture f;
    f.call("OTHERBOX", {num(0), num(0), num(180), num(180), nil(), nil(), logical(true), nil(), num(3), num(0), num(0x17)});
    Screen expected;
    blank_steps(expected, 0, 0, 24, 79, 1, 0, 0x17);
    expected.frame(0, 0, 180, 180, single_frame, default_colour);
    EXPECT_SCREEN(f.dump(), expected);

    BoxFixture g;
    g.call("OTHERBOX", {num(20), num(70), num(30), num(90), str("Off"), nil(), logical(true), nil(), num(2), num(0), num(0x17)});
    expected = pattern_screen();
    blank_steps(expected, 20, 70, 24, 79, 1, 0, 0x17);
    expected.frame(20, 70, 30, 90, single_frame, default_colour);
    expected.text(20, 78, " Of", default_colour);  // (21 - 3) >> 1 = 9 columns in, cut at the edge
    EXPECT_SCREEN(g.dump(), expected);
}

// With no cell buffer to be had there is no blanking and no shadow; the
// frame and the title are still drawn, and nothing is left allocated.
TEST(BoxMemory, NoCellBufferStillDrawsFrameAndTitle)
{
    for (const char* function : {"OTHERBOX", "GROWBOX"}) {
        SCOPED_TRACE(function);
        BoxFixture f;
        f.fill_memory_leaving(3);  // the lent title, frame and colour texts
        const Host::Usage before = f.host().usage();
        f.call(function, {num(4), num(10), num(12), num(40), str("Title"), str("+-+|+-+|"), logical(true), str("W+/B"),
                          std::string(function) == "OTHERBOX" ? num(4) : logical(true), num(1), num(0x70)});
        Screen expected = pattern_screen();
        expected.frame(4, 10, 12, 40, "+-+|+-+|", 0x1F);
        if (std::string(function) == "GROWBOX")
            for (int k = 1; k <= 15; ++k)
                expected.frame(std::max(8 - k, 4), 25 - k, std::min(8 + k, 12), std::min(25 + k, 40), "+-+|+-+|", 0x1F);
        expected.text(4, 22, " Title ", 0x1F);
        EXPECT_SCREEN(f.dump(), expected);
        EXPECT_EQ(f.host().usage(), before);
        f.free_filler();
    }
}

// A host that saves the whole screen in 12 bytes: the saved screen data is
// left alone, so no blanking and no shadow; the frame and title are drawn.
TEST(BoxScreen12, LeavesSavedScreenDataAlone)
{
    BoxFixture f;
    // A screen of 2 rows of 3 columns: 6 cells, 12 bytes.
    f.machine().memory().write8(0x484, 1);
    f.machine().memory().write16(0x44A, 3);
    ASSERT_EQ(f.call("ISSCREEN12"), logical(true));
    std::vector<uint8_t> before(12);
    f.machine().memory().read_block(text_buffer, before.data(), before.size());

    const uint64_t start = f.now();
    f.call("OTHERBOX", {num(0), num(0), num(0), num(0), nil(), nil(), logical(true), nil(), num(5), num(10), num(0x4F)});
    EXPECT_LT(units_between(start, f.now()), 1.0) << "no blanking steps, no waits";
    std::vector<uint8_t> after(12);
    f.machine().memory().read_block(text_buffer, after.data(), after.size());
    // Cell (0, 0) holds the one-cell frame; cells (1, 1) and (1, 2), where
    // the shadow would be, are as they were.
    std::vector<uint8_t> expected = before;
    expected[0] = 0xC4;
    expected[1] = default_colour;
    EXPECT_EQ(after, expected);
}

// Boxes of every kind of corner, on and off the screen: no error, nothing
// left allocated, the cursor shape and colour as before, and nothing written
// past the screen's 4000 bytes of the text buffer.
TEST(BoxProperties, AnyCornersKeepMemoryStateAndTheRestOfTheBuffer)
{
    BoxFixture f;
    std::vector<uint8_t> beyond(0x8000 - 4000);
    for (size_t i = 0; i < beyond.size(); ++i)
        beyond[i] = static_cast<uint8_t>(i * 31 + 7);
    f.machine().memory().write_block(text_buffer + 4000, beyond.data(), beyond.size());
    const Host::Usage before = f.host().usage();
    const ColorRecord colour = f.colour();
    const uint16_t shape = f.cursor_shape();

    uint32_t seed = 12345;
    auto next = [&](int low, int high) {
        seed = seed * 1103515245u + 12345u;
        return low + static_cast<int>((seed >> 8) % static_cast<uint32_t>(high - low + 1));
    };
    const std::string titles[] = {"", "T", "A longer title of some width", std::string(120, 'x'), "\0x"s};
    for (int i = 0; i < 400; ++i) {
        const int top = next(-2, 30), left = next(-2, 90), bottom = next(-2, 30), right = next(-2, 90);
        const std::string& title = titles[next(0, 4)];
        const bool grow = next(0, 1) == 1;
        SCOPED_TRACE(::testing::Message() << (grow ? "GROWBOX(" : "OTHERBOX(") << top << ", " << left << ", "
                                          << bottom << ", " << right << ", " << title.size() << " characters)");
        std::vector<Value> args = {num(top), num(left), num(bottom), num(right), str(title), nil(),
                                   logical(next(0, 1) == 1), str("W+/R")};
        if (grow)
            args.push_back(logical(next(0, 1) == 1));
        else {
            args.push_back(num(next(0, 40)));
            args.push_back(num(0));
            args.push_back(num(0x5A));
        }
        ASSERT_NO_THROW(f.call(grow ? "GROWBOX" : "OTHERBOX", args));
        ASSERT_EQ(f.host().usage(), before);
        ASSERT_EQ(f.cursor_shape(), shape);
        ASSERT_TRUE(same_record(f.colour(), colour));
    }
    std::vector<uint8_t> after(beyond.size());
    f.machine().memory().read_block(text_buffer + 4000, after.data(), after.size());
    EXPECT_EQ(after, beyond);
}

}  // namespace
}  // namespace dosgfx::testing
