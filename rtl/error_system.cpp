// The error system: the Error class and ERRORNEW, ERRORBLOCK with the
// default error block, and __ERRRT, through which the language hands every
// runtime error to the current block; and __SEND, the send operator's
// work for the runtime's objects (and a block's EVAL).
//
// __ERRRT(message, can_substitute [, args [, tries [, facts]]]) builds the
// Error object of a fault and evaluates the error block with it. The
// object comes from the facts when the error brought them ({gen, sub,
// subsystem, description, operation, filename, os code, can default, can
// retry, can substitute}: a table's open error), else from the language's
// or a function's message ("type mismatch: + ...", "SUBSTR: argument
// error: ...", "zero divisor: /", "undefined variable X", ...) with
// error.ch's generic code and Clipper's subcode; `args` are the operands
// or the function's arguments, `tries` how many times the operation has
// been tried. It answers what the block decided:
//   {1, value}  the value stands for the result (the error can be substituted);
//   {2}         run the operation again (the block gave .T., canRetry);
//   {3}         go on without it (the block gave .F., canDefault);
//   {0, text}   end the program with the default handling's line of text
//               ("Error BASE/1081  Argument error: +").
// A BREAK in the block goes to the BEGIN SEQUENCE as any BREAK does.
//
// The default block, as Clipper's: a zero divisor gives 0; an open error
// of a file another program holds (DOS error 32) and a failed append lock
// set NETERR() and go on; an error that can be tried again or let go asks,
// as an ALERT with Quit, Retry and Default, while a key can come to answer
// it; anything else (and Quit) ends the program with that line, after the
// language's own message.
#include <algorithm>
#include <map>

#include "host/ascii.h"
#include "rtl/builtins_support.h"

namespace dosgfx {

namespace {

namespace eg {
constexpr int arg = 1, bound = 2, numoverflow = 4, zerodiv = 5, syntax = 7, mem = 11, nofunc = 12, nomethod = 13,
              novar = 14, novarmethod = 16, open = 21, limit = 31, appendlock = 40;
}
// The DOS error of a file another program holds.
constexpr int dos_sharing_violation = 32;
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

// The argument errors of the standard functions: Clipper's subcode, the
// operation it names when that is not the function itself (RTRIM's is
// TRIM's, STRZERO's STR's, AFILL's AEVAL's: they are made of those), and
// whether the block may give the result. A function not listed raises its
// argument error with subcode 0.
struct FunctionArgumentError {
    std::string_view function;
    int sub_code;
    const char* operation = nullptr;
    bool substitutes = true;
    bool keeps_args = true;
};

constexpr FunctionArgumentError function_argument_errors[] = {
    {"ABS", 1089},
    {"INT", 1090},
    {"MIN", 1092},
    {"MAX", 1093},
    {"ROUND", 1094},
    {"LOG", 1095},
    {"EXP", 1096},
    {"SQRT", 1097},
    {"VAL", 1098},
    {"STR", 1099},
    {"STRZERO", 1099, "STR"},
    {"TRIM", 1100},
    {"RTRIM", 1100, "TRIM"},
    {"LTRIM", 1101},
    {"UPPER", 1102},
    {"LOWER", 1103},
    {"CHR", 1104},
    {"SPACE", 1105},
    {"REPLICATE", 1106},
    {"ASC", 1107},
    {"AT", 1108},
    {"SUBSTR", 1110},
    {"LEN", 1111},
    {"YEAR", 1112},
    {"MONTH", 1113},
    {"DAY", 1114},
    {"DOW", 1115},
    {"CMONTH", 1116},
    {"CDOW", 1117},
    {"DTOC", 1118},
    {"CTOD", 1119},
    {"DTOS", 1120},
    {"TYPE", 1121},
    {"TRANSFORM", 1122},
    {"AADD", 1123},
    {"LEFT", 1124},
    {"STRTRAN", 1126},
    {"MOD", 1085, "%"},
    {"AEVAL", 2017, nullptr, false},
    {"AFILL", 2017, "AEVAL", false, false},
    {"FOPEN", 2021, nullptr, false},
};

const FunctionArgumentError* function_argument_error(std::string_view function)
{
    for (const FunctionArgumentError& known : function_argument_errors)
        if (known.function == function)
            return &known;
    return nullptr;
}

// The Error object of an error that brought its facts (the array __ERRRT
// takes, in ErrorFacts' order).
std::shared_ptr<ErrorObject> error_of_facts(const Array& facts, const Value& args)
{
    auto e = std::make_shared<ErrorObject>();
    static const char* const names[] = {"GENCODE", "SUBCODE", "SUBSYSTEM", "DESCRIPTION", "OPERATION",
                                        "FILENAME", "OSCODE", "CANDEFAULT", "CANRETRY", "CANSUBSTITUTE"};
    for (size_t i = 0; i < std::size(names) && i < facts.size(); ++i)
        e->field(names[i]) = facts[i];
    if (args.is_array())
        e->field("ARGS") = args;
    return e;
}

// The Error object of a fault's message.
std::shared_ptr<ErrorObject> error_of(const std::string& message, bool can_substitute, const Value& args)
{
    auto e = std::make_shared<ErrorObject>();
    e->field("SUBSYSTEM") = Value::string("BASE");
    e->field("CANSUBSTITUTE") = Value::logical(can_substitute);
    if (args.is_array())
        e->field("ARGS") = args;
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
        int word = 0;
        for (; word < 3 && sub == 0 && !rest.empty(); ++word) {
            op = first_word(rest);
            sub = operator_subcode(op);
            const size_t next = rest.find(' ', rest.find_first_not_of(' '));
            rest = next == std::string_view::npos ? std::string_view() : rest.substr(next);
        }
        // A unary minus (its operator first) has a code of its own; the
        // operation names ** as ^ and != and # as <>.
        if (op == "-" && word == 1)
            sub = 1080;
        if (op == "**")
            op = "^";
        else if (op == "!=" || op == "#")
            op = "<>";
        set(eg::arg, sub, "Argument error", sub != 0 ? op : function);
    } else if (text.starts_with("argument error: EVAL") || (function == "EVAL" && text.starts_with("argument error"))) {
        // EVAL of what is not a block: the block's message is not understood.
        set(eg::nomethod, 1004, "No exported method", "EVAL");
    } else if (text.starts_with("argument error")) {
        const FunctionArgumentError* known = function_argument_error(function);
        if (known == nullptr) {
            set(eg::arg, 0, "Argument error", function);
        } else {
            set(eg::arg, known->sub_code, "Argument error", known->operation != nullptr ? known->operation : function);
            if (!known->substitutes)
                e->field("CANSUBSTITUTE") = Value::logical(false);
            if (!known->keeps_args)
                e->field("ARGS") = Value();
            else if (args.is_array())
                e->field("ARGS") = args;
        }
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
    } else if (text.starts_with("limit error")) {
        set(eg::limit, 0, "Limit error", function);
    } else if (text.starts_with("syntax error in the macro")) {
        set(eg::syntax, 1449, "Syntax error", "&");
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

// What the default handling prints: "Error BASE/1081  Argument error: +",
// and " (DOS Error 2)" after it when there is one and `os_error`.
std::string default_line(ErrorObject& e, bool os_error = true)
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
    // The file when there is one, else the operation; then the DOS error.
    const Value& filename = e.field("FILENAME");
    const Value& operation = e.field("OPERATION");
    if (filename.is_string() && !filename.as_string().empty())
        line += ": " + filename.as_string();
    else if (operation.is_string() && !operation.as_string().empty())
        line += ": " + operation.as_string();
    const Value& os_code = e.field("OSCODE");
    if (os_error && os_code.is_number() && os_code.as_double() != 0)
        line += " (DOS Error " + std::to_string(static_cast<long>(os_code.as_double())) + ")";
    return line;
}

// The default error block ends the program by this.
struct DefaultErrorEnd {
    std::string line;
};

bool is_number(const Value& v, double n)
{
    return v.is_number() && v.as_double() == n;
}

bool is_true(const Value& v)
{
    return v.is_logical() && v.as_logical();
}

struct DefaultErrorBlock : CodeBlock {
    explicit DefaultErrorBlock(Host::Impl& host) : host_(host) {}
    Value eval(const std::vector<Value>& args) const override
    {
        if (args.empty() || !args[0].is_object())
            return Value::logical(false);
        auto e = std::dynamic_pointer_cast<ErrorObject>(args[0].as_object());
        if (!e)
            return Value::logical(false);
        if (is_number(e->field("GENCODE"), eg::zerodiv))
            return Value::integer(0);
        // A file another program holds: NETERR() says so and the command
        // goes on without it.
        if (is_number(e->field("GENCODE"), eg::open) && is_number(e->field("OSCODE"), dos_sharing_violation) &&
            is_true(e->field("CANDEFAULT"))) {
            if (host_.host.has_function("NETERR"))
                host_.host.call("NETERR", {Value::logical(true)});
            return Value::logical(false);
        }
        // So does a failed lock of APPEND BLANK in a shared table: the
        // append is left undone.
        if (is_number(e->field("GENCODE"), eg::appendlock) && is_true(e->field("CANDEFAULT"))) {
            if (host_.host.has_function("NETERR"))
                host_.host.call("NETERR", {Value::logical(true)});
            return Value::logical(false);
        }
        // An error that can be tried again or let go: the question, as an
        // ALERT with Quit, Retry and Default, while a key can come to
        // answer it (Esc asks again); Quit ends the program.
        const bool retry = is_true(e->field("CANRETRY"));
        const bool let_go = is_true(e->field("CANDEFAULT"));
        if ((retry || let_go) && host_.host.has_function("ALERT")) {
            std::string text = default_line(*e, false);
            const Value& os_code = e->field("OSCODE");
            if (os_code.is_number() && os_code.as_double() != 0)
                text += ";(DOS Error " + std::to_string(static_cast<long>(os_code.as_double())) + ")";
            Array options = {Value::string("Quit")};
            if (retry)
                options.push_back(Value::string("Retry"));
            if (let_go)
                options.push_back(Value::string("Default"));
            while (host_.keywait.key_can_come()) {
                const Value choice = host_.host.call("ALERT", {Value::string(text), Value::array(options)});
                const int n = choice.is_number() ? static_cast<int>(choice.as_double()) : 0;
                if (n < 1 || n > static_cast<int>(options.size()))
                    continue;
                const std::string& option = options[static_cast<size_t>(n - 1)].as_string();
                if (option == "Retry")
                    return Value::logical(true);
                if (option == "Default")
                    return Value::logical(false);
                break;
            }
        }
        throw DefaultErrorEnd{default_line(*e)};
    }

private:
    Host::Impl& host_;
};

Value error_state_block(BuiltinContext& context)
{
    if (context.state.error_block.is_nil())
        context.state.error_block = Value::block(std::make_shared<DefaultErrorBlock>(context.host));
    return context.state.error_block;
}

Value errorblock(BuiltinContext& context, const Args& args)
{
    Value previous = error_state_block(context);
    // Anything but a block leaves the block as it is.
    if (given(args, 1) && args[0].is_block())
        context.state.error_block = args[0];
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
    const Value operands = given(args, 3) ? args[2] : Value();
    const int tries = given(args, 4) && args[3].is_number() ? to_int(args[3].as_double()) : 1;
    auto error = given(args, 5) && args[4].is_array() ? error_of_facts(args[4].as_array(), operands)
                                                      : error_of(message, can_substitute, operands);
    if (const Value& os_code = error->field("OSCODE"); os_code.is_number() && os_code.as_double() != 0)
        context.state.dos_error = to_int(os_code.as_double());
    auto end = [&](const std::string& line) { return Value::array({Value::integer(0), Value::string(line)}); };
    if (context.state.error_depth >= max_error_depth)
        return end(default_line(*error));
    const Value block = error_state_block(context);
    ++context.state.error_depth;
    struct Depth {
        int& depth;
        ~Depth() { --depth; }
    } depth{context.state.error_depth};
    try {
        error->field("TRIES") = Value::integer(std::max(tries, 1));
        const Value answer = block.as_block()->eval({Value::object(error)});
        // The object's flags as they are now: the block may have changed them.
        if (answer.is_logical() && answer.as_logical() && is_true(error->field("CANRETRY")))
            return Value::array({Value::integer(2)});
        if (answer.is_logical() && !answer.as_logical() && is_true(error->field("CANDEFAULT")))
            return Value::array({Value::integer(3)});
        if (is_true(error->field("CANSUBSTITUTE")))
            return Value::array({Value::integer(1), answer});
        return end(default_line(*error));
    } catch (const DefaultErrorEnd& stop) {
        return end(stop.line);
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
