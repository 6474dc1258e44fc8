// Parameters and results of the current call, result arrays, symbols,
// procedure calls, events and hooks: the host_* services that work on the
// innermost frame.
#include <cmath>
#include <cstring>

#include "host/host_api.h"
#include "host/host_impl.h"

namespace dosgfx {

namespace {

// The largest array a result can be, as the host's arrays go.
constexpr int max_array_elements = 4096;

const Value* param(int n)
{
    return current_impl().frame().param(n);
}

// Indexes count from 1, so index 1 is element 0. Null means there is no such element or the result
// is not an array, and the store functions then do nothing.
Value* result_element(int index)
{
    Value& result = current_impl().frame().result;
    if (!result.is_array() || index < 1 || static_cast<size_t>(index) > result.as_array().size())
        return nullptr;
    return &result.as_array()[static_cast<size_t>(index - 1)];
}

}  // namespace

int host_param_count()
{
    return current_impl().frame().count();
}

int host_param_type(int n)
{
    const Value* value = param(n);
    if (value == nullptr)
        return param_type::nil;
    switch (value->type()) {
    case Value::Type::nil:
        return param_type::nil;
    case Value::Type::character:
        return param_type::character;
    case Value::Type::numeric:
        return param_type::numeric;
    case Value::Type::logical:
        return param_type::logical;
    case Value::Type::array:
        return param_type::array;
    case Value::Type::date:
        return param_type::date;
    case Value::Type::block:
        return param_type::block;
    case Value::Type::object:
        return param_type::array;  // the host's objects are arrays to its item interface
    }
    return param_type::nil;
}

FarPtr host_param_string(int n)
{
    return current_impl().lend(n);
}

// A missing parameter and one that is not a string both give 0, the same as an empty string;
// host_param_type tells them apart. Zero bytes inside the string are counted.
uint32_t host_param_length(int n)
{
    const Value* value = param(n);
    if (value == nullptr || !value->is_string())
        return 0;
    return static_cast<uint32_t>(value->as_string().size());
}

int16_t host_param_int(int n)
{
    const Value* value = param(n);
    if (value == nullptr || !value->is_number())
        return 0;
    double v = value->as_double();
    // Infinity and NaN must go before the arithmetic below, as their remainder is NaN and
    // converting that to an integer is undefined.
    if (!std::isfinite(v))
        return 0;
    // Toward zero, then into 16 bits as the machine word would hold it.
    double wrapped = std::fmod(std::trunc(v), 65536.0);
    // The remainder keeps the sign of the value, and a negative double must not be converted to an
    // unsigned type. -1.5 becomes -1, then 65535, and reads back as -1; 40000 comes out as -25536.
    if (wrapped < 0)
        wrapped += 65536.0;
    return static_cast<int16_t>(static_cast<uint16_t>(wrapped));
}

double host_param_double(int n)
{
    const Value* value = param(n);
    return (value != nullptr && value->is_number()) ? value->as_double() : 0.0;
}

int host_param_logical(int n)
{
    const Value* value = param(n);
    return (value != nullptr && value->is_logical() && value->as_logical()) ? 1 : 0;
}

// Like the other return functions, this replaces the result of the innermost frame, so the last
// one called before the routine ends decides.
void host_return_int(int value)
{
    current_impl().frame().result = Value::integer(value);
}

void host_return_double(double value)
{
    current_impl().frame().result = Value::number(value);
}

void host_return_logical(int value)
{
    current_impl().frame().result = Value::logical(value != 0);
}

// The text ends at its first zero byte; data that may contain zeros goes through host_return_bytes
// with a count. A null pointer gives an empty string.
void host_return_string(FarPtr text)
{
    std::string bytes;
    if (text) {
        bytes.resize(far_strlen(text));
        far_copy_out(bytes.data(), text, 0, bytes.size());
    }
    current_impl().frame().result = Value::string(std::move(bytes));
}

void host_return_string(const char* text)
{
    current_impl().frame().result = Value::string(text == nullptr ? std::string() : std::string(text));
}

void host_return_bytes(FarPtr bytes, uint32_t count)
{
    std::string copy;
    if (bytes) {
        copy.resize(count);
        far_copy_out(copy.data(), bytes, 0, count);
    }
    current_impl().frame().result = Value::string(std::move(copy));
}

void host_return_bytes(const void* bytes, uint32_t count)
{
    std::string copy;
    if (bytes != nullptr)
        copy.assign(static_cast<const char*>(bytes), count);
    current_impl().frame().result = Value::string(std::move(copy));
}

// Must come before the store functions, which fill the array made here. Calling it again discards
// what was stored. The count is brought into range silently: -3 gives an empty array and 5000
// gives 4096 elements, so a later store at index 4097 is ignored.
void host_return_array(int count)
{
    if (count < 0)
        count = 0;
    if (count > max_array_elements)
        count = max_array_elements;
    current_impl().frame().result = Value::array(Array(static_cast<size_t>(count)));
}

void host_store_string(const char* text, int index)
{
    if (Value* element = result_element(index))
        *element = Value::string(text == nullptr ? std::string() : std::string(text));
}

void host_store_number(double value, int index)
{
    if (Value* element = result_element(index))
        *element = Value::number(value);
}

const HostSymbol* host_symbol_find(const char* name)
{
    if (name == nullptr)
        return nullptr;
    // At most 64 characters are examined, so a longer name is looked up by its first 64.
    return current_impl().find_symbol(std::string_view(name, strnlen(name, 64)));
}

const char* host_symbol_name(const HostSymbol* symbol)
{
    Host::Impl& impl = current_impl();
    // The pointer is checked against the set of known symbols before it is followed. The text
    // returned belongs to the symbol and is not a copy.
    if (symbol == nullptr || impl.symbol_set.count(symbol) == 0)
        return "";
    return symbol->name.c_str();
}

void host_call_procedure(const HostSymbol* symbol, int16_t code)
{
    Host::Impl& impl = current_impl();
    // An unknown symbol makes the call do nothing, with no error reported to the caller.
    if (symbol == nullptr || impl.symbol_set.count(symbol) == 0)
        return;
    std::vector<Value> args{Value::integer(code)};
    impl.run(*symbol, args);
}

void host_event_due(EventReceiver receiver, DueTicks due)
{
    current_impl().events.set_receiver_due(receiver, due);
}

void host_hook_due(HookRoutine routine, DueTicks due)
{
    current_impl().events.set_hook_due(routine, due);
}

int host_event_register(EventReceiver receiver, uint16_t mask)
{
    return current_impl().events.register_receiver(receiver, mask);
}

KeyboardHook* host_keyboard_hook()
{
    return current_impl().events.keyboard_hook();
}

HookEntry* host_hook_list(int* count)
{
    return current_impl().events.hook_list(count);
}

int host_hook_add(HookRoutine routine)
{
    return current_impl().events.hook_add(routine);
}

}  // namespace dosgfx
