#include "util/strings.h"

#include <algorithm>
#include <span>

#include "host/host_api.h"
#include "util/work_block.h"

namespace dosgfx {

namespace {

// A character parameter as the host lends it: its storage (with the zero
// byte after the last character) and its length. Null storage and length 0
// for any other kind of parameter.
struct LentText {
    FarPtr storage;
    uint32_t length = 0;

    // The text's bytes, changeable in place.
    std::span<uint8_t> bytes() const
    {
        if (!storage || length == 0)
            return {};
        return far_span(storage, 0, length);
    }
};

LentText lent_text(int n)
{
    return LentText{host_param_string(n), host_param_length(n)};
}

// A 1-based position as the host passes it, taken as unsigned 16 bits. The
// byte it names is position - 1; 0 names none.
bool position_in(uint16_t position, uint32_t length)
{
    return position != 0 && uint32_t{position} - 1 < length;
}

// The bytes at indices first, first + 2, first + 4, ... of parameter 1.
void every_second_char(uint32_t first)
{
    const LentText text = lent_text(1);
    WorkBlock block;
    if (!block.take(text.length))
        return;
    const std::span<const uint8_t> in = text.bytes();
    const std::span<uint8_t> out = block.bytes();
    uint32_t count = 0;
    for (uint32_t i = first; i < text.length; i += 2)
        out[count++] = in[i];
    host_return_bytes(block.pointer(), count);
}

}  // namespace

void ASCIIADD()
{
    const LentText text = lent_text(1);
    const auto n = static_cast<uint8_t>(host_param_int(2));
    if (host_param_count() != 2)
        return;
    for (uint8_t& byte : text.bytes())
        byte = static_cast<uint8_t>(byte + n);
    host_return_string(text.storage);
}

void ASCIISUM()
{
    const LentText text = lent_text(1);
    if (host_param_count() != 1)
        return;
    uint16_t sum = 0;
    for (uint8_t byte : text.bytes())
        sum = static_cast<uint16_t>(sum + static_cast<uint16_t>(static_cast<int8_t>(byte)));
    host_return_int(static_cast<int16_t>(sum));
}

void ASCIIPUT()
{
    const LentText text = lent_text(1);
    const auto position = static_cast<uint16_t>(host_param_int(2));
    if (host_param_count() != 3)
        return;
    if (position_in(position, text.length))
        text.bytes()[position - 1u] = static_cast<uint8_t>(host_param_int(3));
    host_return_bytes(text.storage, text.length);
}

void ASCIIGET()
{
    const FarPtr storage = host_param_string(1);
    const auto position = static_cast<uint16_t>(host_param_int(2));
    if (host_param_count() != 2)
        return;
    const uint32_t length = host_param_length(1);
    if (!storage || !position_in(position, length))
        return;
    host_return_int(static_cast<int8_t>(far_read8(storage, position - 1u)));
}

void ODDCHARS()
{
    every_second_char(0);
}

void EVENCHARS()
{
    every_second_char(1);
}

void INTERLEAVE()
{
    const LentText a = lent_text(1);
    const LentText b = lent_text(2);
    // Pairs are made until a and b together are used up once; past the
    // longest result the rest is cut off.
    const auto wanted = static_cast<uint32_t>(
        std::min<uint64_t>(uint64_t{a.length} + b.length, interleave_max_bytes));
    const uint32_t total = (wanted + 1) & ~uint32_t{1};
    WorkBlock block;
    if (!block.take(total))
        return;
    const std::span<const uint8_t> in_a = a.bytes();
    const std::span<const uint8_t> in_b = b.bytes();
    const std::span<uint8_t> out = block.bytes();
    uint32_t i = 0;
    uint32_t k = 0;
    for (uint32_t d = 0; d < total; d += 2, ++i, ++k) {
        if (i >= a.length)
            i = 0;
        if (k >= b.length)
            k = 0;
        // An empty operand has only the zero byte that ends its storage; a
        // non-character one has no storage and gives the same zero.
        out[d] = in_a.empty() ? 0 : in_a[i];
        out[d + 1] = in_b.empty() ? 0 : in_b[k];
    }
    host_return_bytes(block.pointer(), total);
}

}  // namespace dosgfx
