// libFuzzer target: arbitrary bytes as a program of the host language. The
// lexer, preprocessor and parser either give a program or a LangError whose
// place lies inside the text; a program that loads runs under a step limit
// and a small memory budget against a table of functions of its own, and
// ends normally or with a LangError. Nothing else may escape, crash or leak.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>

#include "host/host.h"
#include "lang/program.h"

namespace {

using namespace dosgfx;

// ID gives back its first argument, LIST its arguments as an array, QOUT
// and QQOUT print nothing; EVAL-like callers are not needed (EVAL is the
// language's own).
class Table : public lang::Functions {
public:
    const void* find(std::string_view name) override
    {
        static const char* const known[] = {"ID", "LIST", "QOUT", "QQOUT", "LEN", "ARRAY"};
        for (const char* k : known)
            if (name == k)
                return k;
        auto it = defined_.find(std::string(name));
        return it == defined_.end() ? nullptr : &it->second;
    }
    Value call(const void* function, const std::vector<Value>& args) override
    {
        for (auto& [name, f] : defined_)
            if (&f == function)
                return f(args);
        std::string_view name = static_cast<const char*>(function);
        if (name == "ID")
            return args.empty() ? Value() : args[0];
        if (name == "LIST")
            return Value::array(args);
        if (name == "LEN") {
            if (!args.empty() && args[0].is_string())
                return Value::integer(static_cast<int64_t>(args[0].as_string().size()));
            if (!args.empty() && args[0].is_array())
                return Value::integer(static_cast<int64_t>(args[0].as_array().size()));
            throw HostError("argument error: argument 1 is not character or an array");
        }
        if (name == "ARRAY") {
            if (args.empty() || !args[0].is_number() || args[0].as_double() < 0 || args[0].as_double() > 4096)
                throw HostError("argument error: argument 1 is not a size from 0 to 4096");
            return Value::array(Array(static_cast<size_t>(args[0].as_double())));
        }
        return Value();
    }
    void define(std::string_view name, std::function<Value(const std::vector<Value>&)> function) override
    {
        defined_[std::string(name)] = std::move(function);
    }

private:
    std::map<std::string, std::function<Value(const std::vector<Value>&)>> defined_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string source(reinterpret_cast<const char*>(data), size);
    set_value_memory_limit(size_t{8} << 20);
    {
        Table table;
        try {
            std::unique_ptr<lang::Program> program = lang::Program::load({{"f.prg", source}}, table);
            program->set_step_limit(20000);
            program->run({"a"});
        } catch (const lang::LangError& e) {
            // Lines end at LF, CR LF or a lone CR, as the lexer counts them.
            int lines = 1;
            for (size_t i = 0; i < source.size(); ++i)
                lines += source[i] == '\n' || (source[i] == '\r' && (i + 1 >= source.size() || source[i + 1] != '\n'));
            // Places lie inside the text (or in a built-in header, or just
            // past the end where a missing token is reported).
            if (e.line() < 1 || e.column() < 1 || (e.file() == "f.prg" && e.line() > lines + 1))
                std::abort();
        }
    }
    lang::release_program_cycles();
    if (value_memory_used() != 0)
        std::abort();  // every string and array made was freed
    return 0;
}
