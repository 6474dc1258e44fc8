// Readable names for table-driven cases: the case's index and its source
// text with everything but letters and digits made '_', so ctest lists
// "Faults/FailsAt.PositionAndMessage/3__1____2" rather than bytes.
#pragma once

#include <cctype>
#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>

namespace dosgfx::testing_names {

inline std::string case_name(size_t index, std::string_view text)
{
    std::string name = std::to_string(index) + "_";
    for (char c : text.substr(0, 40))
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

// The source text as a C string literal, for failure messages.
inline void print_source(std::string_view text, std::ostream* os)
{
    *os << '"';
    for (char c : text) {
        auto u = static_cast<unsigned char>(c);
        if (c == '\n')
            *os << "\\n";
        else if (c == '"' || c == '\\')
            *os << '\\' << c;
        else if (u < 0x20 || u >= 0x7F)
            *os << "\\x" << "0123456789ABCDEF"[u >> 4] << "0123456789ABCDEF"[u & 15];
        else
            *os << c;
    }
    *os << '"';
}

}  // namespace dosgfx::testing_names

#define DOSGFX_CASE_NAMES(field) \
    [](const auto& case_info) { return ::dosgfx::testing_names::case_name(case_info.index, case_info.param.field); }
