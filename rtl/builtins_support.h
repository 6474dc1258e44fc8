// What the host's built-in functions share: the table they are registered
// from, the state they keep between calls, and the reading of arguments.
//
// A built-in reports a bad argument with HostError whose text starts with the
// kind of error ("argument error: argument 2 is not numeric"); whoever
// reports the error adds the function's name and the place of the call.
// Only rtl/ and its tests include this.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/host_impl.h"
#include "host/value.h"

namespace dosgfx {

using Args = std::vector<Value>;

// The longest string a built-in makes (REPLICATE, SPACE, PADL, STR, ...) and
// the most elements an array made or grown by one gets. Beyond them the
// call is the host's "memory exhausted" error, not an allocation of
// gigabytes.
inline constexpr size_t max_string_bytes = size_t{1} << 24;
inline constexpr size_t max_array_elements = size_t{1} << 22;

// The settings SET(n [, v]) reads and changes, by their numbers.
namespace set_number {
inline constexpr int exact = 1;    // logical: string = compares whole strings
inline constexpr int epoch = 5;    // numeric: first year of a two-digit year's century
inline constexpr int cancel = 12;  // logical: Alt+C and Ctrl+Break stop the program, as SETCANCEL
inline constexpr int color = 15;   // character: the colours, as SETCOLOR
inline constexpr int cursor = 16;  // numeric: the cursor shape, as SETCURSOR
}  // namespace set_number

struct BuiltinState {
    bool exact = false;
    int epoch = 1900;
    int file_error = 0;  // FERROR: the DOS error of the last file function
    // The virtual DOS's environment (SET of the command interpreter), names
    // upper case.
    std::map<std::string, std::string> environment;
    // SETKEY's table: the block each key runs in a wait state.
    std::map<int, Value> key_blocks;
    // The prompts @ ... PROMPT has put up for the next MENU TO: row,
    // column, text, message.
    struct Prompt {
        int row = 0;
        int col = 0;
        std::string text;
        Value message;
    };
    std::vector<Prompt> prompts;
    // ERRORBLOCK's block (NIL until asked for: the default block), and how
    // deep errors are being handled now.
    Value error_block;
    int error_depth = 0;
};

struct BuiltinContext {
    Host::Impl& host;
    BuiltinState& state;
};

using BuiltinBody = Value (*)(BuiltinContext& context, const Args& args);

struct Builtin {
    const char* name;
    BuiltinBody body;
};

// The tables of the topics, registered together by register_builtins.
std::span<const Builtin> console_builtins();
std::span<const Builtin> string_builtins();
std::span<const Builtin> transform_builtins();
std::span<const Builtin> number_builtins();
std::span<const Builtin> array_builtins();
std::span<const Builtin> value_builtins();
std::span<const Builtin> date_builtins();
std::span<const Builtin> screen_builtins();
std::span<const Builtin> key_builtins();
std::span<const Builtin> file_builtins();
std::span<const Builtin> shell_builtins();
std::span<const Builtin> wait_state_builtins();
std::span<const Builtin> menu_builtins();
std::span<const Builtin> memoedit_builtins();
std::span<const Builtin> error_builtins();

// TRANSFORM's text of a value in a picture (argument 1 is the value).
std::string transform_text(const Value& value, std::string_view picture);

// Errors ---------------------------------------------------------------------

[[noreturn]] void argument_error(int n, const char* expected);
[[noreturn]] void bound_error(const std::string& what);
[[noreturn]] void memory_error(const std::string& what);

// Arguments (numbered from 1) ---------------------------------------------------

const Value* arg(const Args& args, int n);
// Given and not NIL.
bool given(const Args& args, int n);

// A number as a C int, toward zero, limited to what an int holds (NaN is 0).
int to_int(double v);
// A number as a count toward zero, limited to 0..INT64 range (NaN is 0).
int64_t to_count(double v);

const std::string& string_arg(const Args& args, int n);
double number_arg(const Args& args, int n);
int int_arg(const Args& args, int n);
bool logical_arg(const Args& args, int n);
// The argument's array, shared with the caller (changes reach it).
Array& array_arg(const Args& args, int n);
const CodeBlock& block_arg(const Args& args, int n);
// Gives argument n a new value: what a variable passed by reference (@)
// holds when the call returns. An argument passed by value takes the
// value only for the rest of the call.
void set_reference(const Args& args, int n, Value value);

// NIL or missing: nullopt; a number: its int; anything else an argument error.
std::optional<int> optional_int(const Args& args, int n);
std::optional<double> optional_number(const Args& args, int n);

// A size for a string about to be made; raises the memory error past
// max_string_bytes.
size_t checked_string_size(double bytes);
size_t checked_array_size(double elements);

}  // namespace dosgfx
