// ASORT of 100,000 numbers with a code block, beside Lua 5.4's table.sort
// with a comparison function on the same numbers. The block here is a C++
// one, so the figures are the host's sorting with what the block costs left
// out (the language's own benchmark adds its blocks); ASORT without a block
// and std::stable_sort show the floor.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "host/host.h"
#include "host/value.h"
#include "pc/machine.h"
#include "rtl/builtins.h"

#ifdef DOSGFX_HAVE_LUA
#include <lua.hpp>
#endif

namespace {

using dosgfx::Value;

// Elements in each sort. The benchmarks multiply their iterations by it, so the reported items are
// elements sorted: 3 iterations count as 300,000.
constexpr size_t count = 100'000;

// Built on the first call and kept, with a fixed seed, so that each benchmark sorts the same
// sequence. The values are whole numbers from 0 to 999,999, which lets number_array() turn them
// into integers without loss.
const std::vector<double>& random_numbers()
{
    static const std::vector<double> numbers = [] {
        std::mt19937 random(11);
        std::vector<double> v(count);
        for (double& d : v)
            d = static_cast<double>(random() % 1'000'000);
        return v;
    }();
    return numbers;
}

// Strict less-than, as a sort's ordering needs: two equal numbers give false whichever comes
// first. It reads two arguments without checking how many there are.
struct LessBlock : dosgfx::CodeBlock {
    Value eval(const std::vector<Value>& args) const override
    {
        return Value::logical(args[0].as_double() < args[1].as_double());
    }
};

dosgfx::Array number_array()
{
    dosgfx::Array a;
    a.reserve(count);
    for (double d : random_numbers())
        a.push_back(Value::integer(static_cast<int64_t>(d)));
    return a;
}

void asort(benchmark::State& state, bool with_block)
{
    pc::Machine machine;
    dosgfx::Host host(machine);
    dosgfx::register_builtins(host);
    const dosgfx::Array numbers = number_array();
    Value block = Value::block(std::make_shared<LessBlock>());
    for (auto _ : state) {
        Value a = Value::array(numbers);
        if (with_block)
            host.call("ASORT", {a, Value(), Value(), block});
        else
            host.call("ASORT", {a});
        benchmark::DoNotOptimize(a.as_array().data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * count));
}

void asort_with_block(benchmark::State& state)
{
    asort(state, true);
}
BENCHMARK(asort_with_block)->Unit(benchmark::kMillisecond);

void asort_without_block(benchmark::State& state)
{
    asort(state, false);
}
BENCHMARK(asort_without_block)->Unit(benchmark::kMillisecond);

void std_stable_sort_of_values(benchmark::State& state)
{
    const dosgfx::Array numbers = number_array();
    for (auto _ : state) {
        // The copy is timed here too, as in asort().
        dosgfx::Array a = numbers;
        std::stable_sort(a.begin(), a.end(),
                         [](const Value& x, const Value& y) { return x.as_double() < y.as_double(); });
        benchmark::DoNotOptimize(a.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * count));
}
BENCHMARK(std_stable_sort_of_values)->Unit(benchmark::kMillisecond);

#ifdef DOSGFX_HAVE_LUA
void lua_table_sort_with_function(benchmark::State& state)
{
    lua_State* lua = luaL_newstate();
    luaL_openlibs(lua);
    lua_createtable(lua, static_cast<int>(count), 0);
    for (size_t i = 0; i < count; ++i) {
        lua_pushnumber(lua, random_numbers()[i]);
        // Stores the number on top of the stack in the table below it and pops it. Lua counts from
        // 1, so i = 0 fills slot 1.
        lua_rawseti(lua, -2, static_cast<lua_Integer>(i + 1));
    }
    lua_setglobal(lua, "numbers");
    // table.sort works in place, so the function sorts a copy and leaves the global table unsorted
    // for the next iteration.
    luaL_dostring(lua, "function sort_copy() "
                       "  local t = table.move(numbers, 1, #numbers, 1, {}) "
                       "  table.sort(t, function(x, y) return x < y end) "
                       "  return t "
                       "end");
    for (auto _ : state) {
        lua_getglobal(lua, "sort_copy");
        if (lua_pcall(lua, 0, 1, 0) != LUA_OK) {
            state.SkipWithError(lua_tostring(lua, -1));
            break;
        }
        // Drops the returned table; otherwise the stack would grow by one entry per iteration.
        lua_pop(lua, 1);
    }
    lua_close(lua);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * count));
}
BENCHMARK(lua_table_sort_with_function)->Unit(benchmark::kMillisecond);
#endif

}  // namespace

BENCHMARK_MAIN();
