// The machine and its DOS as a program asks about them, and conversions:
//   BIN2I BIN2W BIN2L I2BIN L2BIN  numbers to and from their bytes (low first);
//   DESCEND                        the value that sorts the other way;
//   SOUNDEX                        a name's sound code;
//   HARDCR MEMOTRAN MLCTOPOS MPOSTOLC  a memo's lines (MLCOUNT, MEMOLINE
//   and MLPOS are the files' table's, on the lines MEMOEDIT shows);
//   OUTSTD OUTERR ALTD             the run's standard output and error, the
//                                  debugger (none);
//   GETENV GETE OS VERSION NETNAME DISKSPACE MEMORY ERRORLEVEL  the DOS;
//   ISPRINTER PROW PCOL SETPRC     the printer (none is attached: its row and
//                                  column are only what SETPRC sets);
//   ISCOLOR NOSNOW SETBLINK SETMODE FKLABEL FKMAX DISPBEGIN DISPEND DISPCOUNT
//                                  the screen and keyboard;
//   SETKEY                         the hot keys a wait state runs.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <string>

#include "host/ascii.h"
#include "host/date.h"
#include "host/dos.h"
#include "rtl/builtins_support.h"

namespace dosgfx {

namespace {

constexpr char this_version[] = "dosgfx 1.0 (Clipper 5.2 dialect)";

// Bytes ----------------------------------------------------------------------

// The first `count` bytes of a text as a number, low byte first; missing
// bytes are zeros.
uint32_t bytes_value(const Args& args, size_t count)
{
    const std::string& s = string_arg(args, 1);
    uint32_t v = 0;
    for (size_t i = 0; i < count && i < s.size(); ++i)
        v |= static_cast<uint32_t>(static_cast<uint8_t>(s[i])) << (8 * i);
    return v;
}

Value bin2i(BuiltinContext&, const Args& args)
{
    return Value::integer(static_cast<int16_t>(bytes_value(args, 2)));
}

Value bin2w(BuiltinContext&, const Args& args)
{
    return Value::integer(static_cast<uint16_t>(bytes_value(args, 2)));
}

Value bin2l(BuiltinContext&, const Args& args)
{
    return Value::integer(static_cast<int32_t>(bytes_value(args, 4)));
}

// A number toward zero as `count` bytes, low first (only its low bytes).
Value number_bytes(const Args& args, size_t count)
{
    double v = std::trunc(number_arg(args, 1));
    int64_t n = std::isfinite(v) && std::fabs(v) < 9.0e18 ? static_cast<int64_t>(v) : 0;
    auto bits = static_cast<uint64_t>(n);
    std::string s(count, '\0');
    for (size_t i = 0; i < count; ++i)
        s[i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
    return Value::string(std::move(s));
}

Value i2bin(BuiltinContext&, const Args& args)
{
    return number_bytes(args, 2);
}

Value l2bin(BuiltinContext&, const Args& args)
{
    return number_bytes(args, 4);
}

// DESCEND: a text's bytes each 256 less themselves, a number negated, a
// logical reversed, a date as the number 5231808 less its day number.
Value descend(BuiltinContext& context, const Args& args)
{
    constexpr int64_t date_mirror = 5231808;
    const Value* v = arg(args, 1);
    if (v == nullptr)
        return Value();
    switch (v->type()) {
    case Value::Type::character: {
        std::string s = v->as_string();
        for (char& c : s)
            c = static_cast<char>((256 - static_cast<uint8_t>(c)) & 0xFF);
        return Value::string(std::move(s));
    }
    case Value::Type::numeric:
        return Value::number(-v->as_double(), context.state.decimals());
    case Value::Type::logical:
        return Value::logical(!v->as_logical());
    case Value::Type::date:
        return Value::integer(date_mirror - v->as_date());
    default:
        return Value();
    }
}

// SOUNDEX: the first letter and three digits of the consonants' classes
// that follow (vowels, H, W and Y have none and part the others; letters
// of one class next to each other count once); "0000" for a text that does
// not start with a letter.
Value soundex(BuiltinContext&, const Args& args)
{
    //                              ABCDEFGHIJKLMNOPQRSTUVWXYZ
    static constexpr char classes[] = "01230120022455012623010202";
    const std::string& s = string_arg(args, 1);
    std::string code;
    char last = 0;
    for (char c : s) {
        char u = ascii_upper(c);
        if (u < 'A' || u > 'Z') {
            if (code.empty())
                break;
            continue;
        }
        char digit = classes[u - 'A'];
        if (code.empty()) {
            code += u;
            last = digit;
            continue;
        }
        if (digit != '0' && digit != last)
            code += digit;
        last = digit;
        if (code.size() == 4)
            break;
    }
    if (code.empty())
        return Value::string("0000");
    code.resize(4, '0');
    return Value::string(std::move(code));
}

// Memo text ------------------------------------------------------------------

constexpr char soft_return = '\x8D';

// HARDCR: every soft return (CHR(141) before a line feed) made a hard one.
Value hardcr(BuiltinContext&, const Args& args)
{
    std::string s = string_arg(args, 1);
    for (size_t i = 0; i + 1 < s.size(); ++i)
        if (s[i] == soft_return && s[i + 1] == '\n')
            s[i] = '\r';
    return Value::string(std::move(s));
}

// MEMOTRAN(text [, hard [, soft]]): each hard return (CR LF) as `hard`
// (";"), each soft one as `soft` (" ").
Value memotran(BuiltinContext&, const Args& args)
{
    const std::string& s = string_arg(args, 1);
    std::string hard = given(args, 2) ? string_arg(args, 2) : std::string(";");
    std::string soft = given(args, 3) ? string_arg(args, 3) : std::string(" ");
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if ((s[i] == '\r' || s[i] == soft_return) && i + 1 < s.size() && s[i + 1] == '\n') {
            out += s[i] == '\r' ? hard : soft;
            ++i;
        } else {
            out += s[i];
        }
        if (out.size() > max_string_bytes)
            memory_error("MEMOTRAN's text would be too long");
    }
    return Value::string(std::move(out));
}

// Where the lines of a text `width` columns wide start and end: a line
// ends at a hard return, or at the last blank that keeps it within the
// width (a word longer than the width is cut there); a soft return is a
// blank.
struct Line {
    size_t start;  // of its first character
    size_t end;    // past its last
};

std::vector<Line> memo_lines(const std::string& s, size_t width, size_t most = SIZE_MAX)
{
    std::vector<Line> lines;
    if (width == 0)
        return lines;
    size_t pos = 0;
    while (pos < s.size() && lines.size() < most) {
        size_t i = pos;
        size_t blank = std::string::npos;
        size_t next = s.size();
        size_t end = s.size();
        while (i < s.size()) {
            if ((s[i] == '\r' || s[i] == soft_return) && i + 1 < s.size() && s[i + 1] == '\n') {
                if (s[i] == '\r') {
                    end = i;
                    next = i + 2;
                    break;
                }
                blank = i;  // a soft return is a blank the line may end at
            } else if (s[i] == ' ') {
                blank = i;
            }
            if (i - pos == width) {
                if (blank != std::string::npos && blank > pos) {
                    end = blank;
                    next = blank + ((s[blank] == soft_return) ? 2 : 1);
                } else {
                    end = i;
                    next = i;
                }
                break;
            }
            ++i;
        }
        lines.push_back({pos, end});
        pos = next;
    }
    return lines;
}

size_t width_arg(const Args& args, int n, size_t otherwise)
{
    if (!given(args, n))
        return otherwise;
    double w = number_arg(args, n);
    return w < 1 ? 0 : std::min<size_t>(checked_string_size(w), 254);
}

// MLCTOPOS(text, width, line, column): the position (from 1) of a line's
// column (from 0), at most one past the text's end.
Value mlctopos(BuiltinContext&, const Args& args)
{
    const std::string& s = string_arg(args, 1);
    size_t width = width_arg(args, 2, 79);
    int64_t n = int_arg(args, 3);
    int64_t column = std::max<int64_t>(int_arg(args, 4), 0);
    auto end = static_cast<int64_t>(s.size()) + 1;
    if (n < 1)
        return Value::integer(1);
    std::vector<Line> lines = memo_lines(s, width, static_cast<size_t>(n));
    if (lines.size() < static_cast<size_t>(n))
        return Value::integer(end);
    return Value::integer(std::min<int64_t>(static_cast<int64_t>(lines.back().start) + 1 + column, end));
}

// MPOSTOLC(text, width, position): {line, column} of a position (from 1;
// the column from 0), {0, 0} past the text.
Value mpostolc(BuiltinContext&, const Args& args)
{
    const std::string& s = string_arg(args, 1);
    size_t width = width_arg(args, 2, 79);
    int64_t pos = int_arg(args, 3);
    if (pos < 1 || static_cast<size_t>(pos) > s.size())
        return Value::array({Value::integer(0), Value::integer(0)});
    auto at = static_cast<size_t>(pos - 1);
    std::vector<Line> lines = memo_lines(s, width);
    if (lines.empty())
        return Value::array({Value::integer(0), Value::integer(0)});
    size_t line = 0;
    while (line + 1 < lines.size() && lines[line + 1].start <= at)
        ++line;
    return Value::array({Value::integer(static_cast<int64_t>(line) + 1),
                         Value::integer(static_cast<int64_t>(at - lines[line].start))});
}

// The DOS ---------------------------------------------------------------------

// GETENV(name): the DOS environment's value of the name (any case), "" when
// it has none.
Value getenv_(BuiltinContext& context, const Args& args)
{
    std::string name = ascii_upper(std::string_view(string_arg(args, 1)));
    auto found = context.state.environment.find(name);
    return Value::string(found == context.state.environment.end() ? std::string() : found->second);
}

Value os(BuiltinContext&, const Args&)
{
    return Value::string(std::string(dos_version_text));
}

Value version(BuiltinContext&, const Args&)
{
    return Value::string(this_version);
}

// NETNAME: the workstation's name on a network; the PC is on none.
Value netname(BuiltinContext&, const Args&)
{
    return Value::string("");
}

// DISKSPACE([drive]): the free bytes of drive C: (no drive, 0 or 3), as
// DOS reports them; other drives do not exist.
Value diskspace(BuiltinContext& context, const Args& args)
{
    int drive = given(args, 1) ? int_arg(args, 1) : 0;
    if (drive != 0 && drive != 3)
        return Value::integer(0);
    std::error_code error;
    std::filesystem::space_info space = std::filesystem::space(context.host.drive.folder(), error);
    if (error)
        return Value::integer(0);
    return Value::integer(static_cast<int64_t>(std::min(static_cast<double>(space.available), dos_largest_free_space)));
}

// MEMORY(n): kilobytes free for values (0 and 1: the space and its largest
// block; 2: what RUN would have), from the host's memory budget.
Value memory(BuiltinContext&, const Args& args)
{
    int what = given(args, 1) ? int_arg(args, 1) : 0;
    size_t limit = value_memory_limit();
    size_t used = std::min(value_memory_used(), limit);
    int64_t free_kb = static_cast<int64_t>((limit - used) / 1024);
    if (what < 0 || what > 2)
        return Value::integer(0);
    return Value::integer(std::min<int64_t>(free_kb, 640));
}

// ERRORLEVEL([n]): the exit code DOS will see, and a new one.
Value errorlevel(BuiltinContext& context, const Args& args)
{
    int old = context.state.errorlevel;
    if (given(args, 1)) {
        context.state.errorlevel = std::clamp(int_arg(args, 1), 0, 255);
        context.host.exit_status = context.state.errorlevel;  // the status the run ends with
    }
    return Value::integer(old);
}

// OUTSTD and OUTERR: the values as QOUT shows them, one blank between, to
// the run's standard output and standard error, past the screen.
std::string values_text(const BuiltinState& state, const Args& args)
{
    DisplaySettings display = state.display();
    std::string text;
    for (size_t i = 0; i < args.size(); ++i) {
        if (i != 0)
            text += ' ';
        text += console_text(args[i], display);
    }
    return text;
}

Value outstd(BuiltinContext& context, const Args& args)
{
    context.host.terminal.flush_echo();
    std::cout << values_text(context.state, args) << std::flush;
    return Value();
}

Value outerr(BuiltinContext& context, const Args& args)
{
    context.host.terminal.flush_echo();
    std::cerr << values_text(context.state, args) << std::flush;
    return Value();
}

// ALTD: the debugger, when one is linked in; none is.
Value altd(BuiltinContext&, const Args&)
{
    return Value();
}

// The printer ----------------------------------------------------------------

Value isprinter(BuiltinContext&, const Args&)
{
    return Value::logical(false);
}

Value prow(BuiltinContext& context, const Args&)
{
    return Value::integer(context.state.printer_row);
}

Value pcol(BuiltinContext& context, const Args&)
{
    return Value::integer(context.state.printer_col);
}

Value setprc(BuiltinContext& context, const Args& args)
{
    context.state.printer_row = std::max(int_arg(args, 1), 0);
    context.state.printer_col = std::max(int_arg(args, 2), 0);
    return Value();
}

// The screen and keys ------------------------------------------------------------

Value iscolor(BuiltinContext&, const Args&)
{
    return Value::logical(true);  // a VGA
}

Value nosnow(BuiltinContext&, const Args&)
{
    return Value();  // a VGA has no snow to avoid
}

// SETBLINK([on]): whether attribute bit 7 blinks (else it brightens the
// background); gives the old state. The setting is kept: the adapter is not
// told yet.
Value setblink(BuiltinContext& context, const Args& args)
{
    bool old = context.state.blink;
    if (given(args, 1) && args[0].is_logical())  // anything else only asks
        context.state.blink = logical_arg(args, 1);
    return Value::logical(old);
}

// SETMODE(rows, cols): only the screen there is, 25 by 80, can be had.
Value setmode(BuiltinContext& context, const Args& args)
{
    Terminal& terminal = context.host.terminal;
    int rows = given(args, 1) ? int_arg(args, 1) : terminal.rows();
    int cols = given(args, 2) ? int_arg(args, 2) : terminal.cols();
    return Value::logical(rows == terminal.rows() && cols == terminal.cols());
}

// FKLABEL(n): the name of function key n (1 to 40).
constexpr int function_keys = 40;

Value fklabel(BuiltinContext&, const Args& args)
{
    int n = int_arg(args, 1);
    return Value::string(n >= 1 && n <= function_keys ? "F" + std::to_string(n) : std::string());
}

Value fkmax(BuiltinContext&, const Args&)
{
    return Value::integer(function_keys);
}

// DISPBEGIN and DISPEND nest; the screen is drawn as it is written, so
// they only count (DISPCOUNT).
Value dispbegin(BuiltinContext& context, const Args&)
{
    ++context.state.display_nesting;
    return Value();
}

Value dispend(BuiltinContext& context, const Args&)
{
    if (context.state.display_nesting > 0)
        --context.state.display_nesting;
    return Value();
}

Value dispcount(BuiltinContext& context, const Args&)
{
    return Value::integer(context.state.display_nesting);
}

// SETKEY(key [, block]): the block a wait state runs for the key, given
// back; with a block, the key's new one; with NIL, none.
Value setkey(BuiltinContext& context, const Args& args)
{
    int key = int_arg(args, 1);
    auto& keys = context.state.hot_keys;
    auto it = keys.find(key);
    Value old = it == keys.end() ? Value() : it->second;
    if (args.size() >= 2) {
        const Value& block = args[1];
        if (block.is_nil())
            keys.erase(key);
        else if (block.is_block())
            keys[key] = block;
        else
            argument_error(2, "a code block");
    }
    return old;
}

// DOSERROR([n]): the DOS error of the last error raised with one (0 for
// none yet); a number given replaces it.
Value doserror(BuiltinContext& context, const Args& args)
{
    const int was = context.state.dos_error;
    if (given(args, 1) && args[0].is_number())
        context.state.dos_error = to_int(args[0].as_double());
    return Value::integer(was);
}

constexpr Builtin table[] = {
    {"BIN2I", bin2i, OddAnswer::zero},
    {"BIN2W", bin2w, OddAnswer::zero},
    {"BIN2L", bin2l, OddAnswer::zero},
    {"I2BIN", i2bin, OddAnswer::empty},
    {"L2BIN", l2bin, OddAnswer::empty},
    {"DESCEND", descend},
    {"SOUNDEX", soundex, OddAnswer::empty},
    {"HARDCR", hardcr, OddAnswer::empty},
    {"MEMOTRAN", memotran, OddAnswer::empty},
    {"MLCTOPOS", mlctopos, OddAnswer::zero},
    {"MPOSTOLC", mpostolc, OddAnswer::nil},
    {"OUTSTD", outstd},
    {"OUTERR", outerr},
    {"ALTD", altd},
    {"GETENV", getenv_, OddAnswer::empty},
    {"GETE", getenv_, OddAnswer::empty},
    {"OS", os},
    {"VERSION", version},
    {"NETNAME", netname},
    {"DISKSPACE", diskspace, OddAnswer::zero},
    {"MEMORY", memory, OddAnswer::zero},
    {"ERRORLEVEL", errorlevel},
    {"DOSERROR", doserror},
    {"ISPRINTER", isprinter},
    {"PROW", prow},
    {"PCOL", pcol},
    {"SETPRC", setprc, OddAnswer::nil},
    {"ISCOLOR", iscolor},
    {"NOSNOW", nosnow},
    {"SETBLINK", setblink},
    {"SETMODE", setmode, OddAnswer::no},
    {"FKLABEL", fklabel, OddAnswer::empty},
    {"FKMAX", fkmax},
    {"DISPBEGIN", dispbegin},
    {"DISPEND", dispend},
    {"DISPCOUNT", dispcount},
    {"SETKEY", setkey, OddAnswer::nil},
};

}  // namespace

// A wait state's key: waits for one and runs the hot key's block for each
// key that has one (with the routine and line that waits, and "" for the
// GET's variable), then waits on; the first key without a block is the
// wait's.
int wait_state_key(BuiltinContext& context)
{
    for (;;) {
        int key = context.host.keywait.inkey(0.0);
        auto it = context.state.hot_keys.find(key);
        if (it == context.state.hot_keys.end())
            return key;
        Value block = it->second;  // the block may change the table
        Args where = {Value::string(""), Value::integer(0), Value::string("")};
        if (const HostSymbol* name = context.host.host.find_function("PROCNAME"))
            where[0] = context.host.host.call(*name, {Value::integer(0)});
        if (const HostSymbol* line = context.host.host.find_function("PROCLINE"))
            where[1] = context.host.host.call(*line, {Value::integer(0)});
        if (block.as_block())
            block.as_block()->eval(where);
    }
}

std::span<const Builtin> system_builtins()
{
    return table;
}

}  // namespace dosgfx
