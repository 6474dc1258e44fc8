// The printer and extra file settings a listing command (LIST, REPORT FORM,
// LABEL FORM) changes for its output: TO PRINTER turns the printer on, TO
// FILE names the extra file (a name without an extension is a .TXT file).
// restore() puts them back, when the command fails too.
#pragma once

#include <string>

#include "rtl/builtins_support.h"

namespace dosgfx {

class OutputTarget {
public:
    OutputTarget(Host& host, bool printer, const Value* file) : host_(host)
    {
        if (printer) {
            printer_ = true;
            old_printer_ = host_.call("SET", {Value::integer(set_number::printer), Value::logical(true)});
        }
        if (file && file->is_string() && !file->as_string().empty()) {
            extra_ = true;
            std::string name = file->as_string();
            const size_t slash = name.find_last_of("\\/:");
            if (name.find('.', slash == std::string::npos ? 0 : slash + 1) == std::string::npos)
                name += ".TXT";
            old_extrafile_ = host_.call("SET", {Value::integer(set_number::extrafile), Value::string(name)});
            old_extra_ = host_.call("SET", {Value::integer(set_number::extra), Value::logical(true)});
        }
    }
    OutputTarget(const OutputTarget&) = delete;
    OutputTarget& operator=(const OutputTarget&) = delete;
    ~OutputTarget()
    {
        try {
            restore();
        } catch (...) {
        }
    }

    void restore()
    {
        if (printer_)
            host_.call("SET", {Value::integer(set_number::printer), old_printer_});
        if (extra_) {
            host_.call("SET", {Value::integer(set_number::extra), old_extra_});
            host_.call("SET", {Value::integer(set_number::extrafile), Value::string("")});
            if (old_extrafile_.is_string() && !old_extrafile_.as_string().empty())
                host_.call("SET", {Value::integer(set_number::extrafile), old_extrafile_, Value::logical(true)});
        }
        printer_ = extra_ = false;
    }

private:
    Host& host_;
    bool printer_ = false;
    bool extra_ = false;
    Value old_printer_, old_extra_, old_extrafile_;
};

}  // namespace dosgfx
