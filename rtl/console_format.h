// How the host's console shows values: what QOUT and QQOUT print and what
// STR gives.
//
// Numbers are right-aligned in a width of 10 (20 from ten digits on); a
// number with decimals adds the point and its decimals to that width.
// Logicals print as .T. and .F., NIL as NIL, arrays as {...}.
#pragma once

#include <optional>
#include <string>

#include "host/value.h"

namespace dosgfx {

std::string console_text(const Value& value);

// A number in `width` columns with `decimals` digits after the point
// (rounded half away from zero). Without a width, the console's; without
// decimals, the number's own. When it does not fit, `width` asterisks.
std::string number_text(const Number& number, std::optional<int> width = std::nullopt,
                        std::optional<int> decimals = std::nullopt);

}  // namespace dosgfx
