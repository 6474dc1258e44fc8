// Fuzz target for the two parsers of outside key input: the --keys script and
// the bytes a terminal sends. Either input gives a result or a clear error,
// never a crash, and what parses is consistent: a script's keys are due in
// order, and decoding never uses more bytes than it was given.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/key_script.h"
#include "app/terminal_keys.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    std::string error;
    if (auto script = dosgfx::try_parse_key_script(text, &error)) {
        uint64_t last = 0;
        for (const pc::ScriptedKey& key : script->keys()) {
            if (key.offset_cycles < last)
                std::abort();
            last = key.offset_cycles;
        }
    } else if (error.empty()) {
        std::abort();  // a refusal always says why
    }

    for (bool final : {true, false}) {
        auto [keys, used] = dosgfx::TerminalKeySource::decode(text, final);
        if (used > size)
            std::abort();
    }
    return 0;
}
