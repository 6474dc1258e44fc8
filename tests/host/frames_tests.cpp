// Values, call frames, parameters lent in the frame's storage, results,
// result arrays, symbols and calls by name.
#include <cmath>

#include "host_fixture.h"

namespace hosttest {
namespace {

using dosgfx::FarPtr;
using dosgfx::Value;
using namespace dosgfx;

using FramesTest = HostTest;

TEST_F(FramesTest, EveryCallStartsWithNil)
{
    host.register_function("NOTHING", [] {});
    host.register_function("SETS", [] { host_return_int(7); });
    // SETS runs first so that a result left over from an earlier call would show up as 7 in
    // NOTHING.
    EXPECT_EQ(host.call("SETS", {}), Value::integer(7));
    EXPECT_TRUE(host.call("NOTHING", {}).is_nil());
}

// One argument and what each accessor must report for it. An accessor asked for the wrong kind
// gives 0 and does not throw, so each row fills in all the columns.
struct ParamCase {
    const char* name;
    Value value;
    int type;
    uint32_t length;
    int16_t as_int;
    double as_double;
    int as_logical;
};

TEST_F(FramesTest, ParameterKinds)
{
    // The 16-bit reading keeps the low 16 bits of the truncated number: 70000 - 65536 = 4464,
    // 65535 - 65536 = -1, and -32769 + 65536 = 32767. The double reading keeps the full value.
    // Infinity has no integer part to wrap and is given as 0.
    const ParamCase cases[] = {
        {"nil", Value::nil(), param_type::nil, 0, 0, 0, 0},
        {"text", Value::string("abc"), param_type::character, 3, 0, 0, 0},
        {"text with zeros", Value::string(std::string("a\0b", 3)), param_type::character, 3, 0, 0, 0},
        {"empty text", Value::string(""), param_type::character, 0, 0, 0, 0},
        {"integer", Value::integer(42), param_type::numeric, 0, 42, 42, 0},
        {"negative double truncates toward zero", Value::number(-3.9), param_type::numeric, 0, -3, -3.9, 0},
        {"wraps into 16 bits", Value::integer(70000), param_type::numeric, 0, 4464, 70000, 0},
        {"65535 is -1", Value::integer(65535), param_type::numeric, 0, -1, 65535, 0},
        {"-32769 wraps to 32767", Value::integer(-32769), param_type::numeric, 0, 32767, -32769, 0},
        {"infinity is 0", Value::number(INFINITY), param_type::numeric, 0, 0, INFINITY, 0},
        {"true", Value::logical(true), param_type::logical, 0, 0, 0, 1},
        {"false", Value::logical(false), param_type::logical, 0, 0, 0, 0},
        {"array", Value::array({Value::integer(1)}), param_type::array, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        call_with({c.value}, [&] {
            EXPECT_EQ(host_param_count(), 1);
            EXPECT_EQ(host_param_type(1), c.type);
            EXPECT_EQ(host_param_length(1), c.length);
            EXPECT_EQ(host_param_int(1), c.as_int);
            EXPECT_EQ(host_param_double(1), c.as_double);
            EXPECT_EQ(host_param_logical(1), c.as_logical);
            // The pointer is null for anything but text. Empty text still gets a real pointer, so
            // callers can tell "" from a missing or non-character parameter.
            EXPECT_EQ(static_cast<bool>(host_param_string(1)), c.type == param_type::character);
            // A missing parameter reads like NIL.
            EXPECT_EQ(host_param_type(2), param_type::nil);
            // Parameters count from 1, so index 0 is out of range and reads as NIL just like an
            // index past the last one.
            EXPECT_EQ(host_param_type(0), param_type::nil);
            EXPECT_FALSE(host_param_string(2));
        });
    }
}

TEST_F(FramesTest, TextIsLentInConventionalMemoryWithAZeroAfterIt)
{
    Value caller = Value::string(std::string("AB\0C", 4));
    call_with({caller}, [&] {
        FarPtr p = host_param_string(1);
        EXPECT_EQ(p.limit, 5u);  // the text and its zero byte
        // Reading through the linear address bypasses the far-pointer layer and shows that the
        // bytes really lie in the machine's memory.
        uint32_t linear = far_linear(p);
        EXPECT_TRUE(pc::Memory::is_conventional(linear, 5));
        EXPECT_EQ(machine.memory().read8(linear + 2), 0);  // the zero inside is kept
        EXPECT_EQ(machine.memory().read8(linear + 3), 'C');
        EXPECT_EQ(machine.memory().read8(linear + 4), 0);  // and one after
        // Changed in place: the same storage for the rest of the call.
        far_write8(p, 0, 'x');
        // A second request must return the block already lent. A fresh copy would bring back the
        // 'A' and lose the change made in place.
        EXPECT_EQ(host_param_string(1), p);
        EXPECT_EQ(far_read8(host_param_string(1), 0), 'x');
        host_return_string(p);
    });
    EXPECT_EQ(caller.as_string(), std::string("AB\0C", 4));  // the caller's variable is untouched
}

TEST_F(FramesTest, ChangedTextIsAResultOnlyWhenReturned)
{
    host.register_function("SHOUT", [] {
        FarPtr p = host_param_string(1);
        // The loop runs to the parameter's length, not to a zero byte. Subtracting 32 turns
        // lower-case ASCII into upper case: 'a' is 97 and becomes 65, 'A'.
        for (uint32_t i = 0; i < host_param_length(1); ++i)
            far_write8(p, i, static_cast<uint8_t>(far_read8(p, i) - 32));
        host_return_bytes(p, host_param_length(1));
    });
    std::vector<Value> args{Value::string("abc")};
    EXPECT_EQ(host.call("SHOUT", args), Value::string("ABC"));
    // The function wrote into its lent copy, so the argument keeps its old text, and the second
    // call below starts from "abc" again.
    EXPECT_EQ(args[0], Value::string("abc"));
    // Each call lends afresh.
    EXPECT_EQ(host.call("SHOUT", args), Value::string("ABC"));
}

TEST_F(FramesTest, LentStorageIsGivenBackWhenTheFrameEnds)
{
    // Taken before anything is lent, so the comparison at the end shows both a block left behind
    // and paragraphs not given back.
    auto before = impl().memory.stats();
    // Throws after borrowing the text: the frame has to release its storage while the exception
    // unwinds, not just on a normal return.
    host.register_function("THROWS", [] {
        host_param_string(1);
        throw HostError("boom");
    });
    call_with({Value::string("one"), Value::string("two")}, [] {
        host_param_string(1);
        host_param_string(2);
    });
    // The HostError must still reach the caller after the frame has been cleaned up.
    EXPECT_THROW(host.call("THROWS", {Value::string("x")}), HostError);
    auto after = impl().memory.stats();
    EXPECT_EQ(after.frame_blocks, before.frame_blocks);
    EXPECT_EQ(after.free_paragraphs, before.free_paragraphs);
    EXPECT_EQ(host.usage(), Host::Usage{});
}

TEST_F(FramesTest, NestedCallsHaveTheirOwnFrames)
{
    host.register_function("INNER", [] { host_return_int(host_param_int(1) * 2); });
    host.register_function("OUTER", [this] {
        FarPtr mine = host_param_string(1);
        // INNER runs while this frame is still open and lends nothing from it. It returns 21 * 2 =
        // 42, and the length of "four" adds 4, which makes the 46 expected below.
        Value inner = host.call("INNER", {Value::integer(21)});
        // Back in the outer frame: its parameters and lent text are as before.
        EXPECT_EQ(host_param_count(), 1);
        EXPECT_EQ(host_param_string(1), mine);
        host_return_double(inner.as_double() + host_param_length(1));
    });
    // The function returns a double, yet it equals the integer 46 because numbers compare by
    // value.
    EXPECT_EQ(host.call("OUTER", {Value::string("four")}), Value::integer(46));
}

// A body run in a call without parameters, and the result its caller must receive.
struct ResultCase {
    const char* name;
    std::function<void()> body;
    Value expected;
};

TEST_F(FramesTest, ResultsAreCopies)
{
    const ResultCase cases[] = {
        {"int", [] { host_return_int(-5); }, Value::integer(-5)},
        {"double", [] { host_return_double(2.5); }, Value::number(2.5)},
        {"logical true for any nonzero", [] { host_return_logical(2); }, Value::logical(true)},
        {"logical false", [] { host_return_logical(0); }, Value::logical(false)},
        {"null text gives empty", [] { host_return_string(static_cast<const char*>(nullptr)); }, Value::string("")},
        {"null far text gives empty", [] { host_return_string(null_far); }, Value::string("")},
        {"null bytes give empty", [] { host_return_bytes(null_far, 10); }, Value::string("")},
        {"bytes keep zeros", [] { host_return_bytes("a\0b\0", 4); }, Value::string(std::string("a\0b\0", 4))},
        {"text ends at its zero", [] { host_return_string("ab\0cd"); }, Value::string("ab")},
        {"block freed at once after the copy",
         [] {
             FarPtr block = host_fixed_alloc(4);
             far_copy_in(block, 0, "x\0y\0", 4);
             // Three of the four bytes are returned, so the zero in the middle is kept and the
             // last one is left out.
             host_return_bytes(block, 3);
             // Overwriting the block before freeing it exposes a result that still refers to it:
             // such a result would read as '#' instead of the copied bytes.
             far_fill(block, 0, '#', 4);
             host_fixed_free(block);
         },
         Value::string(std::string("x\0y", 3))},
        {"far text bounded by its limit",
         [] {
             FarPtr block = host_fixed_alloc(16);
             far_fill(block, 0, 'z', 16);
             // The block holds no zero byte, so the text can end only at the pointer's limit. With
             // a limit of 3 the result is "zzz", although 16 bytes were filled.
             host_return_string(FarPtr{block.selector, block.offset, 3});
             host_fixed_free(block);
         },
         Value::string("zzz")},
        {"last result wins", [] { host_return_int(1); host_return_string("two"); }, Value::string("two")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Value result = call_with({}, c.body);
        EXPECT_EQ(result, c.expected);
        EXPECT_EQ(result.type(), c.expected.type());
    }
    // A default Usage means nothing is held: the blocks allocated in the bodies above are freed
    // and no frame has left storage behind.
    EXPECT_EQ(host.usage(), Host::Usage{});
}

TEST_F(FramesTest, ReturnBytesPastTheLimitFaults)
{
    // The lent "ab" has a limit of 3, two characters and the zero byte, so asking for 4 bytes
    // reaches one past it and must fault instead of returning what lies beyond.
    call_with({Value::string("ab")}, [] { EXPECT_THROW(host_return_bytes(host_param_string(1), 4), FarPointerFault); });
}

TEST_F(FramesTest, ResultArrays)
{
    Value result = call_with({}, [] {
        // Makes an array of three NIL elements the call's result; the store calls that follow fill
        // it in place, counting from 1.
        host_return_array(3);
        host_store_string("SAVER", 1);
        host_store_number(59.98, 2);
        // Null text stores an empty string, which differs from an element that was not stored at
        // all and stays NIL.
        host_store_string(nullptr, 3);
        host_store_string("ignored", 4);  // past the end: nothing happens
        // Index 0 lies before the first element and is ignored, like the index past the end.
        host_store_number(1, 0);
    });
    ASSERT_TRUE(result.is_array());
    ASSERT_EQ(result.as_array().size(), 3u);
    EXPECT_EQ(result.as_array()[0], Value::string("SAVER"));
    EXPECT_EQ(result.as_array()[1], Value::number(59.98));
    EXPECT_EQ(result.as_array()[2], Value::string(""));

    Value empty = call_with({}, [] { host_return_array(2); });
    EXPECT_TRUE(empty.as_array()[0].is_nil());
    // A negative length gives an empty array, not an error.
    EXPECT_EQ(call_with({}, [] { host_return_array(-1); }).as_array().size(), 0u);
    // Storing without an array result changes nothing.
    EXPECT_TRUE(call_with({}, [] { host_store_string("x", 1); }).is_nil());
}

TEST_F(FramesTest, SymbolsAreCaseInsensitiveWithTenSignificantCharacters)
{
    // The name has 16 characters, of which the first ten, upper-cased, identify it: LONGFUNCTI.
    host.register_function("LongFunctionName", [] { host_return_int(1); });
    struct Case {
        const char* name;
        bool found;
    };
    // Names are cut to ten characters and then compared whole. LONGFUNCT has nine, so it is a
    // different name and not a shorter way to write this one.
    const Case cases[] = {
        {"LONGFUNCTIONNAME", true}, {"longfunctionname", true}, {"LONGFUNCTI", true},
        {"LongFunctiXYZ", true},  // only the first ten count
        {"LONGFUNCT", false},     {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(host.has_function(c.name), c.found);
        call_with({}, [&] {
            const HostSymbol* symbol = host_symbol_find(c.name);
            EXPECT_EQ(symbol != nullptr, c.found);
            if (symbol != nullptr) {
                // The symbol carries the cut, upper-case name, whatever spelling was used to find
                // it.
                EXPECT_STREQ(host_symbol_name(symbol), "LONGFUNCTI");
            }
        });
    }
    EXPECT_EQ(host.call("longfunctionname", {}), Value::integer(1));
    // Calling an unknown name throws, whereas looking it up above just gives null.
    EXPECT_THROW(host.call("NOSUCHFUNC", {}), HostError);
}

TEST_F(FramesTest, ProceduresGetTheirCodeAsTheOnlyParameter)
{
    // Collects the codes in the order the calls arrive; the two calls that must do nothing would
    // show up here as extra entries.
    std::vector<int> codes;
    host.register_function("SAVER", [&] {
        EXPECT_EQ(host_param_count(), 1);
        codes.push_back(host_param_int(1));
        host_return_int(99);  // a procedure's result goes nowhere
    });
    Value outer = call_with({Value::string("x")}, [] {
        const HostSymbol* saver = host_symbol_find("saver");
        host_call_procedure(saver, 1000);
        host_call_procedure(saver, -1);
        host_call_procedure(nullptr, 5);  // nothing
        // The address of a local pointer is not null but names no symbol, so the host has to
        // recognise its own symbols and not simply follow what it is given.
        host_call_procedure(reinterpret_cast<const HostSymbol*>(&saver), 5);  // not a symbol: nothing
        // The parameter is the outer call's "x", of length 1. Inside the procedure, parameter 1
        // was the code, so this shows that the outer frame is back.
        EXPECT_EQ(host_param_length(1), 1u);  // our frame again
    });
    // The procedure set 99 in its own frame. The outer call set no result and must still give NIL.
    EXPECT_TRUE(outer.is_nil());
    EXPECT_EQ(codes, (std::vector<int>{1000, -1}));
}

TEST_F(FramesTest, ValuesCompareByContent)
{
    EXPECT_EQ(Value::integer(3), Value::number(3.0));  // numbers by value, whatever their display
    EXPECT_NE(Value::integer(3), Value::string("3"));
    // The two arrays are built separately, so they are equal only if their elements are compared
    // one by one.
    EXPECT_EQ(Value::array({Value::nil(), Value::logical(true)}), Value::array({Value::nil(), Value::logical(true)}));
    EXPECT_NE(Value::array({Value::integer(1)}), Value::array({Value::integer(2)}));
    EXPECT_EQ(Value::number(1.5).as_number().decimals, 2);  // the host's default decimals
    EXPECT_EQ(Value::number(1.5, 1).as_number().decimals, 1);
    EXPECT_EQ(type_name(Value::Type::character), "character");
}

TEST_F(FramesTest, ServicesOutsideAnyCallSeeAnEmptyFrame)
{
    // With no call running, the services find no parameters instead of failing, so code that uses
    // them outside a call gets 0 and null.
    EXPECT_EQ(host_param_count(), 0);
    EXPECT_FALSE(host_param_string(1));
    host_return_int(3);  // harmless
}

TEST_F(FramesTest, RunawayRecursionIsAHostError)
{
    // Each level enters the host again, so the host has to stop at a depth limit of its own before
    // the native stack runs out, which could not be caught as an exception.
    host.register_function("RECURSE", [this] { host.call("RECURSE", {}); });
    EXPECT_THROW(host.call("RECURSE", {}), HostError);
    // All the nested frames are gone after the error; the one left is the frame that exists
    // outside any call.
    EXPECT_EQ(impl().frames.size(), 1u);
}

// Uses no fixture, since the order in which hosts are created and destroyed is what is tested.
// Each host or scope makes a host current and restores the previous one when it ends, so they must
// end in reverse order, as the nested blocks ensure.
TEST(HostCurrent, InnermostHostIsCurrent)
{
    // The machines are declared ahead of the hosts that use them and so outlive them.
    pc::Machine m1;
    pc::Machine m2;
    // Remembers what was current beforehand, which may be null, so the last check asks for that
    // same state and does not assume there was no host.
    auto* none = Host::current_or_null();
    {
        Host a(m1);
        EXPECT_EQ(&Host::current(), &a);
        {
            Host b(m2);
            EXPECT_EQ(&Host::current(), &b);
            {
                // Makes the outer host current for this block while the inner one still exists.
                HostScope scope(a);
                EXPECT_EQ(&Host::current(), &a);
            }
            EXPECT_EQ(&Host::current(), &b);
            // A call runs with its own host current.
            a.register_function("WHO", [&] { EXPECT_EQ(&Host::current(), &a); });
            // The inner host is current here, so the call has to switch to the outer one for the
            // function's body and switch back afterwards.
            a.call("WHO", {});
            EXPECT_EQ(&Host::current(), &b);
        }
        EXPECT_EQ(&Host::current(), &a);
    }
    EXPECT_EQ(Host::current_or_null(), none);
}

}  // namespace
}  // namespace hosttest
