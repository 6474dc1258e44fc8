// The host language beside Lua 5.4 on the same small programs: a counting
// loop of 10 million steps, recursive fib(27), a string built of 100,000
// pieces, and 100,000 numbers sorted with ASORT and a block (table.sort with
// a function in Lua); then whole programs of the kinds real code is made of:
// an array of a million filled and summed, a million calls with three
// parameters and two locals, ASCAN with a block, nested FOR with % and IF,
// and appends of constants to two strings. Each run loads nothing: the program is compiled once
// and its start routine run per iteration.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "host/host.h"
#include "lang/host_functions.h"
#include "lang/program.h"
#include "pc/machine.h"
#include "rtl/builtins.h"

#ifdef DOSGFX_HAVE_LUA
#include <lua.hpp>
#endif

namespace {

struct Pair {
    const char* name;
    const char* prg;  // the host language; MAIN returns the result
    const char* lua;  // Lua: the chunk returns the result
};

const Pair counting{"count",
                    "FUNCTION Main()\n"
                    "   LOCAL i, n := 0\n"
                    "   FOR i := 1 TO 10000000\n"
                    "      n := n + 1\n"
                    "   NEXT\n"
                    "RETURN n\n",
                    "local n = 0\n"
                    "for i = 1, 10000000 do\n"
                    "   n = n + 1\n"
                    "end\n"
                    "return n\n"};

const Pair fib{"fib",
               "FUNCTION Main()\n"
               "RETURN Fib(27)\n"
               "\n"
               "FUNCTION Fib(n)\n"
               "   IF n < 2\n"
               "      RETURN n\n"
               "   ENDIF\n"
               "RETURN Fib(n - 1) + Fib(n - 2)\n",
               "local function fib(n)\n"
               "   if n < 2 then return n end\n"
               "   return fib(n - 1) + fib(n - 2)\n"
               "end\n"
               "return fib(27)\n"};

const Pair pieces{"string",
                  "FUNCTION Main()\n"
                  "   LOCAL i, s := ''\n"
                  "   FOR i := 1 TO 100000\n"
                  "      s := s + 'x'\n"
                  "   NEXT\n"
                  "RETURN LEN(s)\n",
                  "local s = ''\n"
                  "for i = 1, 100000 do\n"
                  "   s = s .. 'x'\n"
                  "end\n"
                  "return #s\n"};

// The same pseudo-random numbers in both (Park and Miller's generator,
// exact in doubles).
const Pair sorting{"sort",
                   "FUNCTION Main()\n"
                   "   LOCAL a := ARRAY(100000), i, seed := 42\n"
                   "   FOR i := 1 TO 100000\n"
                   "      seed := (seed * 16807) % 2147483647\n"
                   "      a[i] := seed\n"
                   "   NEXT\n"
                   "   ASORT(a, , , {|x, y| x < y})\n"
                   "RETURN a[1]\n",
                   "local a, seed = {}, 42\n"
                   "for i = 1, 100000 do\n"
                   "   seed = (seed * 16807) % 2147483647\n"
                   "   a[i] = seed\n"
                   "end\n"
                   "table.sort(a, function(x, y) return x < y end)\n"
                   "return a[1]\n"};

// Whole programs of the kinds real code is made of.
const Pair filled{"array",
                  "FUNCTION Main()\n"
                  "   LOCAL a := ARRAY(1000000), i, n := 0\n"
                  "   FOR i := 1 TO 1000000\n"
                  "      a[i] := i * 2\n"
                  "   NEXT\n"
                  "   FOR i := 1 TO 1000000\n"
                  "      n += a[i]\n"
                  "   NEXT\n"
                  "RETURN n\n",
                  "local a, n = {}, 0\n"
                  "for i = 1, 1000000 do\n"
                  "   a[i] = i * 2\n"
                  "end\n"
                  "for i = 1, 1000000 do\n"
                  "   n = n + a[i]\n"
                  "end\n"
                  "return n\n"};

const Pair calls{"calls",
                 "FUNCTION Main()\n"
                 "   LOCAL i, n := 0\n"
                 "   FOR i := 1 TO 1000000\n"
                 "      n := Three(i, n, 3)\n"
                 "   NEXT\n"
                 "RETURN n\n"
                 "\n"
                 "FUNCTION Three(a, b, c)\n"
                 "   LOCAL x := a + c, y := b - a\n"
                 "RETURN x + y\n",
                 "local function three(a, b, c)\n"
                 "   local x, y = a + c, b - a\n"
                 "   return x + y\n"
                 "end\n"
                 "local n = 0\n"
                 "for i = 1, 1000000 do\n"
                 "   n = three(i, n, 3)\n"
                 "end\n"
                 "return n\n"};

// ASCAN with a block over 1,000 numbers, for each of 1,000 keys.
const Pair scanning{"ascan",
                    "FUNCTION Main()\n"
                    "   LOCAL a := ARRAY(1000), i, n := 0\n"
                    "   FOR i := 1 TO 1000\n"
                    "      a[i] := i\n"
                    "   NEXT\n"
                    "   FOR i := 1 TO 1000\n"
                    "      n += ASCAN(a, {|x| x == i})\n"
                    "   NEXT\n"
                    "RETURN n\n",
                    "local a, n = {}, 0\n"
                    "for i = 1, 1000 do a[i] = i end\n"
                    "local function ascan(t, f)\n"
                    "   for k = 1, #t do\n"
                    "      if f(t[k]) then return k end\n"
                    "   end\n"
                    "   return 0\n"
                    "end\n"
                    "for i = 1, 1000 do\n"
                    "   n = n + ascan(a, function(x) return x == i end)\n"
                    "end\n"
                    "return n\n"};

const Pair nested{"nested",
                  "FUNCTION Main()\n"
                  "   LOCAL i, j, n := 0\n"
                  "   FOR i := 1 TO 1000\n"
                  "      FOR j := 1 TO 1000\n"
                  "         IF (i + j) % 3 == 0\n"
                  "            n++\n"
                  "         ENDIF\n"
                  "      NEXT\n"
                  "   NEXT\n"
                  "RETURN n\n",
                  "local n = 0\n"
                  "for i = 1, 1000 do\n"
                  "   for j = 1, 1000 do\n"
                  "      if (i + j) % 3 == 0 then n = n + 1 end\n"
                  "   end\n"
                  "end\n"
                  "return n\n"};

// 200,000 appends of constants, in both forms (Lua builds its string in a
// table, its idiom for a string that grows).
const Pair appends{"appends",
                   "FUNCTION Main()\n"
                   "   LOCAL i, s := '', c := ''\n"
                   "   FOR i := 1 TO 100000\n"
                   "      s := s + 'x'\n"
                   "      c += 'yz'\n"
                   "   NEXT\n"
                   "RETURN LEN(s) + LEN(c)\n",
                   "local s, c = {}, {}\n"
                   "for i = 1, 100000 do\n"
                   "   s[#s + 1] = 'x'\n"
                   "   c[#c + 1] = 'yz'\n"
                   "end\n"
                   "return #table.concat(s) + #table.concat(c)\n"};

void run_lang(benchmark::State& state, const Pair& pair)
{
    pc::Machine machine;
    dosgfx::Host host(machine);
    dosgfx::register_builtins(host);
    dosgfx::lang::HostFunctions functions(host);
    std::unique_ptr<dosgfx::lang::Program> program;
    try {
        program = dosgfx::lang::Program::load({{std::string(pair.name) + ".prg", pair.prg}}, functions);
        for (auto _ : state)
            program->run();
    } catch (const dosgfx::lang::LangError& e) {
        state.SkipWithError(e.format().c_str());
    }
}

#ifdef DOSGFX_HAVE_LUA
void run_lua(benchmark::State& state, const Pair& pair)
{
    lua_State* lua = luaL_newstate();
    luaL_openlibs(lua);
    if (luaL_loadstring(lua, pair.lua) != LUA_OK) {
        state.SkipWithError(lua_tostring(lua, -1));
        lua_close(lua);
        return;
    }
    for (auto _ : state) {
        lua_pushvalue(lua, -1);
        if (lua_pcall(lua, 0, 1, 0) != LUA_OK) {
            state.SkipWithError(lua_tostring(lua, -1));
            break;
        }
        lua_pop(lua, 1);
    }
    lua_close(lua);
}
#endif

#define PAIR(p)                                                         \
    BENCHMARK_CAPTURE(run_lang, p, p)->Unit(benchmark::kMillisecond);  \
    LUA_PAIR(p)
#ifdef DOSGFX_HAVE_LUA
#define LUA_PAIR(p) BENCHMARK_CAPTURE(run_lua, p, p)->Unit(benchmark::kMillisecond);
#else
#define LUA_PAIR(p)
#endif

PAIR(counting)
PAIR(fib)
PAIR(pieces)
PAIR(sorting)
PAIR(filled)
PAIR(calls)
PAIR(scanning)
PAIR(nested)
PAIR(appends)

}  // namespace

BENCHMARK_MAIN();
