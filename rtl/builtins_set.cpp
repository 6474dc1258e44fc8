// SET(n [, value [, additive]]): every setting of set.ch by its number, the
// value it had given back and, with a value, changed; and __SETCENTURY, what
// SET CENTURY calls.
//
// What a setting accepts, by its kind:
//   logical    .T./.F., or a text beginning "ON" or "OFF" (any case);
//   number     a number (toward zero); a negative one is an argument error;
//   text       a text;
// anything else (NIL among them) leaves the setting as it was, as it does in
// the language this runtime follows. COLOR and CURSOR are the terminal's
// (as SETCOLOR and SETCURSOR), CANCEL the run's (as SETCANCEL: whether
// Alt+C and Ctrl+Break stop the program); DATEFORMAT changes how dates show and how
// CTOD reads them, and with four y's shows the century; FIXED and DECIMALS
// change how numbers show; EXACT how strings compare; EPOCH how CTOD reads a
// two-digit year.
//
// CONSOLE OFF keeps QOUT and QQOUT off the screen; ALTERNATE, PRINTER and
// EXTRA ON send them to the files ALTFILE, PRINTFILE and EXTRAFILE name
// (output_files.h), and DEVICE PRINTER sends @ ... SAY to the printer.
//
// Settings whose parts come later are kept and given back, and change
// nothing yet: PATH, DEFAULT, EXCLUSIVE, SOFTSEEK, UNIQUE, DELETED (the
// tables), DEBUG, TYPEAHEAD, CONFIRM, ESCAPE, INSERT, EXIT, INTENSITY,
// SCOREBOARD, DELIMITERS, DELIMCHARS, WRAP, MESSAGE, MCENTER, SCROLLBREAK,
// BELL (GET, READ and the menus), MARGIN (the printer's left margin).
#include <algorithm>
#include <string>

#include "host/ascii.h"
#include "rtl/builtins_support.h"

namespace dosgfx {

namespace {

enum class Kind { logical, number, text, file, color, cursor, cancel, typeahead };

struct Setting {
    int number;
    Kind kind;
    const char* text;  // the default of a text setting
    double value;      // the default of a logical (0/1) or numeric one
};

// Defaults as a program finds them when it starts (COLOR, CURSOR and
// CANCEL start as the terminal and the run do).
constexpr Setting table[] = {
    {set_number::exact, Kind::logical, nullptr, 0},
    {set_number::fixed, Kind::logical, nullptr, 0},
    {set_number::decimals, Kind::number, nullptr, 2},
    {set_number::dateformat, Kind::text, "mm/dd/yy", 0},
    {set_number::epoch, Kind::number, nullptr, 1900},
    {set_number::path, Kind::text, "", 0},
    {set_number::default_, Kind::text, "", 0},
    {set_number::exclusive, Kind::logical, nullptr, 1},
    {set_number::softseek, Kind::logical, nullptr, 0},
    {set_number::unique, Kind::logical, nullptr, 0},
    {set_number::deleted, Kind::logical, nullptr, 0},
    {set_number::cancel, Kind::cancel, nullptr, 1},
    {set_number::debug, Kind::logical, nullptr, 0},
    {set_number::typeahead, Kind::typeahead, nullptr, 50},
    {set_number::color, Kind::color, nullptr, 0},
    {set_number::cursor, Kind::cursor, nullptr, 0},
    {set_number::console, Kind::logical, nullptr, 1},
    {set_number::alternate, Kind::logical, nullptr, 0},
    {set_number::altfile, Kind::file, "", 0},
    {set_number::device, Kind::text, "SCREEN", 0},
    {set_number::extra, Kind::logical, nullptr, 0},
    {set_number::extrafile, Kind::file, "", 0},
    {set_number::printer, Kind::logical, nullptr, 0},
    {set_number::printfile, Kind::file, "PRN", 0},
    {set_number::margin, Kind::number, nullptr, 0},
    {set_number::bell, Kind::logical, nullptr, 0},
    {set_number::confirm, Kind::logical, nullptr, 0},
    {set_number::escape, Kind::logical, nullptr, 1},
    {set_number::insert, Kind::logical, nullptr, 0},
    {set_number::exit, Kind::logical, nullptr, 0},
    {set_number::intensity, Kind::logical, nullptr, 1},
    {set_number::scoreboard, Kind::logical, nullptr, 1},
    {set_number::delimiters, Kind::logical, nullptr, 0},
    {set_number::delimchars, Kind::text, "::", 0},
    {set_number::wrap, Kind::logical, nullptr, 0},
    {set_number::message, Kind::number, nullptr, 0},
    {set_number::mcenter, Kind::logical, nullptr, 0},
    {set_number::scrollbreak, Kind::logical, nullptr, 1},
};
static_assert(std::size(table) == set_number::count);

// The type-ahead holds 0, or 16 to 4096 keys.
constexpr int min_typeahead = 16;
constexpr int max_typeahead = 4096;

const Setting* find_setting(int n)
{
    for (const Setting& s : table)
        if (s.number == n)
            return &s;
    return nullptr;
}

// A logical setting's new value: nullopt to leave it.
std::optional<bool> logical_value(const Value& v)
{
    if (v.is_logical())
        return v.as_logical();
    if (v.is_string()) {
        std::string word = ascii_upper(v.as_string().substr(0, 3));
        if (word.starts_with("ON"))
            return true;
        if (word == "OFF")
            return false;
    }
    return std::nullopt;
}

// A year run of four letters or more in the first run of y's shows the
// century.
bool shows_century(const std::string& format)
{
    size_t first = format.find_first_of("yY");
    if (first == std::string::npos)
        return false;
    size_t end = format.find_first_not_of("yY", first);
    return (end == std::string::npos ? format.size() : end) - first >= 4;
}

Value set(BuiltinContext& context, const Args& args)
{
    const Value* which = arg(args, 1);
    if (which == nullptr || !which->is_number())
        return Value();
    const Setting* setting = find_setting(to_int(which->as_double()));
    if (setting == nullptr)
        return Value();
    auto& slot = context.state.settings[static_cast<size_t>(setting->number)];
    const Value* v = arg(args, 2);
    switch (setting->kind) {
    case Kind::logical: {
        Value old = slot;
        if (v != nullptr)
            if (std::optional<bool> b = logical_value(*v))
                slot = Value::logical(*b);
        return old;
    }
    case Kind::number:
    case Kind::typeahead: {
        Value old = slot;
        if (v != nullptr && v->is_number()) {
            int n = to_int(v->as_double());
            if (n < 0)
                argument_value_error(2, "is negative");
            if (setting->kind == Kind::typeahead && n != 0)
                n = std::clamp(n, min_typeahead, max_typeahead);
            if (setting->number == set_number::decimals)
                n = std::min(n, max_number_decimals);  // the most a number keeps
            slot = Value::integer(n);
            if (setting->number == set_number::decimals)
                set_set_decimals(n);  // what the language's divisions carry
        }
        return old;
    }
    case Kind::text: {
        Value old = slot;
        if (v != nullptr && v->is_string())
            slot = *v;
        return old;
    }
    case Kind::file: {
        // A name opens its file (appended to with .T. after it); "" closes.
        Value old = slot;
        if (v != nullptr && v->is_string()) {
            const Value* additive = arg(args, 3);
            bool append = additive != nullptr && additive->is_logical() && additive->as_logical();
            OutputFile& file = setting->number == set_number::altfile     ? context.state.alternate_file
                               : setting->number == set_number::extrafile ? context.state.extra_file
                                                                          : context.state.printer_file;
            std::string_view extension = setting->number == set_number::altfile ? ".TXT" : ".PRN";
            bool printer = setting->number == set_number::printfile;
            // SET PRINTER TO with no name is the printer again.
            std::string name = v->as_string().empty() && printer ? std::string("PRN") : v->as_string();
            if (!file.open(context.host.drive, name, extension, append, !printer))
                file_error(eg_create,
                           setting->number == set_number::altfile     ? 2013
                           : setting->number == set_number::printfile ? 2014
                                                                      : 2015,
                           name, context.host.drive.error() != 0 ? context.host.drive.error() : 5, "TERM");
            slot = Value::string(std::move(name));
        }
        return old;
    }
    case Kind::color: {
        ColorSetting& colors = context.host.terminal.colors();
        std::string old = colors.text();
        if (v != nullptr && v->is_string())
            colors.apply(v->as_string());
        return Value::string(std::move(old));
    }
    case Kind::cancel: {
        RunClock& run = context.host.run_clock;
        bool old = run.cancel_enabled();
        if (v != nullptr)
            if (std::optional<bool> b = logical_value(*v))
                run.set_cancel_enabled(*b);
        return Value::logical(old);
    }
    case Kind::cursor: {
        Terminal& terminal = context.host.terminal;
        int old = terminal.cursor_shape();
        if (v != nullptr && v->is_number()) {
            int shape = to_int(v->as_double());
            if (shape >= cursor_shape::none && shape <= cursor_shape::upper_half)
                terminal.set_cursor_shape(static_cast<uint16_t>(shape));
        }
        return Value::integer(old);
    }
    }
    return Value();
}

// __SETCENTURY([on]): whether dates show the century. ON or OFF writes the
// date format again in capitals with a year of four digits or two (at its
// start when it had none). Gives the old state.
Value setcentury(BuiltinContext& context, const Args& args)
{
    auto& slot = context.state.settings[set_number::dateformat];
    std::string format = ascii_upper(std::string_view(slot.as_string()));
    bool old = shows_century(format);
    const Value* v = arg(args, 1);
    std::optional<bool> on = v != nullptr ? logical_value(*v) : std::nullopt;
    if (on) {
        size_t first = format.find('Y');
        size_t run = 0;
        if (first == std::string::npos) {
            first = 0;
        } else {
            size_t end = format.find_first_not_of('Y', first);
            run = (end == std::string::npos ? format.size() : end) - first;
        }
        format.replace(first, run, *on ? "YYYY" : "YY");
        slot = Value::string(std::move(format));
    }
    return Value::logical(old);
}

constexpr Builtin set_table[] = {
    {"SET", set},
    {"__SETCENTURY", setcentury},
};

}  // namespace

BuiltinState::BuiltinState()
{
    set_set_decimals(default_set_decimals);
    for (const Setting& s : table) {
        Value& slot = settings[static_cast<size_t>(s.number)];
        switch (s.kind) {
        case Kind::logical: slot = Value::logical(s.value != 0); break;
        case Kind::number:
        case Kind::typeahead: slot = Value::integer(static_cast<int64_t>(s.value)); break;
        case Kind::text:
        case Kind::file: slot = Value::string(s.text); break;
        case Kind::color:
        case Kind::cursor:
        case Kind::cancel: break;
        }
    }
}

bool BuiltinState::device_is_printer() const
{
    return ascii_upper(std::string_view(text(set_number::device)).substr(0, 4)) == "PRIN";
}

std::span<const Builtin> set_builtins()
{
    return set_table;
}

}  // namespace dosgfx
