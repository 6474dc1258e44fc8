// The character-string functions and NRANDOM, called by name through the
// host as host programs call them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/host_api.h"
#include "util/strings.h"
#include "util_fixture.h"

namespace dosgfx::testing {
namespace {

using namespace std::string_literals;

struct CallCase {
    const char* function;
    std::vector<Value> args;
    Value expected;
};

void PrintTo(const CallCase& c, std::ostream* os)
{
    *os << c.function << "(";
    for (size_t i = 0; i < c.args.size(); ++i)
        *os << (i ? ", " : "") << show(c.args[i]);
    *os << ") -> " << show(c.expected);
}

class StringCall : public ::testing::TestWithParam<CallCase> {};

TEST_P(StringCall, GivesTheExpectedResultAndFreesEverything)
{
    const CallCase& c = GetParam();
    UtilFixture f;
    const Host::Usage before = f.host().usage();
    const std::vector<Value> args = c.args;
    const Value result = f.call(c.function, args);
    EXPECT_EQ(result, c.expected) << show(result);
    // The caller's values are never changed, in-place work or not.
    EXPECT_EQ(args, c.args);
    EXPECT_EQ(f.host().usage(), before);
}

const Value absent = Value::nil();

INSTANTIATE_TEST_SUITE_P(
    AsciiAdd, StringCall,
    ::testing::Values(
        CallCase{"ASCIIADD", {str("AB"), num(1)}, str("BC")},
        CallCase{"ASCIIADD", {str("AB"), num(257)}, str("BC")},  // only the low 8 bits count
        CallCase{"ASCIIADD", {str("AB"), num(256)}, str("AB")},
        CallCase{"ASCIIADD", {str("AB"), num(-1)}, str("@A")},
        CallCase{"ASCIIADD", {str("\xFF\xFE"), num(2)}, str("\x01")},  // wraps; FEh + 2 is the end
        // A zero byte made by the addition, or one already there, ends the
        // result.
        CallCase{"ASCIIADD", {str("AZ"), num(-65)}, str("")},
        CallCase{"ASCIIADD", {str("ab\0cd"s), num(0)}, str("ab")},
        CallCase{"ASCIIADD", {str(""), num(5)}, str("")},
        CallCase{"ASCIIADD", {num(7), num(1)}, str("")},
        CallCase{"ASCIIADD", {str("AB"), str("x")}, str("AB")},  // a non-numeric n adds nothing
        // The count is exactly 2.
        CallCase{"ASCIIADD", {str("AB")}, nil()},
        CallCase{"ASCIIADD", {str("AB"), num(1), num(1)}, nil()},
        CallCase{"ASCIIADD", {}, nil()}));

INSTANTIATE_TEST_SUITE_P(
    AsciiSum, StringCall,
    ::testing::Values(CallCase{"ASCIISUM", {str("\xC8\x64")}, num(44)},  // -56 + 100
                      CallCase{"ASCIISUM", {str("AB")}, num(131)},
                      CallCase{"ASCIISUM", {str("\x80\x80")}, num(-256)},
                      CallCase{"ASCIISUM", {str("")}, num(0)},
                      CallCase{"ASCIISUM", {num(65)}, num(0)},
                      // 520 x 127 = 66040 wraps to 504 in 16 bits.
                      CallCase{"ASCIISUM", {str(std::string(520, '\x7F'))}, num(504)},
                      CallCase{"ASCIISUM", {str(std::string(260, '\x7F'))}, num(-32516)},
                      CallCase{"ASCIISUM", {}, nil()},
                      CallCase{"ASCIISUM", {str("AB"), str("AB")}, nil()}));

INSTANTIATE_TEST_SUITE_P(
    AsciiPut, StringCall,
    ::testing::Values(CallCase{"ASCIIPUT", {str("abc"), num(1), num(65)}, str("Abc")},
                      CallCase{"ASCIIPUT", {str("abc"), num(3), num(0x141)}, str("abA")},
                      CallCase{"ASCIIPUT", {str("abc"), num(2), num(-1)}, str("a\xFF" "c")},
                      // A zero byte written stays part of the result.
                      CallCase{"ASCIIPUT", {str("abc"), num(1), num(0)}, str("\0bc"s)},
                      // Position 0 and one past the end change nothing.
                      CallCase{"ASCIIPUT", {str("abc"), num(0), num(65)}, str("abc")},
                      CallCase{"ASCIIPUT", {str("abc"), num(4), num(65)}, str("abc")},
                      CallCase{"ASCIIPUT", {str("abc"), num(-1), num(65)}, str("abc")},
                      CallCase{"ASCIIPUT", {str("abc"), str("1"), num(65)}, str("abc")},
                      CallCase{"ASCIIPUT", {str("abc"), num(1), str("A")}, str("\0bc"s)},
                      CallCase{"ASCIIPUT", {str(""), num(1), num(65)}, str("")},
                      CallCase{"ASCIIPUT", {num(1), num(1), num(65)}, str("")},
                      CallCase{"ASCIIPUT", {str("abc"), num(1)}, nil()},
                      CallCase{"ASCIIPUT", {str("abc"), num(1), num(65), num(0)}, nil()}));

INSTANTIATE_TEST_SUITE_P(
    AsciiGet, StringCall,
    ::testing::Values(CallCase{"ASCIIGET", {str("abc"), num(1)}, num(97)},
                      CallCase{"ASCIIGET", {str("abc"), num(3)}, num(99)},
                      CallCase{"ASCIIGET", {str("\xFF"), num(1)}, num(-1)},
                      CallCase{"ASCIIGET", {str("\x80\x7F"), num(1)}, num(-128)},
                      CallCase{"ASCIIGET", {str("\x80\x7F"), num(2)}, num(127)},
                      CallCase{"ASCIIGET", {str("a\0"s), num(2)}, num(0)},
                      // Position 0 and past the end give no result.
                      CallCase{"ASCIIGET", {str("abc"), num(0)}, nil()},
                      CallCase{"ASCIIGET", {str("abc"), num(4)}, nil()},
                      CallCase{"ASCIIGET", {str("abc"), num(-1)}, nil()},
                      CallCase{"ASCIIGET", {str(""), num(1)}, nil()},
                      CallCase{"ASCIIGET", {num(97), num(1)}, nil()},
                      CallCase{"ASCIIGET", {str("abc")}, nil()},
                      CallCase{"ASCIIGET", {str("abc"), num(1), num(1)}, nil()}));

INSTANTIATE_TEST_SUITE_P(
    OddAndEvenChars, StringCall,
    ::testing::Values(CallCase{"ODDCHARS", {str("abcde")}, str("ace")},
                      CallCase{"EVENCHARS", {str("abcde")}, str("bd")},
                      CallCase{"ODDCHARS", {str("abcdef")}, str("ace")},
                      CallCase{"EVENCHARS", {str("abcdef")}, str("bdf")},
                      CallCase{"ODDCHARS", {str("a")}, str("a")},
                      CallCase{"EVENCHARS", {str("a")}, str("")},
                      CallCase{"ODDCHARS", {str("")}, str("")},
                      CallCase{"EVENCHARS", {str("")}, str("")},
                      CallCase{"ODDCHARS", {str("a\0b\0"s)}, str("ab")},
                      CallCase{"EVENCHARS", {str("a\0b\0"s)}, str("\0\0"s)},
                      CallCase{"ODDCHARS", {num(12)}, str("")},
                      // No count test: the first parameter is used, the rest ignored.
                      CallCase{"ODDCHARS", {str("xyz"), str("abc")}, str("xz")},
                      CallCase{"EVENCHARS", {}, str("")}));

INSTANTIATE_TEST_SUITE_P(
    Interleave, StringCall,
    ::testing::Values(CallCase{"INTERLEAVE", {str("abc"), str("12")}, str("a1b2c1")},
                      CallCase{"INTERLEAVE", {str("ab"), str("1234")}, str("a1b2a3")},
                      CallCase{"INTERLEAVE", {str("ab"), str("12")}, str("a1b2")},
                      CallCase{"INTERLEAVE", {str(""), str("")}, str("")},
                      // An empty operand gives the zero byte that ends it; a
                      // non-character one a zero byte as well.
                      CallCase{"INTERLEAVE", {str("abc"), str("")}, str("a\0b\0"s)},
                      CallCase{"INTERLEAVE", {str(""), str("xy")}, str("\0x"s)},
                      CallCase{"INTERLEAVE", {num(5), str("xyz")}, str("\0x\0y"s)},
                      CallCase{"INTERLEAVE", {str("xyz"), logical(true)}, str("x\0y\0"s)},
                      CallCase{"INTERLEAVE", {str("a")}, str("a\0"s)},
                      CallCase{"INTERLEAVE", {}, str("")}));

// Pair j is (a[j mod La], b[j mod Lb]); the result is cut at 65,534 bytes.
TEST(Interleave, LongOperandsAreCutAtTheLongestResult)
{
    UtilFixture f;
    std::string a(40000, '\0');
    std::string b(30001, '\0');
    for (size_t i = 0; i < a.size(); ++i)
        a[i] = static_cast<char>(i * 7 + 1);
    for (size_t i = 0; i < b.size(); ++i)
        b[i] = static_cast<char>(i * 13 + 5);
    const Host::Usage before = f.host().usage();
    const Value result = f.call("INTERLEAVE", {str(a), str(b)});
    ASSERT_TRUE(result.is_string());
    const std::string& r = result.as_string();
    ASSERT_EQ(r.size(), interleave_max_bytes);
    for (size_t j = 0; j < r.size() / 2; ++j) {
        ASSERT_EQ(r[2 * j], a[j % a.size()]) << j;
        ASSERT_EQ(r[2 * j + 1], b[j % b.size()]) << j;
    }
    EXPECT_EQ(f.host().usage(), before);

    // Just below the limit nothing is cut.
    const Value whole = f.call("INTERLEAVE", {str(std::string(32767, 'a')), str(std::string(32767, 'b'))});
    EXPECT_EQ(whole.as_string().size(), 65534u);
    const Value odd = f.call("INTERLEAVE", {str(std::string(32767, 'a')), str(std::string(32766, 'b'))});
    EXPECT_EQ(odd.as_string().size(), 65534u);
}

TEST(Interleave, OddAndEvenCharsTakeEqualLengthOperandsApart)
{
    UtilFixture f;
    for (const auto& [a, b] : std::vector<std::pair<std::string, std::string>>{
             {"hello", "world"}, {"\0\x80\xFF"s, "xyz"}, {"", ""}, {"q", "\0"s}}) {
        const Value mixed = f.call("INTERLEAVE", {str(a), str(b)});
        EXPECT_EQ(f.call("ODDCHARS", {mixed}), str(a));
        EXPECT_EQ(f.call("EVENCHARS", {mixed}), str(b));
    }
}

// ASCIIADD and ASCIIPUT change the storage the host lends for the text, and
// set their result from it; the caller's variable stays as it was.
TEST(StringsInPlace, AddAndPutChangeTheLentStorage)
{
    UtilFixture f;
    struct Case {
        void (*function)();
        std::vector<Value> args;
        std::string storage_after;  // the lent bytes and the zero after them
    };
    const Case cases[] = {
        {ASCIIADD, {str("AB"), num(1)}, "BC\0"s},
        {ASCIIADD, {str("AZ"), num(-65)}, "\0\x19\0"s},  // the whole text changed, the result cut
        {ASCIIPUT, {str("abc"), num(2), num(0)}, "a\0c\0"s},
        {ASCIIPUT, {str("abc"), num(0), num(65)}, "abc\0"s},
    };
    for (const Case& c : cases) {
        std::string seen;
        const std::vector<Value> args = c.args;
        f.call_with(args, [&] {
            c.function();
            const FarPtr lent = host_param_string(1);
            seen.resize(host_param_length(1) + 1);
            far_copy_out(seen.data(), lent, 0, seen.size());
        });
        EXPECT_EQ(seen, c.storage_after) << show(c.args[0]);
        EXPECT_EQ(args, c.args);
    }
}

TEST(StringsInPlace, AVariableKeepsItsValueInAProgram)
{
    UtilFixture f;
    const Value text = str("AB");
    EXPECT_EQ(f.call("ASCIIADD", {text, num(1)}), str("BC"));
    EXPECT_EQ(f.call("ASCIIADD", {text, num(1)}), str("BC")) << "a second call starts from the same text";
}

// With no working block to be had the functions that need one give no
// result and write nothing; the host's memory is as it was.
TEST(StringsWithoutMemory, NoWorkingBlockGivesNoResult)
{
    UtilFixture f;
    f.fill_memory_leaving(1);  // room for the lent text only
    const Host::Usage before = f.host().usage();
    EXPECT_EQ(f.call("ODDCHARS", {str("abcdef")}), nil());
    EXPECT_EQ(f.call("EVENCHARS", {str("abcdef")}), nil());
    EXPECT_EQ(f.call("INTERLEAVE", {str("abc"), num(0)}), nil());
    EXPECT_EQ(f.host().usage(), before);
    // Those that need none still work.
    EXPECT_EQ(f.call("ASCIIADD", {str("AB"), num(1)}), str("BC"));
    f.free_filler();
    EXPECT_EQ(f.call("ODDCHARS", {str("abcdef")}), str("ace"));
}

TEST(Nrandom, EveryRunDrawsTheSameSequence)
{
    for (int run = 0; run < 2; ++run) {
        UtilFixture f;  // a new host: a new run
        std::vector<Value> draws;
        for (int i = 0; i < 4; ++i)
            draws.push_back(f.call("NRANDOM", {num(100)}));
        EXPECT_EQ(draws, (std::vector<Value>{num(41), num(67), num(34), num(0)})) << "run " << run;
    }
}

TEST(Nrandom, DivisorsAndTheDrawsTheyTake)
{
    // The draws of a run, 0..32767: 41, 18467, 6334, 26500, 19169, 15724.
    struct Case {
        std::vector<Value> args;  // per draw
        std::vector<Value> expected;
    };
    const Case cases[] = {
        // A negative n is a divisor above 32767: the draw itself.
        {{num(-1), num(-1), num(-32768)}, {num(41), num(18467), num(6334)}},
        {{num(1), num(1), num(1)}, {num(0), num(0), num(0)}},
        {{num(32767), num(20000), num(7)}, {num(41), num(18467), num(6334 % 7)}},
        // n = 0, missing or not numeric: no result, but the draw is made.
        {{num(0), num(-1)}, {nil(), num(18467)}},
        {{absent, num(-1)}, {nil(), num(18467)}},
        {{str("10"), num(100), num(-1)}, {nil(), num(67), num(6334)}},
        {{num(65536), num(-1)}, {nil(), num(18467)}},  // 65536 in 16 bits is 0
    };
    for (const Case& c : cases) {
        UtilFixture f;
        for (size_t i = 0; i < c.args.size(); ++i) {
            const Value r = c.args[i].is_nil() ? f.call("NRANDOM") : f.call("NRANDOM", {c.args[i]});
            EXPECT_EQ(r, c.expected[i]) << "draw " << i << " with " << show(c.args[i]) << ": " << show(r);
        }
    }
}

}  // namespace
}  // namespace dosgfx::testing
