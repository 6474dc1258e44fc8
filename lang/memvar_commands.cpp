// The functions behind the standard commands on memory variables: RELEASE
// (__MXRELEASE, __MRELEASE), CLEAR MEMORY (__MCLEAR), SAVE TO (__MSAVE) and
// RESTORE FROM (__MRESTORE). The memory file itself is written and read by
// the runtime library's __MEMFILEWRITE and __MEMFILEREAD (rtl/memory_file.cpp),
// reached by name like any host function.
#include "host/ascii.h"
#include "host/host.h"
#include "lang/machine.h"

namespace dosgfx::lang {

namespace {

// Whether `name` fits the skeleton: * any run of characters, ? any one.
bool fits(std::string_view name, std::string_view skeleton)
{
    if (skeleton.empty())
        return name.empty();
    if (skeleton[0] == '*') {
        for (size_t i = 0; i <= name.size(); ++i)
            if (fits(name.substr(i), skeleton.substr(1)))
                return true;
        return false;
    }
    if (name.empty())
        return false;
    if (skeleton[0] != '?' && ascii_upper(skeleton[0]) != ascii_upper(name[0]))
        return false;
    return fits(name.substr(1), skeleton.substr(1));
}

std::string text_arg(const std::vector<Value>& args, size_t i, const char* fallback)
{
    return i < args.size() && args[i].is_string() ? args[i].as_string() : std::string(fallback);
}

bool flag_arg(const std::vector<Value>& args, size_t i, bool fallback)
{
    return i < args.size() && args[i].is_logical() ? args[i].as_logical() : fallback;
}

}  // namespace

void Machine::define_memvar_functions()
{
    // __MVGET(name): a PRIVATE or PUBLIC variable's value by its name (what
    // a stored index key names); an error when there is none.
    functions_.define("__MVGET", [this](const std::vector<Value>& args) {
        const std::string name = text_arg(args, 0, "");
        const Value* v = memvar(name);
        if (v == nullptr)
            throw HostError("undefined variable " + upper(name));
        return *v;
    });
    // RELEASE a, b: each variable named becomes NIL.
    functions_.define("__MXRELEASE", [this](const std::vector<Value>& args) {
        for (const Value& a : args) {
            if (!a.is_string())
                continue;
            auto it = program_.memvar_numbers.find(upper(a.as_string()));
            if (it == program_.memvar_numbers.end() || static_cast<size_t>(it->second) >= memvars_.size())
                continue;
            Memvar& m = memvars_[static_cast<size_t>(it->second)];
            if (m.cell)
                m.cell->value = Value();
        }
        return Value();
    });
    // RELEASE ALL [LIKE | EXCEPT skeleton]: the PRIVATEs of the routine
    // that runs it whose names fit (or do not) become NIL.
    functions_.define("__MRELEASE", [this](const std::vector<Value>& args) {
        std::string skeleton = text_arg(args, 0, "*");
        bool like = flag_arg(args, 1, true);
        size_t mark = frames_.empty() ? 0 : frames_.back().privates_mark;
        for (size_t i = mark; i < privates_.size(); ++i) {
            int number = privates_[i].memvar;
            Memvar& m = memvars_[static_cast<size_t>(number)];
            if (m.cell && fits(program_.memvars[static_cast<size_t>(number)], skeleton) == like)
                m.cell->value = Value();
        }
        return Value();
    });
    // CLEAR MEMORY: every memory variable is gone.
    functions_.define("__MCLEAR", [this](const std::vector<Value>&) {
        for (Memvar& m : memvars_)
            m.cell = nullptr;
        return Value();
    });
    // SAVE TO file [ALL LIKE | EXCEPT skeleton]: the character, number, date
    // and logical variables whose names fit, into a memory file.
    functions_.define("__MSAVE", [this](const std::vector<Value>& args) {
        std::string file = text_arg(args, 0, "");
        std::string skeleton = text_arg(args, 1, "*");
        bool like = flag_arg(args, 2, true);
        std::vector<Value> names;
        std::vector<Value> values;
        for (size_t i = 0; i < memvars_.size() && i < program_.memvars.size(); ++i) {
            const Memvar& m = memvars_[i];
            if (!m.cell)
                continue;
            const Value& v = m.cell->value;
            if (!(v.is_string() || v.is_number() || v.is_date() || v.is_logical()))
                continue;
            if (fits(program_.memvars[i], skeleton) != like)
                continue;
            names.push_back(Value::string(program_.memvars[i]));
            values.push_back(v);
        }
        const void* write = functions_.find("__MEMFILEWRITE");
        if (write == nullptr)
            throw HostError("SAVE TO needs the runtime library's memory files");
        return functions_.call(write, {Value::string(file), Value::array(std::move(names)), Value::array(std::move(values))});
    });
    // RESTORE FROM file [ADDITIVE]: the file's variables, each a PRIVATE of
    // the routine that runs it unless one of that name is visible (then that
    // one takes the value); without ADDITIVE every other one is gone first.
    functions_.define("__MRESTORE", [this](const std::vector<Value>& args) {
        std::string file = text_arg(args, 0, "");
        bool additive = flag_arg(args, 1, false);
        const void* read = functions_.find("__MEMFILEREAD");
        if (read == nullptr)
            throw HostError("RESTORE FROM needs the runtime library's memory files");
        Value pairs = functions_.call(read, {Value::string(file)});
        if (!pairs.is_array())
            return Value::logical(false);
        if (!additive)
            for (Memvar& m : memvars_)
                m.cell = nullptr;
        for (const Value& pair : pairs.as_array()) {
            if (!pair.is_array() || pair.as_array().size() != 2 || !pair.as_array()[0].is_string())
                continue;
            int number = program_.memvar(upper(pair.as_array()[0].as_string()));
            memvars_.resize(program_.memvars.size());
            Memvar& m = memvars_[static_cast<size_t>(number)];
            if (!m.cell) {
                privates_.push_back(SavedPrivate{number, nullptr});
                m.cell = make_cell();
            }
            m.cell->value = pair.as_array()[1];
        }
        return Value::logical(true);
    });
}

}  // namespace dosgfx::lang
