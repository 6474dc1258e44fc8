#include "rtl/wait_state.h"

#include "host/color.h"

namespace dosgfx {

namespace {

Value set_value(BuiltinContext& context, int n)
{
    return context.host.host.call("SET", {Value::integer(n)});
}

}  // namespace

bool setting_logical(BuiltinContext& context, int n, bool fallback)
{
    const Value v = set_value(context, n);
    return v.is_logical() ? v.as_logical() : fallback;
}

int setting_int(BuiltinContext& context, int n, int fallback)
{
    const Value v = set_value(context, n);
    return v.is_number() ? to_int(v.as_double()) : fallback;
}

bool run_key_block(BuiltinContext& context, int key, std::string_view read_var)
{
    auto found = context.state.hot_keys.find(key);
    if (found == context.state.hot_keys.end() || !found->second.is_block())
        return false;
    // The block may set another block for its own key: hold this one.
    const Value block = found->second;
    Value name = Value::string("");
    Value line = Value::integer(0);
    if (context.host.host.has_function("PROCNAME")) {
        name = context.host.host.call("PROCNAME", {Value::integer(0)});
        line = context.host.host.call("PROCLINE", {Value::integer(0)});
    }
    block.as_block()->eval({name, line, Value::string(std::string(read_var))});
    return true;
}

int wait_key(BuiltinContext& context, std::string_view read_var, std::optional<double> seconds)
{
    for (;;) {
        const int key = context.host.keywait.inkey(seconds);
        if (key == 0 || !run_key_block(context, key, read_var))
            return key;
    }
}

void put_text(BuiltinContext& context, int row, int col, std::string_view text, uint8_t attribute)
{
    Terminal& terminal = context.host.terminal;
    if (row < 0 || row > terminal.max_row() || col > terminal.max_col())
        return;
    if (col < 0) {
        if (static_cast<size_t>(-col) >= text.size())
            return;
        text.remove_prefix(static_cast<size_t>(-col));
        col = 0;
    }
    const auto room = static_cast<size_t>(terminal.cols() - col);
    terminal.write_at(row, col, text.substr(0, room), attribute);
}

uint8_t color_slot_attribute(BuiltinContext& context, size_t slot)
{
    const std::vector<uint8_t>& slots = context.host.terminal.colors().slots;
    return slot < slots.size() ? slots[slot] : slots[0];
}


}  // namespace dosgfx
