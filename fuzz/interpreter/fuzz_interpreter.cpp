// libFuzzer target: arbitrary bytes as a host program. Parsing either gives a
// tree or a ScriptError with a position inside the text; a tree prints and
// runs against a small table of functions without any other exception.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "host/interpreter.h"

namespace {

using namespace dosgfx;

void check_position(const ScriptError& e, std::string_view source)
{
    // Lines and columns are 1-based and lie inside the text (or just past
    // its end, where a missing token is reported).
    int lines = 1;
    for (char c : source)
        lines += c == '\n';
    if (e.pos().line < 1 || e.pos().line > lines || e.pos().column < 1)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view source(reinterpret_cast<const char*>(data), size);
    Program program;
    try {
        program = parse_program(source);
    } catch (const ScriptError& e) {
        check_position(e, source);
        return 0;
    }
    (void)to_string(program);
    // Functions: ID gives back its first argument, LIST its arguments as an
    // array, anything else NIL.
    Interpreter interpreter(CallTarget{
        [](std::string_view name) { return name.size() <= 10; },
        [](std::string_view name, const std::vector<Value>& args) {
            if (name == "ID" && !args.empty())
                return args[0];
            if (name == "LIST")
                return Value::array(args);
            return Value::nil();
        }});
    try {
        interpreter.run(program);
    } catch (const ScriptError& e) {
        check_position(e, source);
    }
    return 0;
}
