// RUN and `!`: __RUN(command) runs one line of the virtual DOS's command
// interpreter (rtl/dos_shell.h); an empty command starts it for the user,
// until EXIT.
#include "rtl/builtins_support.h"
#include "rtl/dos_shell.h"

namespace dosgfx {

namespace {

Value run(BuiltinContext& context, const Args& args)
{
    const std::string command = given(args, 1) ? string_arg(args, 1) : std::string();
    DosShell shell(context.host, context.state.environment);
    if (command.find_first_not_of(' ') == std::string::npos)
        shell.interactive();
    else
        shell.execute(command);
    return Value();
}

constexpr Builtin table[] = {
    {"__RUN", run},
};

}  // namespace

std::span<const Builtin> shell_builtins()
{
    return table;
}

}  // namespace dosgfx
