/*
 * Provides the argument checks and number conversions for the host's built-in functions, a few
 * console functions, and the registration of the built-in tables. register_builtins wraps each
 * table entry in a function that passes one shared context and the call's arguments to the entry's
 * body. Bodies fetch arguments by number, counted from 1, and a missing or mistyped one ends the
 * call with a HostError. The optional getters give nullopt for an argument that is absent or nil.
 */
#include "host/builtins.h"

#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "host/builtins_support.h"
#include "host/console_format.h"
#include "host/host_impl.h"
#include "pc/machine.h"

#if __has_include("pc/display.h") && __has_include("pc/png.h")
#include "pc/display.h"
#include "pc/png.h"
// Set only when both headers exist, so SCREENSHOT still compiles without them and raises an error
// instead.
#define DOSGFX_HAVE_DISPLAY 1
#endif

namespace dosgfx {

// Errors ---------------------------------------------------------------------

void argument_error(int n, const char* expected)
{
    // This must not return: the getters below use the argument right after the check that calls
    // it.
    throw HostError("argument error: argument " + std::to_string(n) + " is not " + expected);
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
    // n is tested against 1 before the cast, so 0 or a negative number gives null. The pointer
    // leads into args and is valid only as long as they are.
    return (n >= 1 && static_cast<size_t>(n) <= args.size()) ? &args[static_cast<size_t>(n - 1)] : nullptr;
}

bool given(const Args& args, int n)
{
    // A nil counts as not given, so a caller can skip an argument and still pass later ones.
    const Value* v = arg(args, n);
    return v != nullptr && !v->is_nil();
}

int to_int(double v)
{
    // NaN has to go first: it compares false with both bounds below and would reach the cast,
    // which is undefined for it.
    if (std::isnan(v))
        return 0;
    v = std::trunc(v);
    // Out of range values are clamped, since casting them is undefined as well: 3e9 gives
    // 2147483647, while -2.7 is just cut to -2.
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
    // 9.0e18 lies a little below 2^63, so whatever passes this test fits in an int64_t.
    if (v >= 9.0e18)
        return std::numeric_limits<int64_t>::max();
    return static_cast<int64_t>(v);
}

const std::string& string_arg(const Args& args, int n)
{
    const Value* v = arg(args, n);
    if (v == nullptr || !v->is_string())
        argument_error(n, "character");
    // Refers to the text inside the argument, so it must not be kept beyond the call.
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
    // The reference stays valid after the local copy is gone because the caller's value still
    // holds the array.
    return shared.as_array();
}

const CodeBlock& block_arg(const Args& args, int n)
{
    const Value* v = arg(args, n);
    // A block value may hold no code, so the pointer is tested too before it is dereferenced.
    if (v == nullptr || !v->is_block() || !v->as_block())
        argument_error(n, "a code block");
    return *v->as_block();
}

std::optional<int> optional_int(const Args& args, int n)
{
    // Only an absent or nil argument gives nullopt; one of another wrong type is still an argument
    // error.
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

size_t checked_string_size(double bytes)
{
    if (std::isnan(bytes) || bytes <= 0)
        return 0;
    // Compared as a double, before the cast, so that a huge request raises the memory error
    // instead of overflowing size_t.
    if (bytes > static_cast<double>(max_string_bytes))
        memory_error("a string of " + std::to_string(to_count(bytes)) + " bytes is longer than the host makes (" +
                     std::to_string(max_string_bytes) + ")");
    return static_cast<size_t>(bytes);
}

size_t checked_array_size(double elements)
{
    if (std::isnan(elements) || elements <= 0)
        return 0;
    if (elements > static_cast<double>(max_array_elements))
        memory_error("an array of " + std::to_string(to_count(elements)) + " elements is larger than the host makes (" +
                     std::to_string(max_array_elements) + ")");
    // A fraction is dropped: 10.9 elements give 10.
    return static_cast<size_t>(elements);
}

namespace {

// The console -----------------------------------------------------------------

std::string joined(const Args& args)
{
    std::string text;
    for (size_t i = 0; i < args.size(); ++i) {
        // The space goes between arguments only, none before the first or after the last.
        if (i != 0)
            text += ' ';
        text += console_text(args[i]);
    }
    return text;
}

Value qout(BuiltinContext& context, const Args& args)
{
    // The new line comes before the text, not after it, so a QQOUT that follows continues on the
    // same line.
    context.host.terminal.console_newline();
    context.host.terminal.console(joined(args));
    return Value();
}

Value qqout(BuiltinContext& context, const Args& args)
{
    context.host.terminal.console(joined(args));
    return Value();
}

Value strtohex(BuiltinContext&, const Args& args)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    const std::string& s = string_arg(args, 1);
    std::string hex;
    hex.reserve(s.size() * 2);
    for (char c : s) {
        // Made unsigned first, as a negative char would index before the digits: byte E9h gives 14
        // and 9, the text "E9".
        auto b = static_cast<uint8_t>(c);
        hex += digits[b >> 4];
        hex += digits[b & 15];
    }
    return Value::string(std::move(hex));
}

Value screenshot(BuiltinContext& context, const Args& args)
{
    pc::Machine& machine = context.host.machine;
    // Fetched before the build switch, so a bad path argument raises the same error in either
    // build.
    const std::string& path = string_arg(args, 1);
#ifdef DOSGFX_HAVE_DISPLAY
    pc::Image image = pc::render_display(machine.vga(), machine.clock().now());
    return Value::logical(pc::write_png(image, path));
#else
    (void)machine;
    (void)path;
    throw HostError("SCREENSHOT: this build has no display renderer");
#endif
}

constexpr Builtin console_table[] = {
    {"QOUT", qout},
    {"QQOUT", qqout},
    {"STRTOHEX", strtohex},
    {"SCREENSHOT", screenshot},
};

// One registration context for all of a host's built-ins: it lives as long
// as the last of them.
struct Registration {
    // Members are built in the order of their declaration, so state must stay above context, which
    // is made from it.
    Registration(Host::Impl& impl) : context{impl, state} {}
    BuiltinState state;
    BuiltinContext context;
};

}  // namespace

std::span<const Builtin> console_builtins()
{
    // The table has static storage, so the span stays valid after the return.
    return console_table;
}

void register_builtins(Host& host)
{
    // Each registered function holds a copy of this pointer, so the context outlives this call and
    // goes with the last function.
    auto registration = std::make_shared<Registration>(host.impl());
    const std::array tables = {console_builtins(), string_builtins(), transform_builtins(), number_builtins(),
                               array_builtins(),   value_builtins(),  date_builtins(),      screen_builtins(), key_builtins()};
    for (std::span<const Builtin> table : tables)
        for (const Builtin& builtin : table)
            host.register_value_function(builtin.name, [registration, body = builtin.body](const Args& args) {
                // Each body gets the same context, so what one built-in leaves in its state is
                // there for the others of this host; another host has its own.
                return body(registration->context, args);
            });
}

}  // namespace dosgfx
