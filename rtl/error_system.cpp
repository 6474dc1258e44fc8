// The error system: the Error class and ERRORNEW, ERRORBLOCK with the
// default error block, and __ERRRT, through which the language hands every
// runtime error to the current block; and __SEND, the send operator's
// work for the runtime's objects (and a block's EVAL).
//
// __ERRRT(message, can_substitute [, detail]) builds the Error object of a fault from
// the language's or a function's message ("type mismatch: + ...",
// "SUBSTR: argument error: ...", "zero divisor: /", "undefined variable X",
// ...), with error.ch's generic code and Clipper's subcode, and evaluates
// the error block with it. It answers {1, value} when the block gives a
// value to use instead (the error can be substituted), or {0, text} when
// the program is to end with the default handling's line of text
// ("Error BASE/1081  Argument error: +"). A BREAK in the block goes to the
// BEGIN SEQUENCE as any BREAK does. A detail (a table driver's numbers,
// file and operation; see apply_detail) fills the object's fields instead of
// what the text would give.
//
// The default block, as Clipper's: a zero divisor gives 0; a failed append
// lock (which can be defaulted) turns NETERR() true and leaves the append
// undone; anything else ends the program with that line, after the
// language's own message.
#include <algorithm>
#include <map>

#include "host/ascii.h"
#include "rtl/builtins_support.h"

namespace dosgfx {

namespace {

namespace eg {
constexpr int arg = 1, bound = 2, numoverflow = 4, zerodiv = 5, syntax = 7, mem = 11, nofunc = 12, nomethod = 13,
              novar = 14, novarmethod = 16, appendlock = 40;
}
constexpr int es_error = 2, es_catastrophic = 3;

// The Error class -------------------------------------------------------------

class ErrorObject : public ObjectBody {
public:
    ErrorObject()
    {
        fields_["ARGS"] = Value();
        fields_["CANDEFAULT"] = Value::logical(false);
        fields_["CANRETRY"] = Value::logical(false);
        fields_["CANSUBSTITUTE"] = Value::logical(false);
        fields_["CARGO"] = Value();
        fields_["DESCRIPTION"] = Value::string("");
        fields_["FILENAME"] = Value::string("");
        fields_["GENCODE"] = Value::integer(0);
        fields_["OPERATION"] = Value::string("");
        fields_["OSCODE"] = Value::integer(0);
        fields_["SEVERITY"] = Value::integer(es_error);
        fields_["SUBCODE"] = Value::integer(0);
        fields_["SUBSYSTEM"] = Value::string("");
        fields_["TRIES"] = Value::integer(0);
    }
    std::string_view class_name() const override { return "ERROR"; }
    Value send(const Value&, std::string_view message, const std::vector<Value>& args) override
    {
        if (message.starts_with("_")) {
            auto found = fields_.find(std::string(message.substr(1)));
            if (found == fields_.end())
                throw HostError("no exported variable: " + std::string(message.substr(1)));
            found->second = args.empty() ? Value() : args[0];
            return found->second;
        }
        auto found = fields_.find(std::string(message));
        if (found == fields_.end())
            throw HostError("no exported method: " + std::string(message));
        return found->second;
    }
    Value& field(const char* name) { return fields_[name]; }

private:
    std::map<std::string, Value, std::less<>> fields_;
};

// Clipper's subcodes of the operators' argument errors.
int operator_subcode(std::string_view op)
{
    static const std::pair<std::string_view, int> codes[] = {
        {"==", 1070}, {"=", 1071},   {"!=", 1072},  {"<>", 1072},  {"#", 1072},   {"<", 1073},   {"<=", 1074},
        {">", 1075},  {">=", 1076},  {".NOT.", 1077}, {".AND.", 1078}, {".OR.", 1079}, {"+", 1081}, {"-", 1082},
        {"*", 1083},  {"/", 1084},   {"%", 1085},   {"++", 1086},  {"--", 1087},  {"^", 1088},   {"**", 1088},
        {"$", 1109},
    };
    for (const auto& [name, code] : codes)
        if (ascii_iequals(name, op))
            return code;
    return 0;
}

std::string first_word(std::string_view text)
{
    const size_t a = text.find_first_not_of(' ');
    if (a == std::string_view::npos)
        return {};
    const size_t b = text.find(' ', a);
    return std::string(text.substr(a, b == std::string_view::npos ? std::string_view::npos : b - a));
}

// The Error object of a fault's message.
std::shared_ptr<ErrorObject> error_of(const std::string& message, bool can_substitute)
{
    auto e = std::make_shared<ErrorObject>();
    e->field("SUBSYSTEM") = Value::string("BASE");
    e->field("CANSUBSTITUTE") = Value::logical(can_substitute);
    // "NAME: kind: details" from a function, "kind: details" from the language.
    std::string text = message;
    std::string function;
    const size_t colon = text.find(": ");
    if (colon != std::string::npos && colon > 0 &&
        std::all_of(text.begin(), text.begin() + static_cast<long>(colon),
                    [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'; })) {
        function = text.substr(0, colon);
        text = text.substr(colon + 2);
    }
    auto set = [&](int gen, int sub, const char* description, std::string operation) {
        e->field("GENCODE") = Value::integer(gen);
        e->field("SUBCODE") = Value::integer(sub);
        e->field("DESCRIPTION") = Value::string(description);
        e->field("OPERATION") = Value::string(std::move(operation));
    };
    auto after = [&](std::string_view prefix) { return std::string_view(text).substr(prefix.size()); };
    if (text.starts_with("zero divisor: ")) {
        const std::string op = first_word(after("zero divisor: "));
        set(eg::zerodiv, op == "%" ? 1341 : 1340, "Zero divisor", op);
    } else if (text.starts_with("type mismatch: subscript")) {
        set(eg::arg, 1068, "Argument error", "array access");
    } else if (text.starts_with("type mismatch: a condition")) {
        set(eg::arg, 1066, "Argument error", "conditional");
    } else if (text.starts_with("type mismatch: ")) {
        // "type mismatch: character + numeric", "type mismatch: .NOT. numeric".
        std::string op;
        int sub = 0;
        std::string_view rest = after("type mismatch: ");
        for (int word = 0; word < 3 && sub == 0 && !rest.empty(); ++word) {
            op = first_word(rest);
            sub = operator_subcode(op);
            const size_t next = rest.find(' ', rest.find_first_not_of(' '));
            rest = next == std::string_view::npos ? std::string_view() : rest.substr(next);
        }
        set(eg::arg, sub, "Argument error", sub != 0 ? op : function);
    } else if (text.starts_with("argument error")) {
        // The subcodes of the functions whose errors programs meet most.
        static const std::pair<std::string_view, int> codes[] = {{"SUBSTR", 1110}, {"LEN", 1111}};
        int sub = 0;
        for (const auto& [name, code] : codes)
            if (function == name)
                sub = code;
        if (function.empty() && text.starts_with("argument error: EVAL"))
            function = "EVAL";
        set(eg::arg, sub, "Argument error", function);
    } else if (text.starts_with("bound error")) {
        set(eg::bound, 1132, "Bound error", function.empty() ? "array access" : function);
    } else if (text.starts_with("undefined variable ")) {
        set(eg::novar, 1003, "Variable does not exist", first_word(after("undefined variable ")));
    } else if (text.starts_with("unknown function ")) {
        set(eg::nofunc, 1001, "Undefined function", first_word(after("unknown function ")));
    } else if (text.starts_with("no exported method: ")) {
        set(eg::nomethod, 1004, "No exported method", first_word(after("no exported method: ")));
    } else if (text.starts_with("no exported variable: ")) {
        set(eg::novarmethod, 1005, "No exported variable", first_word(after("no exported variable: ")));
    } else if (text.starts_with("numeric overflow")) {
        set(eg::numoverflow, 0, "Numeric overflow", function);
    } else if (text.starts_with("memory exhausted")) {
        set(eg::mem, 0, "Memory exhausted", function);
        e->field("SEVERITY") = Value::integer(es_catastrophic);
    } else if (text.starts_with("syntax error")) {
        set(eg::syntax, 0, "Syntax error", function);
    } else {
        // Any other fault of a function or of the language: its own words.
        const size_t kind_end = text.find(':');
        std::string description = text.substr(0, kind_end);
        if (!description.empty())
            description[0] = ascii_upper(description[0]);
        e->field("DESCRIPTION") = Value::string(description);
        e->field("OPERATION") = Value::string(function);
    }
    return e;
}

// A fault's detail, as the language hands it over (a table driver's
// numbers): {subsystem, genCode, subCode, description, operation, filename,
// osCode, canDefault, canRetry}; each one given replaces what the text said.
void apply_detail(ErrorObject& e, const Value& detail)
{
    if (!detail.is_array())
        return;
    const Array& d = detail.as_array();
    static constexpr const char* names[] = {"SUBSYSTEM", "GENCODE", "SUBCODE", "DESCRIPTION", "OPERATION",
                                            "FILENAME", "OSCODE", "CANDEFAULT", "CANRETRY"};
    for (size_t i = 0; i < d.size() && i < std::size(names); ++i)
        if (!d[i].is_nil())
            e.field(names[i]) = d[i];
}

// What the default handling prints: "Error BASE/1081  Argument error: +",
// "Error DBFNTX/1012  Corruption detected: T.DBF" (the file, when there is
// one, before the operation).
std::string default_line(ErrorObject& e)
{
    const Value& severity = e.field("SEVERITY");
    std::string line = severity.is_number() && severity.as_double() == 1 ? "Warning " : "Error ";
    const Value& sub = e.field("SUBSYSTEM");
    line += sub.is_string() ? sub.as_string() : std::string("???");
    // A fault without a subcode of its own (0) shows none.
    const Value& code = e.field("SUBCODE");
    if (code.is_number() && code.as_double() != 0)
        line += "/" + std::to_string(static_cast<long>(code.as_double()));
    const Value& description = e.field("DESCRIPTION");
    if (description.is_string())
        line += "  " + description.as_string();
    const Value& filename = e.field("FILENAME");
    const Value& operation = e.field("OPERATION");
    if (filename.is_string() && !filename.as_string().empty())
        line += ": " + filename.as_string();
    else if (operation.is_string() && !operation.as_string().empty())
        line += ": " + operation.as_string();
    return line;
}

// The default error block ends the program by this.
struct DefaultErrorEnd {
    std::string line;
};

struct DefaultErrorBlock : CodeBlock {
    explicit DefaultErrorBlock(Host& h) : host(h) {}
    Host& host;
    Value eval(const std::vector<Value>& args) const override
    {
        if (args.empty() || !args[0].is_object())
            return Value::logical(false);
        auto e = std::dynamic_pointer_cast<ErrorObject>(args[0].as_object());
        if (!e)
            return Value::logical(false);
        const Value& gen = e->field("GENCODE");
        if (gen.is_number() && gen.as_double() == eg::zerodiv)
            return Value::integer(0);
        // A failed lock of APPEND BLANK in a shared table: NETERR() turns
        // true and the append is left undone.
        const Value& can_default = e->field("CANDEFAULT");
        if (gen.is_number() && gen.as_double() == eg::appendlock && can_default.is_logical() && can_default.as_logical()) {
            if (host.has_function("NETERR"))
                host.call("NETERR", {Value::logical(true)});
            return Value::logical(false);
        }
        throw DefaultErrorEnd{default_line(*e)};
    }
};

Value error_state_block(BuiltinContext& context)
{
    if (context.state.error_block.is_nil())
        context.state.error_block = Value::block(std::make_shared<DefaultErrorBlock>(context.host.host));
    return context.state.error_block;
}

Value errorblock(BuiltinContext& context, const Args& args)
{
    Value previous = error_state_block(context);
    if (given(args, 1)) {
        if (!args[0].is_block())
            argument_error(1, "a code block");
        context.state.error_block = args[0];
    }
    return previous;
}

Value errornew(BuiltinContext&, const Args&)
{
    return Value::object(std::make_shared<ErrorObject>());
}

// Errors while the block handles one go straight to the default handling:
// a block that fails itself does not start over for ever.
constexpr int max_error_depth = 16;

Value errrt(BuiltinContext& context, const Args& args)
{
    const std::string message = given(args, 1) ? string_arg(args, 1) : std::string();
    const bool can_substitute = given(args, 2) && args[1].is_logical() && args[1].as_logical();
    auto error = error_of(message, can_substitute);
    // A fault with a detail (a table driver's) gives no value in place of
    // the operation: it can be defaulted (the block answers .F. and the
    // operation is left undone, its function giving .F.) when the detail
    // says so, and otherwise ends the run when the block returns.
    const bool detailed = given(args, 3) && args[2].is_array();
    if (detailed) {
        apply_detail(*error, args[2]);
        error->field("CANSUBSTITUTE") = Value::logical(false);
    }
    if (context.state.error_depth >= max_error_depth)
        return Value::array({Value::integer(0), Value::string(default_line(*error))});
    const Value block = error_state_block(context);
    ++context.state.error_depth;
    struct Depth {
        int& depth;
        ~Depth() { --depth; }
    } depth{context.state.error_depth};
    try {
        error->field("TRIES") = Value::integer(1);
        const Value answer = block.as_block()->eval({Value::object(error)});
        if (detailed) {
            const Value& can_default = error->field("CANDEFAULT");
            if (can_substitute && can_default.is_logical() && can_default.as_logical() && answer.is_logical() &&
                !answer.as_logical())
                return Value::array({Value::integer(1), Value::logical(false)});
            return Value::array({Value::integer(0), Value::string(default_line(*error))});
        }
        if (can_substitute)
            return Value::array({Value::integer(1), answer});
        return Value::array({Value::integer(0), Value::string(default_line(*error))});
    } catch (const DefaultErrorEnd& end) {
        return Value::array({Value::integer(0), Value::string(end.line)});
    }
}

// __SEND(object, message, args...): a message to one of the runtime's
// objects, or EVAL to a block.
Value send(BuiltinContext&, const Args& args)
{
    if (args.size() < 2 || !args[1].is_string())
        argument_error(2, "character");
    const std::string message = ascii_upper(args[1].as_string());
    const Value& target = args[0];
    std::vector<Value> rest(args.begin() + 2, args.end());
    if (target.is_object()) {
        if (message == "CLASSNAME")
            return Value::string(std::string(target.as_object()->class_name()));
        return target.as_object()->send(target, message, rest);
    }
    if (target.is_block() && message == "EVAL")
        return target.as_block()->eval(rest);
    if (message.starts_with("_"))
        throw HostError("no exported variable: " + message.substr(1));
    throw HostError("no exported method: " + message);
}

constexpr Builtin table[] = {
    {"ERRORBLOCK", errorblock},
    {"ERRORNEW", errornew},
    {"__ERRRT", errrt},
    {"__SEND", send},
};

}  // namespace

std::span<const Builtin> error_builtins()
{
    return table;
}

}  // namespace dosgfx
