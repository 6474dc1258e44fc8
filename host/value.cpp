#include "host/value.h"

#include <algorithm>
#include <stdexcept>

#include "host/host.h"

namespace dosgfx {

namespace {


size_t memory_limit = default_value_memory_limit;
size_t memory_used = 0;
void (*block_cycle_breaker)() = nullptr;

// Takes `bytes` from the budget; the host's error when there is not enough.
void charge(size_t bytes)
{
    if (bytes > memory_limit || memory_used > memory_limit - bytes)
        throw HostError("memory exhausted: the program's values would pass " +
                        std::to_string(memory_limit >> 20) + " MB");
    memory_used += bytes;
}

void refund(size_t bytes)
{
    memory_used -= bytes < memory_used ? bytes : memory_used;
}

}  // namespace

namespace value_detail {

constinit thread_local int decimals_setting = default_set_decimals;

struct StringObject : Object {
    std::string text;
};

// Arrays are kept in one list so the rings among them can be broken.
struct ArrayObject : ArrayHead {
    ArrayObject* previous = nullptr;
    ArrayObject* next = nullptr;
};

struct BlockObject : Object {
    std::shared_ptr<const CodeBlock> code;
};

struct ClassObject : Object {
    std::shared_ptr<ObjectBody> body;
};

namespace {

ArrayObject* live_arrays = nullptr;

// Arrays whose last reference went while another array was being freed:
// freed in turn by the outermost release, so a long chain of nested arrays
// is freed in a loop instead of a recursion as deep as the chain.
std::vector<ArrayObject*> arrays_to_free;
bool freeing_arrays = false;

void free_array(ArrayObject* a)
{
    refund(a->charged);
    delete a;
}

size_t string_cost(const std::string& s)
{
    return sizeof(StringObject) + s.capacity();
}

size_t array_cost(const Array& a)
{
    return sizeof(ArrayObject) + a.capacity() * sizeof(Value);
}

// Brings an object's charge up to date with what it holds now (it may have
// grown through a reference handed out earlier).
void recharge(Object* object, size_t now)
{
    if (now > object->charged) {
        charge(now - object->charged);
        object->charged = now;
    } else if (now < object->charged) {
        refund(object->charged - now);
        object->charged = now;
    }
}

}  // namespace

}  // namespace value_detail

using namespace value_detail;

Value Value::string(std::string bytes)
{
    size_t cost = sizeof(StringObject) + bytes.capacity();
    charge(cost);
    auto* object = new StringObject;
    object->text = std::move(bytes);
    object->charged = cost;
    Value v;
    v.meta_ = static_cast<uint64_t>(Type::character);
    v.payload_.object = object;
    return v;
}

void set_set_decimals(int decimals)
{
    decimals_setting = std::clamp(decimals, 0, max_number_decimals);
}

Value Value::number(double d, int decimals)
{
    return Value::number(Number{d, false, decimals < 0 ? decimals_setting : decimals});
}

Value Value::array(Array elements)
{
    size_t cost = array_cost(elements);
    charge(cost);
    auto* object = new ArrayObject;
    object->items = std::move(elements);
    object->charged = cost;
    object->next = live_arrays;
    if (live_arrays != nullptr)
        live_arrays->previous = object;
    live_arrays = object;
    Value v;
    v.meta_ = static_cast<uint64_t>(Type::array);
    v.payload_.object = object;
    return v;
}

Value Value::block(std::shared_ptr<const CodeBlock> code)
{
    auto* object = new BlockObject;
    object->code = std::move(code);
    Value v;
    v.meta_ = static_cast<uint64_t>(Type::block);
    v.payload_.object = object;
    return v;
}

Value Value::object(std::shared_ptr<ObjectBody> body)
{
    auto* object = new ClassObject;
    object->body = std::move(body);
    Value v;
    v.meta_ = static_cast<uint64_t>(Type::object);
    v.payload_.object = object;
    return v;
}

void Value::destroy()
{
    Object* object = payload_.object;
    switch (type()) {
    case Type::character: {
        auto* s = static_cast<StringObject*>(object);
        refund(s->charged);
        delete s;
        break;
    }
    case Type::array: {
        auto* a = static_cast<ArrayObject*>(object);
        if (a->previous != nullptr)
            a->previous->next = a->next;
        else
            live_arrays = a->next;
        if (a->next != nullptr)
            a->next->previous = a->previous;
        if (freeing_arrays) {
            arrays_to_free.push_back(a);
            break;
        }
        freeing_arrays = true;
        free_array(a);
        while (!arrays_to_free.empty()) {
            ArrayObject* next = arrays_to_free.back();
            arrays_to_free.pop_back();
            free_array(next);
        }
        freeing_arrays = false;
        break;
    }
    case Type::block:
        delete static_cast<BlockObject*>(object);
        break;
    case Type::object:
        delete static_cast<ClassObject*>(object);
        break;
    default:
        break;
    }
}

uint32_t Value::share_count() const
{
    return holds_object() ? payload_.object->refs : 1;
}

const std::string& Value::as_string() const
{
    if (type() != Type::character)
        throw std::logic_error("the value is not a string");
    return static_cast<StringObject*>(payload_.object)->text;
}

std::string& Value::as_string()
{
    if (type() != Type::character)
        throw std::logic_error("the value is not a string");
    auto* object = static_cast<StringObject*>(payload_.object);
    if (object->refs > 1) {
        Value copy = Value::string(object->text);
        swap(copy);
        object = static_cast<StringObject*>(payload_.object);
    } else {
        recharge(object, string_cost(object->text));
    }
    return object->text;
}

const Array& Value::as_array() const
{
    if (type() != Type::array)
        throw std::logic_error("the value is not an array");
    return static_cast<ArrayObject*>(payload_.object)->items;
}

Array& Value::as_array()
{
    if (type() != Type::array)
        throw std::logic_error("the value is not an array");
    auto* object = static_cast<ArrayObject*>(payload_.object);
    recharge(object, array_cost(object->items));
    return object->items;
}

const std::shared_ptr<const CodeBlock>& Value::as_block() const
{
    if (type() != Type::block)
        throw std::logic_error("the value is not a block");
    return static_cast<BlockObject*>(payload_.object)->code;
}

const std::shared_ptr<ObjectBody>& Value::as_object() const
{
    if (type() != Type::object)
        throw std::logic_error("the value is not an object");
    return static_cast<ClassObject*>(payload_.object)->body;
}

bool Value::operator==(const Value& other) const
{
    if (type() != other.type())
        return false;
    switch (type()) {
    case Type::nil:
        return true;
    case Type::character:
        return as_string() == other.as_string();
    case Type::numeric:
        // Numbers are equal by value; how they print does not matter.
        return as_double() == other.as_double();
    case Type::logical:
        return as_logical() == other.as_logical();
    case Type::array: {
        const Array& a = as_array();
        const Array& b = other.as_array();
        if (&a == &b)
            return true;
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (!(a[i] == b[i]))
                return false;
        return true;
    }
    case Type::date:
        return as_date() == other.as_date();
    case Type::block:
        return as_block() == other.as_block();
    case Type::object:
        return as_object() == other.as_object();
    }
    return false;
}

std::string_view type_name(Value::Type type)
{
    switch (type) {
    case Value::Type::nil:
        return "NIL";
    case Value::Type::character:
        return "character";
    case Value::Type::numeric:
        return "numeric";
    case Value::Type::logical:
        return "logical";
    case Value::Type::array:
        return "array";
    case Value::Type::date:
        return "date";
    case Value::Type::block:
        return "block";
    case Value::Type::object:
        return "object";
    }
    return "unknown";
}

size_t value_memory_limit()
{
    return memory_limit;
}

void set_value_memory_limit(size_t bytes)
{
    memory_limit = bytes;
}

size_t value_memory_used()
{
    return memory_used;
}

void set_block_cycle_breaker(void (*breaker)())
{
    block_cycle_breaker = breaker;
}

void release_value_cycles()
{
    if (block_cycle_breaker != nullptr)
        block_cycle_breaker();
    // Hold every live array, then empty them all: emptying one may free
    // others, which must not leave the list while it is walked.
    std::vector<Value> held;
    for (ArrayObject* a = live_arrays; a != nullptr; a = a->next) {
        Value v;
        ++a->refs;
        v.meta_ = static_cast<uint64_t>(Value::Type::array);
        v.payload_.object = a;
        held.push_back(std::move(v));
    }
    for (Value& v : held) {
        Array items;
        items.swap(static_cast<ArrayObject*>(v.payload_.object)->items);
    }
}

}  // namespace dosgfx
