// The array built-ins, code blocks (EVAL, AEVAL, ASCAN, ASORT), EMPTY,
// VALTYPE.
#include <random>

#include "builtin_cases.h"
#include "host/host_fixture.h"

namespace hosttest {
namespace {

using namespace dosgfx;
using ArrayBuiltins = HostTest;
using Args = std::vector<Value>;

Value numbers(std::initializer_list<int> list)
{
    Array a;
    for (int n : list)
        a.push_back(I(n));
    return A(std::move(a));
}


TEST_F(ArrayBuiltins, MakeGrowAndShrink)
{
    Value grid = host.call("ARRAY", {I(2), I(3)});
    ASSERT_EQ(grid.as_array().size(), 2u);
    EXPECT_EQ(grid.as_array()[1], A({nil, nil, nil}));
    EXPECT_NE(&grid.as_array()[0].as_array(), &grid.as_array()[1].as_array());  // rows of their own

    Value a = numbers({1, 2, 3});
    EXPECT_EQ(host.call("AADD", {a, S("x")}), S("x"));  // gives the value added
    EXPECT_EQ(a, A({I(1), I(2), I(3), S("x")}));
    EXPECT_EQ(host.call("ASIZE", {a, I(2)}), numbers({1, 2}));
    EXPECT_EQ(host.call("ASIZE", {a, I(4)}), A({I(1), I(2), nil, nil}));
    EXPECT_EQ(host.call("ASIZE", {a, I(-1)}), A({}));
    EXPECT_EQ(host.call("ATAIL", {a}), nil);

    const CallCase cases[] = {
        {"ARRAY", {I(0)}, A({})},
        {"ADEL", {numbers({1, 2, 3}), I(1)}, A({I(2), I(3), nil})},
        {"ADEL", {numbers({1, 2, 3}), I(4)}, numbers({1, 2, 3})},  // outside: unchanged
        {"AINS", {numbers({1, 2, 3}), I(2)}, A({I(1), nil, I(2)})},  // the last falls off
        {"AINS", {numbers({1, 2, 3}), I(0)}, numbers({1, 2, 3})},
        {"AFILL", {numbers({1, 2, 3, 4}), I(0), I(2), I(2)}, numbers({1, 0, 0, 4})},
        {"ACOPY", {numbers({1, 2, 3}), numbers({7, 8, 9, 10}), I(2), nil, I(3)}, numbers({7, 8, 2, 3})},
        {"ACOPY", {numbers({1, 2, 3}), numbers({7, 8}), I(1), I(1)}, numbers({1, 8})},
        {"ACOPY", {numbers({1, 2, 3}), numbers({7}), I(1), I(3), I(5)}, numbers({7})},
        {"ATAIL", {numbers({4, 5})}, I(5)},
    };
    expect_calls(host, cases);
}

TEST_F(ArrayBuiltins, CopyInsideOneArray)
{
    Value a = numbers({1, 2, 3, 4});
    host.call("ACOPY", {a, a, I(1), I(3), I(2)});
    EXPECT_EQ(a, numbers({1, 1, 2, 3}));
}

TEST_F(ArrayBuiltins, CloneIsDeepAndEndsOnCycles)
{
    Value inner = numbers({1});
    Value outer = A({inner, S("s")});
    Value copy = host.call("ACLONE", {outer});
    EXPECT_EQ(copy, outer);
    copy.as_array()[0].as_array()[0] = I(9);
    EXPECT_EQ(inner, numbers({1}));  // the nested array was copied

    Value self = A({I(1)});
    self.as_array().push_back(self);  // holds itself
    Value clone = host.call("ACLONE", {self});
    const Array& c = clone.as_array();
    ASSERT_TRUE(c[1].is_array());
    EXPECT_EQ(&c[1].as_array(), &c);  // the copy holds itself, not the original
    self.as_array().clear();          // let the cycles go
    clone.as_array().clear();
    EXPECT_EQ(host.call("ACLONE", {I(1)}), nil);

    // A chain of nested arrays far deeper than a call stack goes.
    constexpr int depth = 200000;
    Value chain = A({});
    Value* end = &chain;
    for (int i = 0; i < depth; ++i) {
        end->as_array().push_back(A({}));
        end = &end->as_array()[0];
    }
    Value chain_copy = host.call("ACLONE", {chain});
    int copied = 0;
    for (const Value* link = &chain_copy; !link->as_array().empty(); link = &link->as_array()[0])
        ++copied;
    EXPECT_EQ(copied, depth);
    // Taken apart from the inside out, as a chain this deep cannot be
    // destroyed by recursion either.
    for (Value* top : {&chain, &chain_copy}) {
        std::vector<Value> links;
        for (Value link = *top; !link.as_array().empty();) {
            Value next = link.as_array()[0];
            link.as_array().clear();
            links.push_back(next);
            link = next;
        }
    }
}

TEST_F(ArrayBuiltins, ScanByValueAndByBlock)
{
    Value a = A({I(1), S("abc"), S("ab"), Value::date(10), L(false), nil, I(2)});
    const CallCase cases[] = {
        {"ASCAN", {a, I(2)}, I(7)},
        {"ASCAN", {a, N(1.0, 2)}, I(1)},       // numbers by value
        {"ASCAN", {a, S("ab")}, I(2)},         // SET EXACT off: "abc" = "ab"
        {"ASCAN", {a, S("")}, I(2)},
        {"ASCAN", {a, S("abcd")}, I(0)},
        {"ASCAN", {a, Value::date(10)}, I(4)},
        {"ASCAN", {a, L(false)}, I(5)},
        {"ASCAN", {a, nil}, I(6)},
        {"ASCAN", {a, I(1), I(2)}, I(0)},       // from a start
        {"ASCAN", {a, I(2), I(1), I(6)}, I(0)},  // within a count
        {"ASCAN", {a, block_of([](const Args& args) { return L(args[0].is_logical()); })}, I(5)},
        {"ASCAN", {a, block_of([](const Args&) { return I(1); })}, I(0)},  // not .T.: no match
    };
    expect_calls(host, cases);
    host.call("SET", {I(1), L(true)});
    EXPECT_EQ(host.call("ASCAN", {a, S("ab")}), I(3));
    EXPECT_EQ(host.call("ASCAN", {A({S("ab  ")}), S("ab")}), I(1));  // trailing blanks aside
}

TEST_F(ArrayBuiltins, SortWithoutABlock)
{
    Value mixed = A({I(3), S("b"), nil, Value::date(5), L(true), N(-1.5, 1), S("a"), L(false), A({}), S("ab")});
    host.call("ASORT", {mixed});
    const Array& m = mixed.as_array();
    std::vector<Value::Type> types;
    for (const Value& v : m)
        types.push_back(v.type());
    using T = Value::Type;
    EXPECT_EQ(types, (std::vector<T>{T::array, T::character, T::character, T::character, T::logical, T::logical,
                                     T::date, T::numeric, T::numeric, T::nil}));
    EXPECT_EQ(m[1], S("a"));
    EXPECT_EQ(m[2], S("ab"));
    EXPECT_EQ(m[4], L(false));
    EXPECT_EQ(m[7], N(-1.5, 1));

    const CallCase cases[] = {
        {"ASORT", {numbers({5, 4, 3, 2, 1}), I(2), I(3)}, numbers({5, 2, 3, 4, 1})},  // a range
        {"ASORT", {numbers({2, 1}), I(9)}, numbers({2, 1})},
        {"ASORT", {A({})}, A({})},
    };
    expect_calls(host, cases);
}

TEST_F(ArrayBuiltins, SortWithABlockIsStableAndMatchesTheStandardSort)
{
    std::mt19937 random(7);
    for (int size : {2, 17, 100, 1000, 5000}) {
        SCOPED_TRACE(size);
        Array elements;
        std::vector<std::pair<int, int>> expected;  // key, original position
        for (int i = 0; i < size; ++i) {
            int key = static_cast<int>(random() % 50);
            elements.push_back(A({I(key), I(i)}));
            expected.emplace_back(key, i);
        }
        std::stable_sort(expected.begin(), expected.end(),
                         [](auto& x, auto& y) { return x.first > y.first; });
        Value a = A(std::move(elements));
        Value by_key_descending = block_of([](const Args& args) {
            return L(args[0].as_array()[0].as_double() > args[1].as_array()[0].as_double());
        });
        host.call("ASORT", {a, nil, nil, by_key_descending});
        for (int i = 0; i < size; ++i) {
            const Array& pair = a.as_array()[static_cast<size_t>(i)].as_array();
            ASSERT_EQ(pair[0], I(expected[static_cast<size_t>(i)].first)) << i;
            ASSERT_EQ(pair[1], I(expected[static_cast<size_t>(i)].second)) << i;  // equal keys keep their order
        }
    }
}

TEST_F(ArrayBuiltins, SortSurvivesAnyBlock)
{
    // Answers that are no order at all, blocks that change the array, and a
    // block that fails: the sort stays inside the array and loses nothing.
    std::mt19937 random(3);
    Value a = numbers({});
    for (int i = 0; i < 300; ++i)
        a.as_array().push_back(I(i));
    host.call("ASORT", {a, nil, nil, block_of([&](const Args&) { return L(random() % 2 == 0); })});
    std::vector<double> seen;
    for (const Value& v : a.as_array())
        seen.push_back(v.as_double());
    std::sort(seen.begin(), seen.end());
    for (int i = 0; i < 300; ++i)
        ASSERT_EQ(seen[static_cast<size_t>(i)], i);

    Value shrinking = numbers({3, 2, 1, 0});
    host.call("ASORT", {shrinking, nil, nil, block_of([&](const Args& args) {
                            shrinking.as_array().resize(2);
                            return L(args[0].as_double() < args[1].as_double());
                        })});
    EXPECT_EQ(shrinking, numbers({0, 1}));

    Value kept = numbers({3, 1, 2});
    EXPECT_THROW(host.call("ASORT", {kept, nil, nil, block_of([](const Args&) -> Value {
                                         throw HostError("type mismatch: in the block");
                                     })}),
                 HostError);
    EXPECT_EQ(kept, numbers({3, 1, 2}));  // as it was
}

TEST_F(ArrayBuiltins, EvalAndAeval)
{
    Value sum = block_of([](const Args& args) {
        double total = 0;
        for (const Value& v : args)
            total += v.as_double();
        return I(static_cast<int64_t>(total));
    });
    EXPECT_EQ(host.call("EVAL", {sum, I(1), I(2), I(3)}), I(6));
    EXPECT_EQ(host.call("EVAL", {sum}), I(0));

    Value a = numbers({10, 20, 30, 40});
    std::vector<std::pair<double, double>> calls;
    Value record = block_of([&](const Args& args) {
        calls.emplace_back(args.at(0).as_double(), args.at(1).as_double());
        return nil;
    });
    EXPECT_EQ(host.call("AEVAL", {a, record, I(2), I(2)}), a);
    EXPECT_EQ(calls, (std::vector<std::pair<double, double>>{{20, 2}, {30, 3}}));  // element and position

    // A block that empties the array ends the walk.
    calls.clear();
    Value emptying = block_of([&](const Args& args) {
        calls.emplace_back(args.at(0).as_double(), 0);
        a.as_array().clear();
        return nil;
    });
    host.call("AEVAL", {a, emptying});
    EXPECT_EQ(calls.size(), 1u);
}

TEST_F(ArrayBuiltins, EmptyValtypeAndSet)
{
    const CallCase cases[] = {
        {"EMPTY", {}, L(true)},
        {"EMPTY", {nil}, L(true)},
        {"EMPTY", {S(" \t\r\n")}, L(true)},
        {"EMPTY", {S(" x")}, L(false)},
        {"EMPTY", {I(0)}, L(true)},
        {"EMPTY", {N(0.01, 2)}, L(false)},
        {"EMPTY", {L(false)}, L(true)},
        {"EMPTY", {A({})}, L(true)},
        {"EMPTY", {A({nil})}, L(false)},
        {"EMPTY", {Value::date(0)}, L(true)},
        {"EMPTY", {block_of([](const Args&) { return nil; })}, L(false)},
        {"VALTYPE", {nil}, S("U")},
        {"VALTYPE", {S("")}, S("C")},
        {"VALTYPE", {N(1.5, 1)}, S("N")},
        {"VALTYPE", {L(true)}, S("L")},
        {"VALTYPE", {A({})}, S("A")},
        {"VALTYPE", {Value::date(1)}, S("D")},
        {"VALTYPE", {block_of([](const Args&) { return nil; })}, S("B")},
    };
    expect_calls(host, cases);
}

TEST_F(ArrayBuiltins, BadArgumentsAndHugeArrays)
{
    const ErrorCase cases[] = {
        {"AADD", {I(1), I(2)}, "argument error: argument 1 is not an array"},
        {"AEVAL", {A({}), I(2)}, "argument error: argument 2 is not a code block"},
        {"EVAL", {S("x")}, "argument error: argument 1 is not a code block"},
        {"ARRAY", {I(-1)}, "bound error: "},
        {"ARRAY", {I(100000), I(100000)}, "memory exhausted: "},
        {"ARRAY", {N(1e12, 0)}, "memory exhausted: "},
        {"ASIZE", {A({}), N(1e10, 0)}, "memory exhausted: "},
    };
    expect_errors(host, cases);
}

}  // namespace
}  // namespace hosttest
