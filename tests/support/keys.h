// Keys for a test's keyboard, on one timeline as a key script has them: each
// key is due `seconds` (virtual time) after the keys are connected; keys due
// at the same time go into the buffer in order.
//   keyboard.add_source(test_support::keys_at({{2, pc::key::enter}, {2.5, 'x'}}));
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "pc/clock.h"
#include "pc/keyboard.h"

namespace test_support {

// A key word, or the character a US keyboard types it with.
struct Key {
    Key(uint16_t key_word) : word(key_word) {}
    Key(char c) : word(pc::key_for_char(c).value_or(0))
    {
        if (word == 0)
            throw std::invalid_argument("no key types this character");
    }
    uint16_t word;
};

struct KeyAt {
    double seconds;
    Key key;
};

inline std::shared_ptr<pc::KeyScript> keys_at(std::initializer_list<KeyAt> keys)
{
    std::vector<pc::ScriptedKey> timeline;
    for (const KeyAt& k : keys)
        timeline.push_back({pc::seconds_to_cycles(k.seconds), k.key.word});
    return std::make_shared<pc::KeyScript>(std::move(timeline));
}

// The characters of `text` typed one after the other, all due at `seconds`.
inline std::shared_ptr<pc::KeyScript> text_at(double seconds, std::string_view text)
{
    std::vector<pc::ScriptedKey> timeline;
    for (char c : text)
        timeline.push_back({pc::seconds_to_cycles(seconds), Key(c).word});
    return std::make_shared<pc::KeyScript>(std::move(timeline));
}

}  // namespace test_support
