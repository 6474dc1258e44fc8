// TBrowse and TBColumn objects for the runtime's own users (DBEDIT and
// TBROWSEDB build on them); programs make them with TBROWSENEW and
// TBCOLUMNNEW and drive them by messages.
#pragma once

#include "rtl/builtins_support.h"

namespace dosgfx {

// A browse of the window top..bottom, left..right with no columns and no
// blocks yet, in the colours SETCOLOR gives now.
Value make_browse(BuiltinContext& context, int top, int left, int bottom, int right);

// A column with its heading and the block that gives a row's value.
Value make_column(Value heading, Value block);

// A message to an object, as `o:message(args)` sends it.
Value send_to(const Value& object, std::string_view message, const std::vector<Value>& args = {});

}  // namespace dosgfx
