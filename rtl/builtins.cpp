#include "rtl/builtins.h"

#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "rtl/builtins_support.h"
#include "rtl/dos_shell.h"
#include "rtl/console_format.h"
#include "host/host_impl.h"

namespace dosgfx {

// Errors ---------------------------------------------------------------------

namespace {

size_t call_depth()
{
    Host* host = Host::current_or_null();
    return host == nullptr ? 0 : host->impl().frames.size();
}

}  // namespace

void argument_error(int n, const char* expected)
{
    throw ArgumentError("argument error: argument " + std::to_string(n) + " is not " + expected, call_depth());
}

void argument_value_error(int n, const std::string& why)
{
    throw ArgumentError("argument error: argument " + std::to_string(n) + " " + why, call_depth());
}

Value zero_divisor(const Value& kept)
{
    // The default handling of the error; an error system routes it here.
    return kept;
}

void file_error(int gen_code, int sub_code, const std::string& file, int os_code, const char* subsystem)
{
    ErrorFacts facts;
    facts.gen_code = gen_code;
    facts.sub_code = sub_code;
    facts.subsystem = subsystem;
    facts.description = gen_code == eg_create ? "Create error" : "Open error";
    facts.filename = file;
    facts.os_code = os_code;
    facts.can_default = true;
    facts.can_retry = true;
    std::string text = facts.description + ": " + file;
    throw HostError(text, std::move(facts));
}

void bound_error(const std::string& what)
{
    throw HostError("bound error: " + what);
}

void memory_error(const std::string& what)
{
    throw HostError("memory exhausted: " + what);
}

// Arguments ------------------------------------------------------------------

const Value* arg(const Args& args, int n)
{
    return (n >= 1 && static_cast<size_t>(n) <= args.size()) ? &args[static_cast<size_t>(n - 1)] : nullptr;
}

bool given(const Args& args, int n)
{
    const Value* v = arg(args, n);
    return v != nullptr && !v->is_nil();
}

int to_int(double v)
{
    if (std::isnan(v))
        return 0;
    v = std::trunc(v);
    if (v > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (v < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

int64_t to_count(double v)
{
    if (std::isnan(v) || v <= 0)
        return 0;
    if (v >= 9.0e18)
        return std::numeric_limits<int64_t>::max();
    return static_cast<int64_t>(v);
}

const std::string& string_arg(const Args& args, int n)
{
    const Value* v = arg(args, n);
    if (v == nullptr || !v->is_string())
        argument_error(n, "character");
    return v->as_string();
}

double number_arg(const Args& args, int n)
{
    const Value* v = arg(args, n);
    if (v == nullptr || !v->is_number())
        argument_error(n, "numeric");
    return v->as_double();
}

int int_arg(const Args& args, int n)
{
    return to_int(number_arg(args, n));
}

bool logical_arg(const Args& args, int n)
{
    const Value* v = arg(args, n);
    if (v == nullptr || !v->is_logical())
        argument_error(n, "logical");
    return v->as_logical();
}

Array& array_arg(const Args& args, int n)
{
    const Value* v = arg(args, n);
    if (v == nullptr || !v->is_array())
        argument_error(n, "an array");
    // A copy of the value shares its array with the caller's.
    Value shared = *v;
    return shared.as_array();
}

const CodeBlock& block_arg(const Args& args, int n)
{
    const Value* v = arg(args, n);
    if (v == nullptr || !v->is_block() || !v->as_block())
        argument_error(n, "a code block");
    return *v->as_block();
}

void set_reference(const Args& args, int n, Value value)
{
    if (n < 1 || static_cast<size_t>(n) > args.size())
        return;
    // The caller's argument vector is its own (the language's call builds
    // it for the call and copies the referenced ones back), never const.
    const_cast<Value&>(args[static_cast<size_t>(n - 1)]) = std::move(value);
}

std::optional<int> optional_int(const Args& args, int n)
{
    if (!given(args, n))
        return std::nullopt;
    return int_arg(args, n);
}

std::optional<double> optional_number(const Args& args, int n)
{
    if (!given(args, n))
        return std::nullopt;
    return number_arg(args, n);
}

namespace {

// A count of units about to be allocated: 0 for none (or NaN), the memory
// error past `limit`.
size_t checked_size(double count, size_t limit, const char* what, const char* units)
{
    if (std::isnan(count) || count <= 0)
        return 0;
    if (count > static_cast<double>(limit))
        memory_error(std::string(what) + " " + std::to_string(to_count(count)) + " " + units +
                     " is more than the host makes (" + std::to_string(limit) + ")");
    return static_cast<size_t>(count);
}

}  // namespace

size_t checked_string_size(double bytes)
{
    return checked_size(bytes, max_string_bytes, "a string of", "bytes");
}

size_t checked_array_size(double elements)
{
    return checked_size(elements, max_array_elements, "an array of", "elements");
}

namespace {

// The console -----------------------------------------------------------------

std::string joined(const BuiltinState& state, const Args& args)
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

Value qout(BuiltinContext& context, const Args& args)
{
    console_output(context, joined(context.state, args), true);
    return Value();
}

Value qqout(BuiltinContext& context, const Args& args)
{
    console_output(context, joined(context.state, args), false);
    return Value();
}

// __EJECT (EJECT): a form feed to the printer, back at its row and column 0.
Value eject(BuiltinContext& context, const Args&)
{
    context.state.printer_file.write("\f");
    context.state.printer_row = 0;
    context.state.printer_col = 0;
    return Value();
}

Value strtohex(BuiltinContext&, const Args& args)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    const std::string& s = string_arg(args, 1);
    std::string hex;
    hex.reserve(s.size() * 2);
    for (char c : s) {
        auto b = static_cast<uint8_t>(c);
        hex += digits[b >> 4];
        hex += digits[b & 15];
    }
    return Value::string(std::move(hex));
}

Value screenshot(BuiltinContext& context, const Args& args)
{
    // A file on drive C:, confined like every other file of the program.
    const std::string& name = string_arg(args, 1);
    const std::vector<uint8_t> png = context.host.screenshot_png();
    return Value::logical(!png.empty() && context.host.drive.write_file(name, png));
}

// ALTD(): the debugger's entry; there is no debugger, so it does nothing.
Value altd(BuiltinContext&, const Args&)
{
    return Value();
}

constexpr Builtin console_table[] = {
    {"ALTD", altd},
    {"QOUT", qout},
    {"QQOUT", qqout},
    {"__EJECT", eject},
    {"STRTOHEX", strtohex},
    {"SCREENSHOT", screenshot},
};

// The value a function answers its odd arguments with.
Value odd_answer(OddAnswer odd, const Args& args)
{
    switch (odd) {
    case OddAnswer::nil: return Value();
    case OddAnswer::zero: return Value::integer(0);
    case OddAnswer::empty: return Value::string("");
    case OddAnswer::no: return Value::logical(false);
    case OddAnswer::first_array: return !args.empty() && args[0].is_array() ? args[0] : Value();
    case OddAnswer::minus_one: return Value::integer(-1);
    case OddAnswer::error: break;
    }
    return Value();
}

// One registration context for all of a host's built-ins: it lives as long
// as the last of them.
struct Registration {
    explicit Registration(Host::Impl& impl) : context{impl, state} { state.environment = default_dos_environment(); }
    BuiltinState state;
    BuiltinContext context;
};

}  // namespace

void printer_output(BuiltinState& state, std::string_view text)
{
    state.printer_file.write(text);
    for (char c : text) {
        if (c == '\n') {
            ++state.printer_row;
            state.printer_col = 0;
        } else if (c != '\r') {
            ++state.printer_col;
        }
    }
}

void console_output(BuiltinContext& context, std::string_view text, bool newline)
{
    BuiltinState& state = context.state;
    if (state.logical(set_number::console)) {
        if (newline)
            context.host.terminal.console_newline();
        context.host.terminal.console(std::string(text));
    }
    std::string line = newline ? "\r\n" + std::string(text) : std::string(text);
    if (state.logical(set_number::alternate))
        state.alternate_file.write(line);
    if (state.logical(set_number::printer))
        printer_output(state, line);
    if (state.logical(set_number::extra))
        state.extra_file.write(line);
}

std::span<const Builtin> console_builtins()
{
    return console_table;
}

void register_builtins(Host& host)
{
    auto registration = std::make_shared<Registration>(host.impl());
    const std::array tables = {console_builtins(), string_builtins(), transform_builtins(), number_builtins(),
                               array_builtins(),   value_builtins(), set_builtins(), system_builtins(),  date_builtins(),      screen_builtins(), key_builtins(),
                               file_builtins(), shell_builtins(), menu_builtins(), memoedit_builtins(),
                               error_builtins(), get_builtins(), browse_builtins(), dbedit_builtins(), db_list_builtins(), report_form_builtins(), command_builtins()};
    for (std::span<const Builtin> table : tables)
        for (const Builtin& builtin : table) {
            if (builtin.odd == OddAnswer::error) {
                host.register_value_function(builtin.name, [registration, body = builtin.body](const Args& args) {
                    return body(registration->context, args);
                });
                continue;
            }
            host.register_value_function(builtin.name, [registration, body = builtin.body,
                                                        odd = builtin.odd](const Args& args) {
                Host::Impl& impl = registration->context.host;
                size_t depth = impl.frames.size();
                try {
                    return body(registration->context, args);
                } catch (const ArgumentError& e) {
                    if (e.depth != depth)
                        throw;  // a call inside this one: not its own arguments
                    return odd_answer(odd, args);
                }
            });
        }
}

}  // namespace dosgfx
