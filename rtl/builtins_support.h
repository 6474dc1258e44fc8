// What the host's built-in functions share: the table they are registered
// from, the state they keep between calls, and the reading of arguments.
//
// A built-in reports a bad argument with HostError whose text starts with the
// kind of error ("argument error: argument 2 is not numeric"); whoever
// reports the error adds the function's name and the place of the call.
// Only rtl/ and its tests include this.
#pragma once

#include <array>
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
#include "rtl/console_format.h"
#include "rtl/output_files.h"

namespace dosgfx {

using Args = std::vector<Value>;

// The longest string a built-in makes (REPLICATE, SPACE, PADL, STR, ...) and
// the most elements an array made or grown by one gets. Beyond them the
// call is the host's "memory exhausted" error, not an allocation of
// gigabytes.
inline constexpr size_t max_string_bytes = size_t{1} << 24;
inline constexpr size_t max_array_elements = size_t{1} << 22;

// The settings SET(n [, v]) reads and changes, by their numbers (the
// numbers of set.ch); builtins_set.cpp has their kinds and defaults.
namespace set_number {
inline constexpr int exact = 1;        // logical: string = compares whole strings
inline constexpr int fixed = 2;        // logical: numbers shown with SET DECIMALS places
inline constexpr int decimals = 3;     // numeric: places of /, SQRT, ... and of FIXED
inline constexpr int dateformat = 4;   // character: how dates show and CTOD reads them
inline constexpr int epoch = 5;        // numeric: first year of a two-digit year's century
inline constexpr int path = 6;         // character
inline constexpr int default_ = 7;     // character
inline constexpr int exclusive = 8;    // logical
inline constexpr int softseek = 9;     // logical
inline constexpr int unique = 10;      // logical
inline constexpr int deleted = 11;     // logical
inline constexpr int cancel = 12;      // logical: Alt+C and Ctrl+Break stop the program, as SETCANCEL
inline constexpr int debug = 13;       // logical
inline constexpr int typeahead = 14;   // numeric
inline constexpr int color = 15;       // character: the colours, as SETCOLOR
inline constexpr int cursor = 16;      // numeric: the cursor shape, as SETCURSOR
inline constexpr int console = 17;     // logical: QOUT and QQOUT show on the screen
inline constexpr int alternate = 18;   // logical
inline constexpr int altfile = 19;     // character
inline constexpr int device = 20;      // character: "SCREEN" or "PRINTER"
inline constexpr int extra = 21;       // logical
inline constexpr int extrafile = 22;   // character
inline constexpr int printer = 23;     // logical
inline constexpr int printfile = 24;   // character
inline constexpr int margin = 25;      // numeric
inline constexpr int bell = 26;        // logical
inline constexpr int confirm = 27;     // logical
inline constexpr int escape = 28;      // logical
inline constexpr int insert = 29;      // logical
inline constexpr int exit = 30;        // logical
inline constexpr int intensity = 31;   // logical
inline constexpr int scoreboard = 32;  // logical
inline constexpr int delimiters = 33;  // logical
inline constexpr int delimchars = 34;  // character
inline constexpr int wrap = 35;        // logical
inline constexpr int message = 36;     // numeric
inline constexpr int mcenter = 37;     // logical
inline constexpr int scrollbreak = 38; // logical
inline constexpr int count = 38;
}  // namespace set_number

// The values of the settings a call reads, by their numbers (entry 0
// unused; COLOR and CURSOR live in the terminal and CANCEL in the run,
// their entries unused).
struct BuiltinState {
    BuiltinState();
    std::array<Value, set_number::count + 1> settings;
    // What the functions of builtins_system.cpp keep between calls.
    std::map<int, Value> hot_keys;  // SETKEY's blocks by key
    int printer_row = 0;            // PROW, PCOL (as SETPRC sets them)
    int printer_col = 0;
    int errorlevel = 0;             // ERRORLEVEL
    bool blink = true;              // SETBLINK
    int display_nesting = 0;        // DISPBEGIN ... DISPEND
    int file_error = 0;             // FERROR: the DOS error of the last file function
    int dos_error = 0;              // DOSERROR: the DOS error of the last error raised
    // The virtual DOS's environment (GETENV, and SET of the command
    // interpreter), names upper case.
    std::map<std::string, std::string> environment;
    // The prompts @ ... PROMPT has put up for the next MENU TO.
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
    std::string accepted;           // what the last ACCEPT took (__ACCEPTSTR)
    // What TEXT TO PRINTER / TO FILE changed (__TEXTSAVE), for __TEXTRESTORE.
    struct TextTarget {
        bool active = false;
        bool printer = false;
        Value old_printer;
        Value old_extra;
        Value old_extrafile;
    } text_target;
    std::string saved_screen;       // SAVE SCREEN's without a variable (commands.cpp)
    // The files console output also goes to (SET ALTERNATE TO, SET PRINTER
    // TO, SET EXTRA TO); output_files.h.
    OutputFile alternate_file;
    OutputFile printer_file;
    OutputFile extra_file;

    // @ ... SAY goes to the printer (SET DEVICE TO PRINTER).
    bool device_is_printer() const;

    bool logical(int n) const { return settings[static_cast<size_t>(n)].as_logical(); }
    int number(int n) const { return static_cast<int>(settings[static_cast<size_t>(n)].as_double()); }
    const std::string& text(int n) const { return settings[static_cast<size_t>(n)].as_string(); }

    bool exact() const { return logical(set_number::exact); }
    int epoch() const { return number(set_number::epoch); }
    int decimals() const { return number(set_number::decimals); }
    DisplaySettings display() const
    {
        return DisplaySettings{logical(set_number::fixed), decimals(), text(set_number::dateformat)};
    }
};

struct BuiltinContext {
    Host::Impl& host;
    BuiltinState& state;
};

using BuiltinBody = Value (*)(BuiltinContext& context, const Args& args);

// What a function gives when its own arguments are of the wrong kind, as
// the language's documentation answers them: most raise the argument error;
// others answer with a value (ISDIGIT of a number is .F., ATAIL of a
// non-array NIL, PADL of a number without a width "").
enum class OddAnswer : uint8_t {
    error,        // the argument error
    nil,          // NIL
    zero,         // 0
    empty,        // ""
    no,           // .F.
    first_array,  // the first argument when it is an array, else NIL
    minus_one,    // -1 (FCREATE, FERASE, FRENAME: no file)
};

struct Builtin {
    const char* name;
    BuiltinBody body;
    OddAnswer odd = OddAnswer::error;
};

// The error a built-in raises for its own arguments: the call it belongs to
// is the one `depth` frames deep, so that an argument error of a call made
// inside it (from a block it runs) is not taken for its own.
class ArgumentError : public HostError {
public:
    ArgumentError(const std::string& what, size_t call_depth) : HostError(what), depth(call_depth) {}
    size_t depth;
};

// The tables of the topics, registered together by register_builtins.
std::span<const Builtin> console_builtins();
std::span<const Builtin> string_builtins();
std::span<const Builtin> transform_builtins();
std::span<const Builtin> number_builtins();
std::span<const Builtin> array_builtins();
std::span<const Builtin> value_builtins();
std::span<const Builtin> set_builtins();
std::span<const Builtin> system_builtins();
std::span<const Builtin> date_builtins();
std::span<const Builtin> screen_builtins();
std::span<const Builtin> key_builtins();
std::span<const Builtin> file_builtins();
std::span<const Builtin> shell_builtins();
std::span<const Builtin> menu_builtins();
std::span<const Builtin> memoedit_builtins();
std::span<const Builtin> error_builtins();
std::span<const Builtin> get_builtins();
std::span<const Builtin> browse_builtins();
std::span<const Builtin> dbedit_builtins();
std::span<const Builtin> db_list_builtins();
std::span<const Builtin> report_form_builtins();
std::span<const Builtin> command_builtins();

// A wait state's key (WAIT, and READ and the menus to come): the first key
// that has no SETKEY block; the blocks of those that have one run meanwhile.
int wait_state_key(BuiltinContext& context);

// TRANSFORM's text of a value in a picture (argument 1 is the value).
std::string transform_text(const Value& value, std::string_view picture, const DisplaySettings& display);

// Errors ---------------------------------------------------------------------

[[noreturn]] void argument_error(int n, const char* expected);
// An argument of the right kind with a value the function refuses
// ("argument error: argument 2 is negative").
[[noreturn]] void argument_value_error(int n, const std::string& why);
[[noreturn]] void bound_error(const std::string& what);
// A division by zero in a function (MOD): the value the default handling
// of the zero-divisor error gives, `kept` for MOD.
Value zero_divisor(const Value& kept);
[[noreturn]] void memory_error(const std::string& what);
// A file a command cannot open (gen_code 21, EG_OPEN) or make (20,
// EG_CREATE): subsystem/sub_code (BASE/2005 for RESTORE FROM, TERM/2013 for
// SET ALTERNATE TO) with the file's name and the DOS error, which the error
// block may have tried again or let go.
inline constexpr int eg_create = 20;
inline constexpr int eg_open = 21;
[[noreturn]] void file_error(int gen_code, int sub_code, const std::string& file, int os_code,
                             const char* subsystem = "BASE");

// Console output: the text (after a new line when `newline`) on the screen
// while SET CONSOLE is on, and in the alternate file, on the printer and in
// the extra file while they are on (PROW and PCOL follow the printer's).
void console_output(BuiltinContext& context, std::string_view text, bool newline);
// Text for the printer at its row and column, which move past it.
void printer_output(BuiltinState& state, std::string_view text);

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
