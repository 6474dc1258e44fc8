// The language's operators on values, with Clipper's rules for the
// decimals a result keeps and for comparing strings. Faults raise
// OperatorError with the message the program's error shows.
#pragma once

#include <stdexcept>
#include <string>

#include "host/value.h"
#include "lang/code.h"

namespace dosgfx::lang {

class OperatorError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A fault that the default error handling answers with a value and goes
// on (a division by zero gives 0): the machine decides in one place,
// Machine::recover, what becomes of it.
class RecoverableError : public OperatorError {
public:
    RecoverableError(const std::string& message, Value substitute)
        : OperatorError(message), substitute_(std::move(substitute))
    {
    }
    const Value& substitute() const { return substitute_; }

private:
    Value substitute_;
};

// The operator as a program writes it, for messages.
const char* op_text(Op op);

// add ... power, on any values.
Value arithmetic(Op op, const Value& a, const Value& b);
Value negate(const Value& a);

// equal ... greater_equal and contains. `exact` is SET EXACT.
bool compare(Op op, const Value& a, const Value& b, bool exact);

// A number from a double that may have come out whole: an integer when
// both sides were and it is exact.
inline Value number_result(double r, bool integer, int decimals)
{
    if (integer && r > -9007199254740992.0 && r < 9007199254740992.0)
        return Value::integer(static_cast<int64_t>(r));
    return Value::number(Number{r, false, decimals});
}

}  // namespace dosgfx::lang
